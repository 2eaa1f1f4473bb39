// F8 on the file under the bar, untagged.
#include "actions/delete.h"

#include "app/delete_test_support.h"

namespace actions_test {
namespace {

// Presses F8 with the bar on a chosen entry and checks both outcomes: the file goes, or it stays
// and the status line says why. DeleteTest::run does the work from a table of cases, with y as the
// answer unless a case gives its own. When a deletion leaves one entry in a group, that entry
// leaves the list too, though its file stays on disk and in the tables.
TEST_F(DeleteTest, TheFileUnderTheBarLeavesTheDiskTheTablesAndWithASoleSurvivorTheList) {
    // The bar keeps its row where the shorter list still reaches it and otherwise moves to the
    // last entry: from row 3 with two entries left it lands on row 1. With A2 and B2 tagged, the n
    // turns down the tagged deletion and the y deletes A1; A2 then leaves the list with its tag,
    // so one of two tags remains. A listed copy already gone from disk keeps its entry while its
    // group still has two.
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

// Deleting the last entry takes its partner off the list as well, so the list shrinks by two and
// the view must scroll back rather than leave blank rows at the bottom.
TEST_F(DeleteTest, AfterADeletionAtTheEndTheViewShowsAsMuchOfTheListAsItCan) {
    struct Case {
        int groups;                     // of two
        int32_t top_index, cursor_row;  // afterwards
    };
    // The bar on the last entry of a view scrolled to the end.
    const Case cases[] = {{8, 0, 13}, {10, 4, 13}};
    for (const Case& size : cases) {
        // Groups is filled in below because it depends on the size; the answer stays at its
        // default y.
        DeleteCase c{.what = "the last entry of a scrolled list", .groups = {}};
        for (int g = 0; g < size.groups; ++g) {
            c.groups.push_back({"F" + std::to_string(g) + "A", "F" + std::to_string(g) + "B"});
        }
        // Entries are counted from 0, so eight groups of two put the bar on index 15.
        c.cursor = size.groups * 2 - 1;
        // The second member of the last group, F7B for eight groups.
        c.deleted = {c.groups.back().back()};
        // Stops one group short: the last group's first member is still on disk, but alone it is
        // no longer listed.
        for (int g = 0; g + 1 < size.groups; ++g) {
            c.listed.insert(c.listed.end(), c.groups[g].begin(), c.groups[g].end());
        }
        c.status = "File deleted";
        c.top_index = size.top_index;
        c.cursor_row = size.cursor_row;
        run(c);
    }
}

// Nothing may be deleted in these cases, so run also checks that the list, the index and the
// counters are as they were. Keys_left tells when the refusal came: 1 means the queued y was never
// read because no question was asked, 0 means the answer was taken first.
TEST_F(DeleteTest, TheFileUnderTheBarStaysWithTheReasonOnTheStatusLine) {
    const std::vector<std::vector<std::string>> groups = {{"A1", "A2"}, {"B1", "B2"}};
    // Row numbers in the cases follow this order, so cursor 3 is B2 and its only possible copy is
    // B1.
    const std::vector<std::string> all = {"A1", "A2", "B1", "B2"};
    // A changed file under the bar is refused only after the y has been read, whereas a missing
    // file, a read-only one or a lost last copy is refused before any question. The size change
    // appends four bytes and restores the time, so only the size can give it away; the time and
    // date changes leave the size alone. Enter counts as a refusal, and a mark is dropped even
    // when the deletion is declined.
    const DeleteCase cases[] = {
        {.what = "answered n",
         .groups = groups,
         .cursor = 2,
         .answers = {typed_key_word('n')},
         .listed = all,
         .status = "Delete request cancelled",
         .cursor_row = 2},
        {.what = "answered n, the bar on the marked entry: the key loop draws nothing",
         .groups = groups,
         .marked = 2,
         .cursor = 2,
         .answers = {typed_key_word('n')},
         .listed = all,
         .status = "Delete request cancelled",
         .cursor_row = 2,
         .bar_shown = false},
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
         .changed = {{"B1", StampChange::Size}},
         .cursor = 3,
         .listed = all,
         .status = "No other copy is left.  Not deleted",
         .cursor_row = 3,
         .keys_left = 1},
        {.what = "grown since the scan, its time kept",
         .groups = groups,
         .changed = {{"A1", StampChange::Size}},
         .listed = all,
         .status = "File has changed since the scan.  Not deleted"},
        {.what = "written an hour after the scan",
         .groups = groups,
         .mode = MODE_ALIAS,
         .changed = {{"B2", StampChange::Time}},
         .cursor = 3,
         .listed = all,
         .status = "File has changed since the scan.  Not deleted",
         .cursor_row = 3},
        {.what = "stamped on another day",
         .groups = groups,
         .changed = {{"A2", StampChange::Date}},
         .cursor = 1,
         .listed = all,
         .status = "File has changed since the scan.  Not deleted",
         .cursor_row = 1},
    };
    for (const DeleteCase& c : cases) run(c);
}

}  // namespace
}  // namespace actions_test
