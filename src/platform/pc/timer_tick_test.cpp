#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/runtime/runtime.h"

namespace {

std::atomic<int> ticks{0};
std::atomic<int> chained{0};
void count_tick() { ticks.fetch_add(1); }
void chained_tick() { chained.fetch_add(1); }

class TimerTick : public ::testing::Test {
protected:
    void SetUp() override {
        plat::timer_stop();
        ticks = 0;
        chained = 0;
    }
    void TearDown() override { plat::timer_stop(); }
};

TEST_F(TimerTick, AboutEighteenTicksASecondUntilStopped) {
    dos_set_vector(TIMER_TICK_VECTOR, count_tick);
    plat::timer_start();
    plat::timer_start();  // a second start changes nothing
    std::this_thread::sleep_for(std::chrono::seconds(1));
    plat::timer_stop();
    const int counted = ticks.load();
    EXPECT_GE(counted, 15);
    EXPECT_LE(counted, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(ticks.load(), counted) << "no tick after the stop";
    InterruptHandler left = dos_get_vector(TIMER_TICK_VECTOR);
    ASSERT_NE(left, nullptr) << "the stop puts the BIOS's handler back";
    EXPECT_NE(left, &count_tick);
    left();
    EXPECT_EQ(ticks.load(), counted) << "the BIOS's handler does nothing";
    plat::timer_stop();  // and may come again
}

TEST_F(TimerTick, TheHandlerInstalledLaterIsCalled) {
    plat::timer_start();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));  // ticks with no handler
    dos_set_vector(TIMER_TICK_VECTOR, chained_tick);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_GE(chained.load(), 3);
}

TEST_F(TimerTick, HeadlessTicksComeInTheCallingThread) {
    headless_fire_ticks(5);  // nothing installed: nothing happens
    dos_set_vector(TIMER_TICK_VECTOR, count_tick);
    headless_fire_ticks(18);
    EXPECT_EQ(ticks.load(), 18);
    headless_fire_ticks(0);
    EXPECT_EQ(ticks.load(), 18);
}

TEST_F(TimerTick, VectorsKeepWhatIsSet) {
    EXPECT_NE(dos_get_vector(TIMER_TICK_VECTOR), nullptr) << "the BIOS's handler, for chaining";
    dos_set_vector(TIMER_TICK_VECTOR, count_tick);
    dos_set_vector(0x08, chained_tick);
    EXPECT_EQ(dos_get_vector(TIMER_TICK_VECTOR), &count_tick);
    EXPECT_EQ(dos_get_vector(0x08), &chained_tick);
    dos_set_vector(256, count_tick);  // no such vector
    EXPECT_EQ(dos_get_vector(256), nullptr);
    EXPECT_EQ(dos_get_vector(-1), nullptr);
}

}  // namespace
