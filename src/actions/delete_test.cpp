/*
 * Checks the F8 deletion end to end: real files are written and scanned, keys are queued, F8 is
 * pressed, and the outcome is read back from the disk, the tables and the screen. A DeleteCase
 * holds both a setup and its expected result, and DeleteTest::run carries it through. Files are
 * altered only after the scan, so that record and disk disagree where a case wants it. The last
 * test calls delete_tagged directly to see its return value.
 */
#include "actions/delete.h"

#include <chrono>

#include "actions/actions_test_support.h"
#include "identify/content_identify.h"

namespace actions_test {
namespace {

enum class Change { Size, Time, Date };

// The defaults describe a plain case: a list made by names, no tags, no mark, the bar on the first
// entry, one y typed and nothing deleted. An empty listed therefore means that the list must end
// up empty, not that it goes unchecked.
struct DeleteCase {
    const char* what;
    std::vector<std::vector<std::string>> groups;
    int16_t mode = MODE_NAME;
    std::vector<std::string> tagged = {};
    std::vector<std::string> read_only = {};
    std::vector<std::string> gone = {};  // removed from disk after the scan
    std::vector<std::pair<std::string, Change>> changed = {};  // after the scan
    int32_t marked = -1;
    int32_t cursor = 0;
    // Queued before F8. With tags in the list the first goes to the question about the tagged
    // files, and only after a refusal does the next one reach the question about the file under
    // the bar.
    std::vector<uint16_t> answers = {typed_key_word('y')};
    // Afterwards:
    std::vector<std::string> deleted = {};  // by the program
    std::vector<std::string> listed = {};
    const char* status = "";
    int32_t cursor_row = 0;
    int32_t top_index = 0;
    int32_t tags = 0;
    int keys_left = 0;  // answers not read: the question was never asked
};

class DeleteTest : public ActionTest {
protected:
    void change(const std::string& name, Change how) const {
        const fs::file_time_type stamp = fs::last_write_time(host(name));
        switch (how) {
        case Change::Size:
            // The unnamed stream closes at the end of its statement, so the old stamp is put back
            // after the write. The other way round the append would renew the time, and the case
            // would no longer test the size alone.
            std::ofstream(host(name), std::ios::binary | std::ios::app) << "more";
            fs::last_write_time(host(name), stamp);
            break;
        case Change::Time: fs::last_write_time(host(name), stamp + std::chrono::hours(1)); break;
        case Change::Date: fs::last_write_time(host(name), stamp - std::chrono::hours(24 * 40)); break;
        }
    }

