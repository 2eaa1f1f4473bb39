/*
 * Tests the table that holds a scan's directories and files as records in one growing block,
 * addressed by offset. The fixture starts the program's screen, which leaves a fresh table with
 * only the top record. Tests then add directories first, since a record names its parent by
 * offset, add files under them, and build the index last. They check the records, the counts and
 * the free space, including what stays unchanged when the block cannot grow.
 */
#include "scan/file_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/driver_state.h"
#include "core/driver_state_writes.h"
#include "core/file_table_writes.h"
#include "support/program_fixture.h"
#include "ui/progress.h"

namespace {

// A table on the main screen, as the program has it after start-up.
class FileTable : public ::testing::Test {
protected:
    void SetUp() override {
        start_program_screen();
        // add_file_entry packs the current drive into each file's flags, so a known value is set
        // here; 2 is C:.
        writable::current_drive = 2;
    }
    // The name is copied without a length check, so it must fit the record's name field.
    static FindRecord file_named(const char* name, int64_t size) {
        FindRecord found{};
        found.attrib = FA_ARCH;
        found.size = size;
        std::strcpy(found.name, name);
        return found;
    }
    int32_t add_file(int32_t dir, const char* name, int64_t size = 1) {
        FindRecord found = file_named(name, size);
        // A new record goes where the used part ends, and add_file_entry returns nothing, so the
        // offset is noted before the call. It names a record only if the add succeeds.
        int32_t offset = table_used;
        add_file_entry(dir, &found.attrib, DosFileId{});
        return offset;
    }
};

TEST_F(FileTable, ResetLeavesTheTopRecordAndShowsTheCounts) {
    EXPECT_EQ(table_used, DIR_ENTRY_BYTES);
    EXPECT_EQ(table_free, TABLE_STEP - DIR_ENTRY_BYTES);
    EXPECT_EQ(dir_count, 1);
    EXPECT_EQ(file_count, 0);
    EXPECT_EQ(rescan_needed, 1);
    EXPECT_EQ(dir_at(0)->name[0], '\0');
    EXPECT_EQ(headless_screen_row(3).substr(15, 6), "1     ");
}

TEST_F(FileTable, GrowingAcrossAStepKeepsOffsetsAndContents) {
    int32_t drive = add_dir_entry(0, "C:");
    int32_t first = add_file(drive, "FIRST.TXT", 12345678901LL);
    // Fill to just below the end of the first block.
    while (table_free >= FILE_ENTRY_BYTES) add_file(drive, "FILL");
    int32_t free_before = table_free;
    int32_t last = add_file(drive, "LAST.TXT");
    // A quarter of one step rounds down to 0 whole steps, so the first growth adds exactly one
    // TABLE_STEP.
    EXPECT_EQ(table_capacity, 2 * TABLE_STEP);
    // The request is subtracted before the block grows, and the growth is added afterwards.
    EXPECT_EQ(table_free, free_before - FILE_ENTRY_BYTES + TABLE_STEP);
    // realloc may move the block, which would leave old pointers dangling; offsets stay valid, so
    // the record is looked up afresh.
    EXPECT_STREQ(file_at(first)->name, "FIRST.TXT");
    EXPECT_EQ(int64_t{file_at(first)->size}, 12345678901LL);  // packed field: copied first
    EXPECT_EQ(int32_t{file_at(first)->dir}, drive);
    EXPECT_STREQ(file_at(last)->name, "LAST.TXT");
    EXPECT_EQ(out_of_memory, 0);
}

TEST_F(FileTable, RunningOutOfMemoryAddsNothingAndSays) {
    // With the limit at the present capacity growth is refused without calling realloc, so the
    // test needs no real shortage of memory.
    writable::table_capacity_limit = TABLE_STEP;
    headless_push_key(KEYWORD_ENTER);  // for the message box
    int32_t drive = add_dir_entry(0, "C:");
    while (table_free >= FILE_ENTRY_BYTES) add_file(drive, "FILL");
    int32_t count = file_count;
    int32_t used = table_used;
    add_file(drive, "ONE.MORE");
    EXPECT_EQ(out_of_memory, 1);
    EXPECT_EQ(file_count, count);
    EXPECT_EQ(table_used, used);
    EXPECT_EQ(table_capacity, TABLE_STEP);
    EXPECT_LT(table_free, 0) << "the request stays counted, so the next one tries again";
    EXPECT_EQ(headless_keys_left(), 0) << "the message box waited for a key";
    ASSERT_FALSE(headless_tones().empty());
    EXPECT_EQ(headless_tones().back().frequency, 2000u);
    // Offset 0 is the failure result. It belongs to the top record, so a directory that was really
    // added cannot return it.
    EXPECT_EQ(add_dir_entry(drive, "SUB"), 0);
}

TEST_F(FileTable, PathsOfDirectories) {
    int32_t drive = add_dir_entry(0, "C:");
    int32_t dos = add_dir_entry(drive, "DOS");
    int32_t util = add_dir_entry(dos, "UTIL");
    char path[81];
    // Offset 0 is the top record, whose empty name adds nothing to the path.
    dir_path(path, 0);
    EXPECT_STREQ(path, "");
    dir_path(path, drive);
    EXPECT_STREQ(path, "C:\\");
    dir_path(path, util);
    EXPECT_STREQ(path, "C:\\DOS\\UTIL\\");
    EXPECT_EQ(dir_count, 4) << "top, drive and two directories";
}

TEST_F(FileTable, TheIndexListsTheFilesNewestFirst) {
    int32_t drive = add_dir_entry(0, "C:");
    int32_t a = add_file(drive, "A");
    int32_t b = add_file(drive, "B");
    int32_t c = add_file(drive, "C");
    // The oldest file ends the chain with 0, which cannot be a file's offset because the top
    // record lies there.
    EXPECT_EQ(int32_t{file_at(a)->prev_file}, 0);
    // The drive is kept in bits 1 to 5: drive 2 is stored as 4, and shifting right by one gives 2
    // again.
    EXPECT_EQ((file_at(c)->flags >> 1) & 0x1F, 2) << "the drive number";
    build_index();
    ASSERT_NE(FileIndex, nullptr);
    ASSERT_NE(DupList, nullptr);
    // build_index starts at last_file and follows prev_file, so the file added last comes first.
    EXPECT_EQ(FileIndex[0], c);
    EXPECT_EQ(FileIndex[1], b);
    EXPECT_EQ(FileIndex[2], a);
}

TEST_F(FileTable, NoFilesNoIndex) {
    add_dir_entry(0, "C:");
    build_index();
    // With no files build_index returns before allocating, and the pointers are still null from
    // the table's reset.
    EXPECT_EQ(FileIndex, nullptr);
    EXPECT_EQ(DupList, nullptr);
}

}  // namespace
