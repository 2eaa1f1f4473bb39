/*
 * Feeds work and ticks to the progress module by hand and reads the result off the headless
 * screen. Each test starts with a freshly opened window, so the totals, the projection and the
 * drawn length are cleared; tick_count is assigned directly, which makes the times exact without
 * waiting. The key test also follows the abort flag and the scripted key queue.
 */
#include "ui/progress.h"

#include <gtest/gtest.h>

#include <string>

#include "core/driver_state.h"
#include "support/screen_fixture.h"

namespace {

// The progress window sits at (11, 14): its bar on screen row 11, the time
// on row 13 from column 43.
class Progress : public ::testing::Test {
protected:
    void SetUp() override {
        start_screen();
        progress_open();
    }
    std::string bar() { return headless_screen_row(11).substr(14, 50); }
    std::string time_shown() { return headless_screen_row(13).substr(43, 8); }
    // Takes 1 to 50 cells; 0 would wrap to a huge string length.
    static std::string bar_of(int cells) {
        return std::string(static_cast<size_t>(cells - 1), '\xC4') + '\xB4' +
               std::string(static_cast<size_t>(50 - cells), '\xFA');
    }
};

TEST_F(Progress, OpeningShowsAnEmptyBarAndNoTime) {
    EXPECT_EQ(bar(), std::string(50, '\xFA'));
    EXPECT_EQ(time_shown(), "--:--:--");
    EXPECT_EQ(headless_screen_row(13).substr(26, 17), "Time remaining - ");
    EXPECT_EQ(bar_length, -1);
}

TEST_F(Progress, NothingIsDrawnOrReadWhileThereIsNoWork) {
    // Opening left the total at 0, so the update returns before it looks at the keyboard.
    headless_push_key(KEYWORD_ESC);
    progress_update();
    EXPECT_EQ(bar(), std::string(50, '\xFA'));
    EXPECT_EQ(headless_keys_left(), 1) << "the keyboard was not polled";
    EXPECT_EQ(abort_requested, 0);
}

TEST_F(Progress, TheBarGrowsWithTheWorkAndStopsAtFifty) {
    set_work_total(100);
    struct Case {
        int64_t done;
        int cells;
    };
    // 50 of 100 is 25 cells and one more, 26; 99 and 100 both end at 50.
    for (Case c : {Case{0, 1}, Case{50, 26}, Case{99, 50}, Case{100, 50}}) {
        set_work_done(c.done);
        progress_update();
        EXPECT_EQ(bar(), bar_of(c.cells)) << c.done;
        EXPECT_EQ(bar_length, c.cells);
    }
}

TEST_F(Progress, AShorterBarKeepsItsOldCellsOnTheRight) {
    set_work_total(100);
    set_work_done(60);
    progress_update();
    // The bar goes from 31 cells to 11. The cells from 11 on still hold the first bar: 19 line
    // cells and its end mark at 30.
    set_work_done(20);
    progress_update();
    std::string shown = bar();
    EXPECT_EQ(shown.substr(0, 11), bar_of(11).substr(0, 11));
    EXPECT_EQ(shown.substr(11, 20), std::string(19, '\xC4') + '\xB4') << "not redrawn";
}

TEST_F(Progress, TimeRemainingIsProjectedAndSmoothed) {
    set_work_total(400);
    set_work_done(100);
    tick_count = 100;
    progress_update();
    EXPECT_EQ(projected_ticks, 400);
    EXPECT_EQ(time_shown(), "00:00:16") << "300 ticks are 16.48 seconds";
    set_work_done(200);
    tick_count = 300;  // raw projection 600: a quarter of it with three quarters of 400
    progress_update();
    EXPECT_EQ(projected_ticks, 450);
    // 450 - 300 leaves 150 ticks, 8.24 seconds, shown as 8.
    EXPECT_EQ(time_shown(), "00:00:08");
}

TEST_F(Progress, ProjectionsOutOfRangeShowDashes) {
    struct Case {
        int64_t total, done;
        int32_t ticks;
        const char* shown;
    };
    // clang-format off
    const Case cases[] = {
        {100, 100, 1000, "00:00:00"},       // done
        {1000, 1, 66000, "--:--:--"},        // 60 hours or more
        {1, 1, 19, "00:00:00"},              // first projection equals the time spent
    };
    // clang-format on
    for (const Case& c : cases) {
        // Opening again clears the projection, which would otherwise be averaged into the next
        // case.
        progress_open();
        set_work_total(c.total);
        set_work_done(c.done);
        tick_count = c.ticks;
        progress_update();
        EXPECT_EQ(time_shown(), c.shown) << c.total << "/" << c.done;
    }
    // A projection that falls a second behind the time spent.
    progress_open();
    set_work_total(100);
    set_work_done(50);
    tick_count = 100;
    progress_update();  // projects 200
    set_work_done(100);
    tick_count = 260;  // raw 260: 65 + 150 = 215, 45 ticks behind
    progress_update();
    // 45 ticks behind come to -2 seconds, a part below 0.
    EXPECT_EQ(time_shown(), "--:--:--");
}

TEST_F(Progress, EscAbortsAndDropsTheScriptedKeysOtherKeysBeep) {
    set_work_total(10);
    // push_key fills the scripted queue, headless_push_key the keyboard. Only the keyboard is
    // polled, so F9 stays queued while the a is read, beeps and is lost.
    push_key(READ_KEY_F9);
    headless_push_key(typed_key_word('a'));  // a
    progress_update();
    EXPECT_EQ(abort_requested, 0);
    EXPECT_EQ(headless_keys_left(), 0) << "the key is taken and lost";
    ASSERT_FALSE(headless_tones().empty());
    EXPECT_EQ(headless_tones().back().frequency, 2000u);
    EXPECT_EQ(key_queue_count, 1);

    headless_push_key(KEYWORD_ESC);
    progress_update();
    EXPECT_EQ(abort_requested, 1);
    EXPECT_EQ(key_queue_count, 0) << "an unattended run becomes an interactive one";
    headless_push_key(KEYWORD_ESC);
    progress_update();
    EXPECT_EQ(headless_keys_left(), 1) << "once aborted, updates return at once";
}

}  // namespace