    // Sets the case up, presses F8 as the key loop serves it and checks
    // the disk, the tables, the counters and the screen.
    void run(const DeleteCase& c) {
        SCOPED_TRACE(c.what);
        start_case();
        ScanMode = c.mode;
        // last_copy_of_content goes by this flag and not by ScanMode, so the two are set together:
        // left at 0, it would let the ALIAS cases delete last copies.
        list_by_content = c.mode == MODE_ALIAS ? 1 : 0;
        write_groups(c.groups);
        scan_and_list(c.groups);
        for (const std::string& name : c.tagged) tag(name);
        // From here on the disk departs from the scanned records. Made before the scan, a change
        // would simply be recorded and nothing would be refused for it.
        for (const std::string& name : c.read_only) make_read_only(name);
        for (const std::string& name : c.gone) fs::remove(host(name));
        for (const auto& [name, how] : c.changed) change(name, how);
        show_list();
        if (c.marked >= 0) {
            move_to(c.marked);
            press(READ_KEY_F6);
        }
        move_to(c.cursor);
        // Taken before F8, so that the expected index is the old order less the deleted names; a
        // reordered index fails as well.
        const std::vector<std::string> index_before = index_names();
        const std::vector<std::string> scanned = scan_order_;
        for (uint16_t answer : c.answers) headless_push_key(answer);

        press(READ_KEY_F8);

        auto deleted = [&](const std::string& name) {
            return std::find(c.deleted.begin(), c.deleted.end(), name) != c.deleted.end();
        };
        auto gone = [&](const std::string& name) {
            return std::find(c.gone.begin(), c.gone.end(), name) != c.gone.end();
        };
        for (const std::string& name : scanned) EXPECT_EQ(on_disk(name), !deleted(name) && !gone(name)) << name;
        EXPECT_EQ(status_line(), c.status);
        EXPECT_EQ(listed_names(), c.listed);
        // Only the program's own deletions leave the tables. With A1, A2 and A3 scanned, A1 gone
        // and A2 deleted, the count is 3 - 1 = 2.
        EXPECT_EQ(file_count, static_cast<int32_t>(scanned.size() - c.deleted.size()));
        std::vector<std::string> index_after;
        for (const std::string& name : index_before) {
            if (!deleted(name)) index_after.push_back(name);
        }
        EXPECT_EQ(index_names(), index_after);
        EXPECT_EQ(chain_names(), chain_without(c.deleted));
        // The counter, the flags and the marks drawn must agree. The marks can be compared because
        // the cases with tags have at most six entries, which fit the view at once.
        EXPECT_EQ(tagged_count, c.tags);
        EXPECT_EQ(tags_in_list(), tagged_count);
        EXPECT_EQ(marks_on_screen(), tagged_count);
        EXPECT_EQ(marked_index, -1);
        if (dup_count > 0) {  // an empty list has no view
            EXPECT_EQ(top_index, c.top_index);
        }
        EXPECT_EQ(cursor_row, c.cursor_row);
        EXPECT_EQ(row_colours(LIST_ROWS), expected_colours());
        EXPECT_EQ(headless_keys_left(), c.keys_left);
    }

