/*
 * Drives the tag keys over a list of sixteen entries in eight pairs and compares three views of
 * the result: the tag bits in the records, the marks on screen and tagged_count. Each test starts
 * from a freshly scanned and shown list with the bar on entry 0.
 */
#include "actions/tags.h"

#include "app/actions_test_support.h"

namespace actions_test {
namespace {

class TagTest : public ActionTest {
protected:
    // Sixteen entries: the last two are below the first page.
    void SetUp() override {
        ActionTest::SetUp();
        std::vector<std::vector<std::string>> groups;
        for (int g = 0; g < 8; ++g) groups.push_back({"G" + std::to_string(g) + "A", "G" + std::to_string(g) + "B"});
        write_groups(groups);
        scan_and_list(groups);
        show_list();
    }
};

TEST_F(TagTest, TTagsAndUntagsTheEntryUnderTheBarAndShowsItsMarkAtOnce) {
    struct Step {
        std::vector<uint16_t> keys;
        const char* tags;  // of entries 0..3, on records and on screen
        int32_t count;
    };
    // The steps share one list, so each starts from the tags and bar position left by the one
    // before: the third ends on entry 2, so the UP of the fourth lands on entry 1.
    const Step steps[] = {
        {{'T'}, "x...", 1},
        {{'T'}, "....", 0},
        {{'T', READ_KEY_DOWN, READ_KEY_DOWN, 'T'}, "x.x.", 2},
        {{READ_KEY_UP, 'T'}, "xxx.", 3},
        {{'T'}, "x.x.", 2},
        {{READ_KEY_HOME, 'T'}, "..x.", 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tags);
        for (uint16_t key : step.keys) press(key);
        EXPECT_EQ(tag_bits(4), step.tags);
        EXPECT_EQ(marks_shown(4), step.tags);
        EXPECT_EQ(tagged_count, step.count);
        // The bar is drawn again on the rewritten row.
        EXPECT_EQ(row_attr(cursor_row), ATTR_BAR);
    }
}

TEST_F(TagTest, URemovesEveryTagIncludingThoseBelowThePage) {
    press('T');
    move_to(5);
    press('T');
    move_to(15);
    press('T');
    // Entry 2 is untagged, so clearing 0, 5 and 15 cannot come from toggling the entry under the
    // bar.
    move_to(2);
    ASSERT_EQ(tagged_count, 3);
    ASSERT_EQ(tag_bits(16), "x....x.........x");
    press('U');
    EXPECT_EQ(tagged_count, 0);
    EXPECT_EQ(tag_bits(16), "................");
    EXPECT_EQ(marks_shown(14), "..............");
    EXPECT_EQ(row_colours(4), "..B.");
    // Entry 15 was out of sight when U was pressed; its mark can only be checked here.
    press(READ_KEY_PGDN);
    EXPECT_EQ(marks_shown(14), "..............");
}

TEST_F(TagTest, UWithoutTagsSaysSoAndChangesNothing) {
    blank_message_row();
    const size_t tones = headless_tones().size();
    EXPECT_EQ(untag_all(), 0);
    EXPECT_NE(message_row().find("No files have been tagged.  Function cancelled."), std::string::npos)
        << message_row();
    EXPECT_EQ(headless_tones().size(), tones + 1);
    EXPECT_EQ(tagged_count, 0);
}

}  // namespace
}  // namespace actions_test
