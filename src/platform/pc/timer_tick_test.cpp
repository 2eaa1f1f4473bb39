#include <atomic>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/pc/pc_state.h"
#include "platform/runtime/runtime.h"

namespace {

std::atomic<int> ticks{0};
std::atomic<int> chained{0};
void count_tick() { ticks.fetch_add(1); }
void chained_tick() { chained.fetch_add(1); }

// The timer thread on a held clock: it fires what falls due as the test
// moves the clock on, and nothing in between.
class TimerTick : public ::testing::Test {
protected:
    void SetUp() override {
        plat::timer_stop();
        headless_hold_clock(true);
        ticks = 0;
        chained = 0;
    }
    void TearDown() override {
        plat::timer_stop();
        headless_hold_clock(false);
    }
};

// 1193180 Hz divided by 65536: a tick every 54.925 ms, 18.2 a second, with
// no rounding that adds up.
TEST_F(TimerTick, EighteenPointTwoTicksASecondUntilStopped) {
    dos_set_vector(TIMER_TICK_VECTOR, count_tick);
    plat::timer_start();
    plat::timer_start();  // a second start changes nothing
    headless_advance_clock(54);
    EXPECT_EQ(ticks.load(), 0);
    headless_advance_clock(1);
    EXPECT_EQ(ticks.load(), 1);
    headless_advance_clock(945);
    EXPECT_EQ(ticks.load(), 18) << "in the first second";
    for (int step = 0; step < 90; ++step) headless_advance_clock(100);
    EXPECT_EQ(ticks.load(), 182) << "in ten seconds";
    plat::timer_stop();
    headless_advance_clock(1000);
    EXPECT_EQ(ticks.load(), 182) << "no tick after the stop";
    InterruptHandler left = dos_get_vector(TIMER_TICK_VECTOR);
    ASSERT_NE(left, nullptr) << "the stop puts the BIOS's handler back";
    EXPECT_NE(left, &count_tick);
    left();
    EXPECT_EQ(ticks.load(), 182) << "the BIOS's handler does nothing";
    plat::timer_stop();  // and may come again
}

// A process stopped for a while (the clock jumps by more than a second)
// gets one tick, not the burst it missed, and the ticks go on from then.
TEST_F(TimerTick, AfterALongStopOneTickThenTheUsualPace) {
    dos_set_vector(TIMER_TICK_VECTOR, count_tick);
    plat::timer_start();
    headless_advance_clock(100);
    EXPECT_EQ(ticks.load(), 1);
    headless_advance_clock(5000);
    EXPECT_EQ(ticks.load(), 2);
    headless_advance_clock(54);
    EXPECT_EQ(ticks.load(), 2);
    headless_advance_clock(1);
    EXPECT_EQ(ticks.load(), 3);
    headless_advance_clock(900);
    EXPECT_EQ(ticks.load(), 19);
}

TEST_F(TimerTick, TheHandlerInstalledLaterIsCalled) {
    plat::timer_start();
    headless_advance_clock(120);  // two ticks with no handler
    dos_set_vector(TIMER_TICK_VECTOR, chained_tick);
    headless_advance_clock(300);  // ticks at 165, 220, 275, 330 and 385 ms
    EXPECT_EQ(chained.load(), 5);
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
