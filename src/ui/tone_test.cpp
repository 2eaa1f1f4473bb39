/*
 * Checks tones, the tick hook and adapter detection on the headless platform, reading back its
 * tone log, tick vector and port 0x61. The hook's state lives in globals, so SetUp resets them
 * along with the platform; otherwise a tone in an earlier test would leave the hook marked as
 * installed.
 */
#include "ui/tone.h"

#include <gtest/gtest.h>

#include "platform/bios.h"
#include "platform/headless.h"

namespace {

class Tone : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(headless_start({}), "");
        need_calibration = 1;
        old_tick_vector = nullptr;
        tick_count = 0;
        calib_ticks = 0;
    }
};

TEST_F(Tone, BelowFiftyHertzIsSilentAndLeavesTheTickAlone) {
    InterruptHandler before = dos_get_vector(TIMER_TICK_VECTOR);
    tone(49);
    EXPECT_TRUE(headless_tones().empty());
    EXPECT_EQ(need_calibration, 1);
    EXPECT_EQ(dos_get_vector(TIMER_TICK_VECTOR), before);
}

TEST_F(Tone, TheFirstAudibleToneHooksTheTickOnce) {
    InterruptHandler bios = dos_get_vector(TIMER_TICK_VECTOR);
    tone(50);
    tone(2000);
    tone(3000);
    ASSERT_EQ(headless_tones().size(), 3u);
    EXPECT_EQ(headless_tones()[0].frequency, 50u);
    EXPECT_EQ(headless_tones()[1].frequency, 2000u);
    EXPECT_EQ(headless_tones()[2].frequency, 3000u);
    EXPECT_EQ(need_calibration, 0);
    EXPECT_EQ(dos_get_vector(TIMER_TICK_VECTOR), &tick_handler);
    EXPECT_EQ(old_tick_vector, bios) << "the handler before ours is kept, not ours twice";
    EXPECT_EQ(inp(0x61) & 3, 0) << "the speaker is off again";
}

TEST_F(Tone, TicksCountAndTheOldVectorComesBackAtExit) {
    // The tone is here for its side effect: it installs tick_handler, which does the counting of
    // the ticks fired next.
    tone(2000);
    headless_fire_ticks(5);
    EXPECT_EQ(tick_count.load(), 5);
    InterruptHandler bios = old_tick_vector;
    EXPECT_THROW(dos_exit(0), HeadlessExit);  // runs restore_tick_vector
    EXPECT_EQ(dos_get_vector(TIMER_TICK_VECTOR), bios);
}

TEST_F(Tone, TheAdapterIsMonochromeFromTheEquipmentWordAlone) {
    struct Case {
        bool mono;
        int16_t adapter;
    };
    // Mono returns 1 from the equipment bits before any video call; the colour case goes on to
    // call 0x1A00 and gets 4 from its answer.
    for (Case c : {Case{true, 1}, Case{false, 4}}) {
        HeadlessConfig config;
        config.mono = c.mono;
        ASSERT_EQ(headless_start(config), "");
        EXPECT_EQ(detect_adapter(), c.adapter) << (c.mono ? "mono" : "colour");
    }
}

}  // namespace
