/*
 * Tests the harness itself: what a new start clears, how a trapped exit behaves, how a bad drive
 * is reported and which screen is read in monochrome. Each test gets its own scratch directory to
 * map as a drive and calls headless_start before using the platform. The routines handed to the
 * platform record their calls in globals, which SetUp resets.
 */
#include "platform/headless.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/bios.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/video.h"
#include "platform/winkit.h"
#include "support/scratch_dir.h"

namespace {

// Plain functions carry no state of their own, so the order in which they ran is kept out here.
std::vector<int> exit_order;
void first_routine() { exit_order.push_back(1); }
void second_routine() { exit_order.push_back(2); }
int ticks = 0;
void count_tick() { ++ticks; }

class Headless : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = make_scratch_dir("koz-headless");
        exit_order.clear();
        ticks = 0;
    }
    void TearDown() override { std::system(("rm -rf " + dir_).c_str()); }
    std::string dir_;
};

TEST_F(Headless, StartingAgainForgetsEverythingTheLastTestDid) {
    ASSERT_EQ(headless_start({{{'D', dir_}}, "", false}), "");
    ASSERT_EQ(win_init(-1, 3, 10, 1), 0);
    int window = win_create(3, 10, 1, 0);
    win_set_palette(1, 0x4F);
    win_puts_at(window, 0, 0, 1, "dirty");
    win_show(window, 1, 0);
    headless_push_keys({KEYWORD_F1, KEYWORD_ESC});
    // These port writes sound the speaker, so that the empty tone list checked after the second
    // start means something.
    outp(0x43, 0xB6);
    outp(0x42, 0x54);
    outp(0x42, 0x02);
    outp(0x61, 3);
    dos_set_vector(TIMER_TICK_VECTOR, count_tick);
    dos_atexit(first_routine);
    // One day after the 1970 epoch: a year above 2000 later shows that the fixed clock is gone.
    headless_set_clock(86400);

    // Another drive letter and the other adapter, so that settings kept from the first start would
    // show.
    ASSERT_EQ(headless_start({{{'E', dir_}}, "", true}), "");
    EXPECT_EQ(headless_keys_left(), 0);
    EXPECT_EQ(bios_read_key(), KEYWORD_ESC) << "no script: a read gives Esc";
    EXPECT_TRUE(headless_tones().empty());
    EXPECT_EQ(headless_screen_row(0), std::string(80, ' '));
    EXPECT_EQ(headless_screen_attr(0, 0), 0x07);
    EXPECT_EQ(win_create(1, 1, 1, 0), WIN_ERR_STATE) << "the kit is not started";
    headless_fire_ticks(3);
    EXPECT_EQ(ticks, 0) << "the old tick handler is gone";
    EXPECT_EQ(dos_get_drive(), 'E' - 'A') << "only the new drives";
    DosDate date{};
    dos_get_date(&date);
    EXPECT_GT(date.year, 2000) << "the real clock again";
    EXPECT_THROW(dos_exit(0), HeadlessExit);
    // dos_exit has just run the registered routines, so an empty list shows that first_routine was
    // forgotten.
    EXPECT_TRUE(exit_order.empty()) << "routines of the earlier run are not run";
}

TEST_F(Headless, ExitRunsTheRoutinesLastFirstThenThrowsTheCode) {
    ASSERT_EQ(headless_start({{{'C', dir_}}, "", false}), "");
    dos_atexit(first_routine);
    dos_atexit(second_routine);
    try {
        // Must throw; the next line is reached only if it returns.
        dos_exit(3);
        FAIL() << "dos_exit returned";
    } catch (const HeadlessExit& exit) {
        EXPECT_EQ(exit.code, 3);
    }
    EXPECT_EQ(exit_order, (std::vector<int>{2, 1}));
}

TEST_F(Headless, ABadDriveIsReportedAsAtStartUp) {
    std::string message = headless_start({{{'B', dir_}}, "", false});
    // rfind from position 0 tests for a prefix, leaving the reason after it open. The directory
    // exists, so it is the letter that is refused.
    EXPECT_EQ(message.rfind("koz: --drive B=" + dir_ + ": ", 0), 0u) << message;
}

TEST_F(Headless, MonochromeScreenIsTheOneShown) {
    ASSERT_EQ(headless_start({{{'C', dir_}}, "", true}), "");
    // Both memories get a different character, so the one read back tells which screen is in use.
    video_memory(COLOR_TEXT_SEGMENT)[0] = 'c';
    video_memory(MONO_TEXT_SEGMENT)[0] = 'm';
    EXPECT_EQ(headless_screen_char(0, 0), 'm');
    EXPECT_EQ(bios_equipment() & 0x30, 0x30);
}

}  // namespace
