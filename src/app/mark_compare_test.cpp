/*
 * Exercises the comparison mark and the comparison of two list entries against real files, the
 * first through key presses and row colours, the second by setting the mark directly and calling
 * compare_marked. Both parts work on global list state such as marked_index and the bar's
 * position, so every table case runs start_case, writes its files and scans them before it touches
 * the list. Results are read back from the status line and the screen. A count of open descriptors
 * before and after a comparison shows whether a file was left open.
 */
#include "actions/mark_compare.h"

#include <cstddef>
#include <new>

#include "app/actions_test_support.h"
#include "core/list_state_writes.h"
#include "identify/content_identify.h"

namespace {

// While set, the comparison's 16000-byte buffers cannot be had, as when
// memory is short.
bool refuse_read_buffers = false;

}  // namespace

// Replaces the nothrow array form for the whole test program. The size test keeps the refusal
// narrow: with the flag set, a request for 15999 bytes still succeeds and one for 16000 gets null.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (refuse_read_buffers && size >= 16000) return nullptr;
    // The function is noexcept, so a bad_alloc that escaped would end the process; it becomes the
    // null that nothrow callers expect.
    try {
        return ::operator new[](size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

namespace actions_test {
namespace {

// The directory iterator holds a descriptor of its own while it counts, so the total is only good
// for comparing with another call.
size_t open_descriptors() {
    return static_cast<size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{}));
}

class MarkTest : public ActionTest {};

TEST_F(MarkTest, F6MarksMovesAndRemovesTheMarkWithTheRowColours) {
    struct Step {
        uint16_t key;
        int32_t marked;       // marked_index afterwards
        // One character per row: B is the bar, M the mark, * both on one row, and . neither.
        const char* colours;  // of rows 0..4
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // F6 on the marked entry clears the mark to -1, while F6 elsewhere moves it in one step: with
    // the mark at 0 and the bar at 2, "M.B.." becomes "..*..".
    const Case cases[] = {
        {"F6 twice on one entry",
         {{READ_KEY_F6, 0, "*...."},
          {READ_KEY_DOWN, 0, "MB..."},
          {READ_KEY_UP, 0, "*...."},
          {READ_KEY_F6, -1, "B...."},
          {READ_KEY_DOWN, -1, ".B..."}}},
        {"marking, moving the bar, marking elsewhere",
         {{READ_KEY_F6, 0, "*...."},
          {READ_KEY_DOWN, 0, "MB..."},
          {READ_KEY_DOWN, 0, "M.B.."},
          {READ_KEY_F6, 2, "..*.."},
          {READ_KEY_UP, 2, ".BM.."},
          {READ_KEY_F6, 1, ".*..."},
          {READ_KEY_F6, -1, ".B..."}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_case();
        write_groups({{"A1", "SUB/A1"}, {"B1", "B2"}, {"C1", "C2"}});
        scan_and_list({{"A1", "SUB/A1"}, {"B1", "B2"}, {"C1", "C2"}});
        show_list();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            press(c.steps[i].key);
            EXPECT_EQ(marked_index, c.steps[i].marked);
            // Read after every key, so a row that keeps its old colour when the bar or mark leaves
            // it fails at that step.
            EXPECT_EQ(row_colours(5), c.steps[i].colours);
        }
    }
}

TEST_F(MarkTest, AMarkScrolledOutOfViewMovesAndComesBackAtRest) {
    std::vector<std::vector<std::string>> groups;
    // Eleven pairs make 22 entries, more than the 14 rows of the window.
    for (int g = 0; g < 11; ++g) groups.push_back({"F" + std::to_string(g) + "A", "F" + std::to_string(g) + "B"});
    write_groups(groups);
    scan_and_list(groups);
    show_list();
    move_to(3);
    press(READ_KEY_F6);
    ASSERT_EQ(marked_index, 3);
    move_to(20);
    // Row 13 below top entry 7 is entry 20, and marked entry 3 lies above the window, so the next
    // F6 must move a mark that has no row on screen.
    ASSERT_EQ(top_index, 7);
    ASSERT_EQ(cursor_row, 13);
    press(READ_KEY_F6);
    EXPECT_EQ(marked_index, 20);
    EXPECT_EQ(row_colours(14), ".............*");
    press(READ_KEY_HOME);
    EXPECT_EQ(row_colours(14), "B.............");
    // 22 entries less 14 rows gives 8 as the last top index.
    press(READ_KEY_PGDN);
    // The last page starts at entry 8: entry 20 is on row 12, the bar stays on row 0.
    EXPECT_EQ(top_index, 8);
    EXPECT_EQ(row_colours(14), "B...........M.");
}

class CompareTest : public ActionTest {
protected:
    const std::string same = std::string(1000, 's');
    // As long as `same`, so the sizes cannot tell them apart and the contents must be read.
    const std::string other = std::string(700, 's') + std::string(300, 'o');
    // Entries 0 and 1 are equal, 2 differs from them at byte 700 (past the
    // first read), 3 is one byte shorter, 4 and 5 are empty.
    // clang-format off
    const std::vector<std::pair<std::string, std::string>> files = {
        {"SAME1", same}, {"SUB/SAME2", same}, {"OTHER", other},
        {"SHORT", same.substr(1)}, {"EMPTY1", ""}, {"EMPTY2", ""},
    };
    // clang-format on
    void write_files() const {
        for (const auto& [name, content] : files) write(name, content);
    }
    void SetUp() override {
        ActionTest::SetUp();
        list_files();
    }
    // A file made again is another file: each case scans what it compares.
    void list_files() {
        start_case();
        write_files();
        write("SOLO1", "unlisted");
        write("SOLO2", "unlisted too");
        scan_and_list({{"SAME1", "SUB/SAME2", "OTHER"}, {"SHORT", "EMPTY1", "EMPTY2"}});
        show_list();
    }
    // Sets the mark without F6, which lets a case start from -1 or from the bar's own entry. The
    // bar must be in place before compare_marked runs.
    static void compare(int32_t marked, int32_t cursor) {
        writable::marked_index = marked;
        move_to(cursor);
        compare_marked();
    }
};

TEST_F(CompareTest, ReportsEachOutcomeOnTheStatusLineAndClosesBothFiles) {
    struct Case {
        int32_t marked, cursor;
        std::vector<std::string> removed;                            // from disk since the scan
        std::vector<std::pair<std::string, std::string>> rewritten;  // since the scan
        const char* status;
    };
    // Indexes follow the order of `files`. Missing files in the early cases show that the checks
    // for no mark, same entry and size come before any opening.
    const Case cases[] = {
        {-1, 0, {}, {}, "No file has been marked for comparison"},
        // The next two open no file: the files are gone, yet the answer comes.
        {1, 1, {"SUB/SAME2"}, {}, "Why compare a file to itself?"},
        {0, 3, {"SAME1", "SHORT"}, {}, "Files of different sizes cannot be the same"},
        // The recorded sizes count, not the sizes on disk now.
        {0, 3, {}, {{"SHORT", std::string(1000, 's')}}, "Files of different sizes cannot be the same"},
        {0, 1, {"SAME1"}, {}, "Cannot open marked file.  Compare aborted"},
        {0, 1, {"SUB/SAME2"}, {}, "Cannot open file at cursor.  Compare aborted"},
        {0, 1, {}, {}, "File contents are identical"},
        {1, 0, {}, {}, "File contents are identical"},
        {0, 2, {}, {}, "Files are different"},
        {2, 0, {}, {}, "Files are different"},
        {4, 5, {}, {}, "File contents are identical"},
        // The bytes on disk are compared.
        {0, 1, {}, {{"SUB/SAME2", std::string(1000, 'x')}}, "Files are different"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.marked) + " with " + std::to_string(c.cursor) + ": " + c.status);
        list_files();
        for (const std::string& name : c.removed) fs::remove(host(name));
        for (const auto& [name, content] : c.rewritten) write(name, content);
        // Taken after the case's files are removed or rewritten, so only the comparison can change
        // the count.
        const size_t descriptors = open_descriptors();
        compare(c.marked, c.cursor);
        EXPECT_EQ(status_line(), c.status);
        EXPECT_EQ(marked_index, c.marked);
        EXPECT_EQ(open_descriptors(), descriptors);
    }
}

TEST_F(CompareTest, BuffersThatCannotBeHadAreReportedAsMemoryNotAsADifference) {
    writable::marked_index = 0;
    move_to(1);
    const size_t descriptors = open_descriptors();
    // Set around this one call only, since the flag is global and would also refuse large buffers
    // in later tests.
    refuse_read_buffers = true;
    compare_marked();
    refuse_read_buffers = false;
    EXPECT_EQ(status_line(), "Need about 16k more memory");
    EXPECT_EQ(open_descriptors(), descriptors);
    // The same call now succeeds with nothing set up again, so the refusal left mark and bar
    // usable.
    compare_marked();
    EXPECT_EQ(status_line(), "File contents are identical");
}

}  // namespace
}  // namespace actions_test
