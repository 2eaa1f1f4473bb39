#include <fcntl.h>
#include <unistd.h>
#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/headless.h"
#include "platform/pc/pc_state.h"
#include "platform/pc/tone_frequency.h"
#include "platform/runtime/runtime.h"

namespace {

// The program's tone: channel 2 as a square wave, the divisor low byte then
// high byte, the gate on, a short wait, the gate off.
void play(unsigned frequency) {
    const auto divisor = static_cast<uint16_t>(1193180 / frequency);
    outp(0x43, 0xB6);
    outp(0x42, static_cast<uint8_t>(divisor & 0xFF));
    outp(0x42, static_cast<uint8_t>(divisor >> 8));
    outp(0x61, inp(0x61) | 0x03);
    pc_delay_ms(5);
    outp(0x61, inp(0x61) & ~0x03);
}

class Speaker : public ::testing::Test {
protected:
    void SetUp() override {
        plat::runtime().headless = true;
        plat::runtime().tty_fd = -1;
        plat::speaker_reset();
    }
};

TEST_F(Speaker, RecordsTheFrequencyAskedForAndWhen) {
    play(2000);
    play(3000);
    const std::vector<ToneRecord> tones = headless_tones();
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0].frequency, 2000u);
    EXPECT_EQ(tones[1].frequency, 3000u);
    EXPECT_GE(tones[0].seconds, 0.0);
    EXPECT_GE(tones[1].seconds - tones[0].seconds, 0.004) << "the first tone lasted its 5 ms";
    EXPECT_LT(tones[1].seconds, 1.0);
}

// Tests that press a great many keys may skip the tone's wait; the tone is
// still recorded, and a reset brings the wait back.
TEST_F(Speaker, InstantDelaysSkipTheWaitUntilTheNextReset) {
    headless_instant_delays(true);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 200; ++i) play(2000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200)) << "200 tones, no 5 ms waits";
    EXPECT_EQ(headless_tones().size(), 200u);
    plat::speaker_reset();
    const auto again = std::chrono::steady_clock::now();
    pc_delay_ms(20);
    EXPECT_GE(std::chrono::steady_clock::now() - again, std::chrono::milliseconds(20));
}

TEST_F(Speaker, GateAlreadyOnStartsNoTone) {
    play(2000);
    outp(0x61, 0x03);
    outp(0x61, 0x03);  // still on
    outp(0x61, 0x01);  // one bit alone is no tone
    outp(0x61, 0x03);
    EXPECT_EQ(headless_tones().size(), 3u);
    EXPECT_EQ(inp(0x61), 0x03);
}

TEST_F(Speaker, PortsStartIdle) {
    EXPECT_EQ(inp(0x61), 0);
    EXPECT_TRUE(headless_tones().empty());
    outp(0x61, 0x4C);  // other bits of the port mean nothing here
    EXPECT_EQ(inp(0x61), 0x4C);
    EXPECT_TRUE(headless_tones().empty());
}

TEST(ToneFrequency, GivesBackWhatTheProgramAskedFor) {
    EXPECT_EQ(plat::tone_frequency(596), 2000u);
    EXPECT_EQ(plat::tone_frequency(397), 3000u);
    for (unsigned asked : {50u, 100u, 440u, 1000u, 1500u, 2000u, 2500u, 3000u, 5000u, 8000u}) {
        EXPECT_EQ(plat::tone_frequency(static_cast<uint16_t>(1193180 / asked)), asked);
    }
    EXPECT_EQ(plat::tone_frequency(0), 18u) << "divisor 0 counts as 65536";
    EXPECT_EQ(plat::tone_frequency(65535), 18u) << "no whole frequency gives it: the nearest";
}

// Where the console's tone generator is missing (a pipe stands in for a
// terminal that is no virtual console), each tone rings the bell, but no
// more than once every 100 ms.
TEST(SpeakerBell, StandsInAtMostEveryTenthOfASecond) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_NONBLOCK), 0);
    plat::runtime().headless = false;
    plat::runtime().screen_active = false;
    plat::runtime().tty_fd = ends[1];
    plat::speaker_reset();
    auto bells = [&ends] {
        char buffer[64];
        const ssize_t got = read(ends[0], buffer, sizeof buffer);
        return got <= 0 ? std::string() : std::string(buffer, static_cast<size_t>(got));
    };

    play(2000);
    play(2000);
    play(3000);
    EXPECT_EQ(bells(), "\a");
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    play(2000);
    EXPECT_EQ(bells(), "\a");
    EXPECT_EQ(headless_tones().size(), 4u) << "every tone is recorded, rung or not";

    plat::runtime().tty_fd = -1;
    plat::runtime().headless = true;
    close(ends[0]);
    close(ends[1]);
}

}  // namespace
