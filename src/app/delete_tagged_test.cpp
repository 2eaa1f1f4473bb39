// F8 with files tagged: all of them, or the file under the bar when the
// tagged deletion is declined.
#include "actions/delete.h"

#include "app/delete_test_support.h"

namespace actions_test {
namespace {

// Drives F8 with tagged files through DeleteTest::run, then calls delete_tagged directly for its
// return value. In the tables each case sets up groups, tags and disk changes, queues its answers
// before the key press, and states what must remain on disk, in the list and in the counters. A
// tagged file that could not be deleted keeps its tag as long as its entry stays listed; an entry
// left alone in its group leaves the list and takes its tag along.
TEST_F(DeleteTest, TaggedFilesAreDeletedOnYesAndLoneEntriesLeaveTheList) {
    // Fields left out count as expectations too: a single y is the answer, and the status line
    // must end empty, with the bar on row 0 and no tags. With A1 to A3 of four tagged and A2
    // read-only, A2 and A4 still form a group, so one tag remains; without an A4, A2 stands alone
    // and its tag goes with its entry.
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
         .listed = {"B1", "B2"},
         .told = KEPT_ONE},
        {.what = "in ALIAS mode the only group, both tagged",
         .groups = {{"A1", "A2"}},
         .mode = MODE_ALIAS,
         .tagged = {"A1", "A2"},
         .deleted = {"A1"},
         .told = KEPT_ONE},
        {.what = "in ALIAS mode a tagged file whose copy is gone from disk stays",
         .groups = {{"A1", "A2"}, {"B1", "B2"}},
         .mode = MODE_ALIAS,
         .tagged = {"A1", "B2"},
         .gone = {"A2"},
         .deleted = {"B2"},
         .listed = {"A1", "A2"},
         .tags = 1,
         .told = KEPT_ONE},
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
         .changed = {{"A1", StampChange::Size}, {"A2", StampChange::Time}},
         .deleted = {"B1"},
         .listed = {"A1", "A2", "A3"},
         .tags = 2},
    };
    for (const DeleteCase& c : cases) run(c);
}

// A declined tagged question leads to a second one about the file under the bar, so each case
// queues two answers; run expects no keys left over, which shows that both questions were asked.
TEST_F(DeleteTest, DecliningTheTaggedDeletionOffersTheFileUnderTheBar) {
    const std::vector<std::vector<std::string>> groups = {{"A1", "A2"}, {"B1", "B2"}};
    // Cursor 2 is B1. Deleting it also takes B2 off the list, so the bar moves from row 2 to row
    // 1, the last of the two remaining entries, while the tag on A1 survives.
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

// Calls delete_tagged without the key loop, because its return value tells the caller whether the
// user confirmed, not whether a file went.
TEST_F(DeleteTest, DeleteTaggedIsZeroWhenDeclinedAndOneWhenConfirmed) {
    write_groups({{"A1", "A2"}});
    scan_and_list({{"A1", "A2"}});
    tag("A1");
    show_list();
    // The answer has to be queued before the call, which reads it while it runs.
    headless_push_key(typed_key_word('n'));
    EXPECT_EQ(delete_tagged(), 0);
    // Declining leaves no cancellation message here; that text appears only once the question
    // about the single file is declined as well.
    EXPECT_EQ(status_line(), "");
    EXPECT_TRUE(on_disk("A1"));
    EXPECT_EQ(tagged_count, 1);
    // Confirmed: 1 even though nothing could be deleted, and the window is cleared for the caller.
    make_read_only("A1");
    headless_push_key(typed_key_word('y'));
    EXPECT_EQ(delete_tagged(), 1);
    EXPECT_TRUE(on_disk("A1"));
    // The read-only file keeps its tag, as in the table cases above.
    EXPECT_EQ(tagged_count, 1);
    EXPECT_TRUE(list_window_blank());
}

}  // namespace
}  // namespace actions_test