    // The listed rows at rest with the bar on cursor_row, the rest blank.
    static std::string expected_colours() {
        std::string colours(LIST_ROWS, ' ');
        // Four entries with the bar on row 1 give ".B.." and blanks below. A tagged row is
        // expected to look like a plain one here.
        for (int32_t row = 0; row < LIST_ROWS && top_index + row < dup_count; ++row) colours[row] = '.';
        if (dup_count > 0) colours[cursor_row] = 'B';
        return colours;
    }
};

// Deleting one of two also takes the survivor out of the list, though its file stays on disk. With
// A1, A2, B1, B2 and the bar at position 3, B2 is deleted and B1 dropped, so the bar falls back to
// 1, the new last entry.
TEST_F(DeleteTest, TheFileUnderTheBarLeavesTheDiskTheTablesAndWithASoleSurvivorTheList) {
    // In the tagged case n declines the tagged deletion and y deletes A1; A2 then leaves as a lone
    // entry and takes its tag along, so the count goes from 2 to 1. In the ALIAS case A3 is the
    // copy that permits deleting A1, while A2 stays listed though its file is gone.
    const DeleteCase cases[] = {
        {.what = "a group of two, its first member deleted",
         .groups = {{"A1", "SUB/A1"}, {"B1", "B2", "B3"}},
         .deleted = {"A1"},
         .listed = {"B1", "B2", "B3"},
         .status = "File deleted"},
        {.what = "a group of three, one member deleted",
         .groups = {{"A1", "A2", "A3"}, {"B1", "B2"}},
         .cursor = 1,
         .deleted = {"A2"},
         .listed = {"A1", "A3", "B1", "B2"},
         .status = "File deleted",
         .cursor_row = 1},
        {.what = "four entries, the bar on the last row (the newest record)",
         .groups = {{"A1", "A2"}, {"B1", "B2"}},
         .cursor = 3,
         .deleted = {"B2"},
         .listed = {"A1", "A2"},
         .status = "File deleted",
         .cursor_row = 1},
        {.what = "the survivor stands before the deleted entry",
         .groups = {{"A1", "A2"}, {"B1", "B2"}},
         .cursor = 1,
         .deleted = {"A2"},
         .listed = {"B1", "B2"},
         .status = "File deleted",
         .cursor_row = 1},
        {.what = "the only group: the list becomes empty",
         .groups = {{"A1", "A2"}},
         .cursor = 1,
         .deleted = {"A2"},
         .status = "File deleted"},
        {.what = "tagged entries elsewhere leave no tag behind",
         .groups = {{"A1", "A2"}, {"B1", "B2"}},
         .tagged = {"A2", "B2"},
         .cursor = 0,
         .answers = {typed_key_word('n'), typed_key_word('y')},
         .deleted = {"A1"},
         .listed = {"B1", "B2"},
         .status = "File deleted",
         .tags = 1},
        {.what = "a mark elsewhere is removed",
         .groups = {{"A1", "A2"}, {"B1", "B2"}},
         .marked = 3,
         .deleted = {"A1"},
         .listed = {"B1", "B2"},
         .status = "File deleted"},
        {.what = "answered Y",
         .groups = {{"A1", "A2", "A3"}},
         .answers = {typed_key_word('Y')},
         .deleted = {"A1"},
         .listed = {"A2", "A3"},
         .status = "File deleted"},
        {.what = "in ALIAS mode with one other copy left on disk",
         .groups = {{"A1", "A2", "A3"}},
         .mode = MODE_ALIAS,
         .gone = {"A2"},
         .deleted = {"A1"},
         .listed = {"A2", "A3"},
         .status = "File deleted"},
        {.what = "in NAME mode the other copy need not be on disk",
         .groups = {{"A1", "A2"}, {"B1", "B2"}},
         .gone = {"A2"},
         .deleted = {"A1"},
         .listed = {"B1", "B2"},
         .status = "File deleted"},
    };
    for (const DeleteCase& c : cases) run(c);
}

TEST_F(DeleteTest, AfterADeletionAtTheEndTheViewShowsAsMuchOfTheListAsItCan) {
    struct Case {
        int groups;  // of two
        int32_t top_index, cursor_row;  // afterwards
    };
    // The bar on the last entry of a view scrolled to the end.
    const Case cases[] = {{8, 0, 13}, {10, 4, 13}};
    // Each run shortens the list by two, the file and its sole survivor. Eight groups leave 14
    // entries, which fit from top_index 0 with the bar on row 13; ten leave 18, so the bar stands
    // on 4 + 13 = 17, again the last entry.
    for (const Case& size : cases) {
        DeleteCase c{.what = "the last entry of a scrolled list", .groups = {}};
        for (int g = 0; g < size.groups; ++g) {
            c.groups.push_back({"F" + std::to_string(g) + "A", "F" + std::to_string(g) + "B"});
        }
        c.cursor = size.groups * 2 - 1;
        c.deleted = {c.groups.back().back()};
        for (int g = 0; g + 1 < size.groups; ++g) {
            c.listed.insert(c.listed.end(), c.groups[g].begin(), c.groups[g].end());
        }
        c.status = "File deleted";
        c.top_index = size.top_index;
        c.cursor_row = size.cursor_row;
        run(c);
    }
}

// The list must stay whole even when the file itself is gone. keys_left tells two kinds of refusal
// apart: 1 means the reason was found before the question, 0 that a key was read first.
TEST_F(DeleteTest, TheFileUnderTheBarStaysWithTheReasonOnTheStatusLine) {
    const std::vector<std::vector<std::string>> groups = {{"A1", "A2"}, {"B1", "B2"}};
    const std::vector<std::string> all = {"A1", "A2", "B1", "B2"};
    // With B2 itself rewritten in ALIAS mode, the unchanged B1 counts as another copy without a
    // comparison of bytes, so the question is asked and the refusal names the change. With B1
    // rewritten, B2 has no copy left and the refusal comes before any question.
    const DeleteCase cases[] = {
        {.what = "answered n",
         .groups = groups,
         .cursor = 2,
         .answers = {typed_key_word('n')},
         .listed = all,
         .status = "Delete request cancelled",
         .cursor_row = 2},
        {.what = "answered Enter, with a mark elsewhere",
         .groups = groups,
         .marked = 1,
         .answers = {KEYWORD_ENTER},
         .listed = all,
         .status = "Delete request cancelled"},
        {.what = "gone from disk since the scan: nothing is asked",
         .groups = groups,
         .gone = {"A1"},
         .listed = all,
         .status = "File does not exist",
         .keys_left = 1},
        {.what = "read-only: nothing is asked",
         .groups = groups,
         .read_only = {"A2"},
         .cursor = 1,
         .listed = all,
         .status = "File is write protected",
         .cursor_row = 1,
         .keys_left = 1},
        {.what = "in ALIAS mode the only other copy is gone from disk: nothing is asked",
         .groups = groups,
         .mode = MODE_ALIAS,
         .gone = {"B1"},
         .cursor = 3,
         .listed = all,
         .status = "No other copy is left.  Not deleted",
         .cursor_row = 3,
         .keys_left = 1},
        {.what = "in ALIAS mode the only other copy was rewritten since the scan: it is no copy",
         .groups = groups,
         .mode = MODE_ALIAS,
         .changed = {{"B1", Change::Size}},
         .cursor = 3,
         .listed = all,
         .status = "No other copy is left.  Not deleted",
         .cursor_row = 3,
         .keys_left = 1},
        {.what = "grown since the scan, its time kept",
         .groups = groups,
         .changed = {{"A1", Change::Size}},
         .listed = all,
         .status = "File has changed since the scan.  Not deleted"},
        {.what = "written an hour after the scan",
         .groups = groups,
         .mode = MODE_ALIAS,
         .changed = {{"B2", Change::Time}},
         .cursor = 3,
         .listed = all,
         .status = "File has changed since the scan.  Not deleted",
         .cursor_row = 3},
        {.what = "stamped on another day",
         .groups = groups,
         .changed = {{"A2", Change::Date}},
         .cursor = 1,
         .listed = all,
         .status = "File has changed since the scan.  Not deleted",
         .cursor_row = 1},
    };
    for (const DeleteCase& c : cases) run(c);
}

// A file that cannot be deleted does not stop the rest, and it keeps its tag while its group has
// two entries. The bar is expected on row 0 afterwards, even where it began at position 4.
TEST_F(DeleteTest, TaggedFilesAreDeletedOnYesAndLoneEntriesLeaveTheList) {
    // In ALIAS mode, with A1, A2 and A3 tagged, A1 goes because A2 holds its bytes, A2 because A3
    // does, and A3 stays as the last copy; alone in its group, it then leaves the list with its
    // tag. A read-only A2 ends the same way, but keeps tag and place while an untagged A4 remains
    // beside it.
    const DeleteCase cases[] = {
        {.what = "three of a group of four tagged, one of them read-only",
         .groups = {{"A1", "A2", "A3", "A4"}, {"B1", "B2"}},
         .tagged = {"A1", "A2", "A3"},
         .read_only = {"A2"},
         .deleted = {"A1", "A3"},
         .listed = {"A2", "A4", "B1", "B2"},
         .tags = 1},
        {.what = "a whole group of three tagged, one read-only: it is left alone and leaves the list",
         .groups = {{"A1", "A2", "A3"}, {"B1", "B2"}},
         .tagged = {"A1", "A2", "A3"},
         .read_only = {"A2"},
         .deleted = {"A1", "A3"},
         .listed = {"B1", "B2"}},
        {.what = "tags in two groups, the newest record among them",
         .groups = {{"A1", "A2"}, {"B1", "B2", "B3"}},
         .tagged = {"A2", "B1", "B3"},
         .deleted = {"A2", "B1", "B3"}},
        {.what = "a mark is removed",
         .groups = {{"A1", "A2", "A3"}, {"B1", "B2"}},
         .tagged = {"B1"},
         .marked = 1,
         .cursor = 4,
         .deleted = {"B1"},
         .listed = {"A1", "A2", "A3"}},
        {.what = "in NAME mode every tagged file goes, even all of a group",
         .groups = {{"A1", "A2", "A3"}, {"B1", "B2"}},
         .tagged = {"A1", "A2", "A3"},
         .deleted = {"A1", "A2", "A3"},
         .listed = {"B1", "B2"}},
        {.what = "in ALIAS mode the last copy of a wholly tagged group stays on disk",
         .groups = {{"A1", "A2", "A3"}, {"B1", "B2"}},
         .mode = MODE_ALIAS,
         .tagged = {"A1", "A2", "A3"},
         .deleted = {"A1", "A2"},
         .listed = {"B1", "B2"}},
        {.what = "in ALIAS mode the only group, both tagged",
         .groups = {{"A1", "A2"}},
         .mode = MODE_ALIAS,
         .tagged = {"A1", "A2"},
         .deleted = {"A1"}},
        {.what = "in ALIAS mode a tagged file whose copy is gone from disk stays",
         .groups = {{"A1", "A2"}, {"B1", "B2"}},
         .mode = MODE_ALIAS,
         .tagged = {"A1", "B2"},
         .gone = {"A2"},
         .deleted = {"B2"},
         .listed = {"A1", "A2"},
         .tags = 1},
        {.what = "a tagged file already gone is passed over",
         .groups = {{"A1", "A2", "A3"}},
         .tagged = {"A1", "A2"},
         .gone = {"A1"},
         .deleted = {"A2"},
         .listed = {"A1", "A3"},
         .tags = 1},
        {.what = "tagged files changed since the scan are passed over",
         .groups = {{"A1", "A2", "A3"}, {"B1", "B2"}},
         .tagged = {"A1", "A2", "B1"},
         .changed = {{"A1", Change::Size}, {"A2", Change::Time}},
         .deleted = {"B1"},
         .listed = {"A1", "A2", "A3"},
         .tags = 2},
    };
    for (const DeleteCase& c : cases) run(c);
}

// Declining keeps the tags, and the same F8 press goes on to the file under the bar, so two
// answers are needed. In the first case B1 is deleted and B2 dropped, which moves the bar from 2
// to 1 while A1 keeps its tag.
TEST_F(DeleteTest, DecliningTheTaggedDeletionOffersTheFileUnderTheBar) {
    const std::vector<std::vector<std::string>> groups = {{"A1", "A2"}, {"B1", "B2"}};
    const DeleteCase cases[] = {
        {.what = "n, then y",
         .groups = groups,
         .tagged = {"A1"},
         .cursor = 2,
         .answers = {typed_key_word('n'), typed_key_word('y')},
         .deleted = {"B1"},
         .listed = {"A1", "A2"},
         .status = "File deleted",
         .cursor_row = 1,
         .tags = 1},
        {.what = "n twice",
         .groups = groups,
         .tagged = {"A1", "B2"},
         .cursor = 2,
         .answers = {typed_key_word('n'), typed_key_word('n')},
         .listed = {"A1", "A2", "B1", "B2"},
         .status = "Delete request cancelled",
         .cursor_row = 2,
         .tags = 2},
    };
    for (const DeleteCase& c : cases) run(c);
}

// Goes round the key loop, whose next steps would hide the result: after a 0 it offers the file
// under the bar, after a 1 the list is drawn again.
TEST_F(DeleteTest, DeleteTaggedIsZeroWhenDeclinedAndOneWhenConfirmed) {
    write_groups({{"A1", "A2"}});
    scan_and_list({{"A1", "A2"}});
    tag("A1");
    show_list();
    headless_push_key(typed_key_word('n'));
    EXPECT_EQ(delete_tagged(), 0);
    EXPECT_EQ(status_line(), "");
    EXPECT_TRUE(on_disk("A1"));
    EXPECT_EQ(tagged_count, 1);
    // Confirmed: 1 even though nothing could be deleted, and the window is cleared for the caller.
    make_read_only("A1");
    headless_push_key(typed_key_word('y'));
    EXPECT_EQ(delete_tagged(), 1);
    EXPECT_TRUE(on_disk("A1"));
    // A1 keeps its tag, and A2 beside it keeps it from being dropped as a lone entry, so the count
    // stays 1.
    EXPECT_EQ(tagged_count, 1);
    EXPECT_TRUE(list_window_blank());
}

}  // namespace
}  // namespace actions_test
