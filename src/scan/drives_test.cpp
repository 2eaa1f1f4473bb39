/*
 * Tests probing, iterating over and logging to drives, and the figures in the statistics panels,
 * with DOS drives mapped to scratch directories on the host. The fixture maps C: and D:, starts
 * the screen and probes the drives; a test then changes the drive table, the directories or the
 * configuration and reads the outcome from the drive state and the headless screen. Tests that
 * need other mappings or disk sizes start the screen again with their own configuration. Where a
 * message box is expected, its key has to be queued before the call that opens it.
 */
#include "scan/drives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "core/drive_state_writes.h"
#include "core/driver_state.h"
#include "core/driver_state_writes.h"
#include "core/file_table_writes.h"
#include "scan/drives_test_support.h"

namespace {

using drivestest::Drives;

TEST_F(Drives, TheProbeFindsTheMappedDrivesAndSelectsTheCurrentOne) {
    // The fixture starts in C:, so the probe selects that drive, while D: is merely available.
    EXPECT_EQ(DriveTable[2].flags, DRIVE_AVAILABLE | DRIVE_SELECTED);
    EXPECT_EQ(DriveTable[3].flags, DRIVE_AVAILABLE);
    // A: and B: are never probed; E: and Z: are probed but have no mapping here.
    for (int drive : {0, 1, 4, 25}) EXPECT_EQ(DriveTable[drive].flags, 0) << drive;
    struct statvfs disk {};
    ASSERT_EQ(statvfs(root_.c_str(), &disk), 0);
    // Both factors are widened before they are multiplied, so that the product is computed in 64
    // bits like the table's figure.
    EXPECT_EQ(DriveTable[2].total_bytes, static_cast<int64_t>(disk.f_blocks) * static_cast<int64_t>(disk.f_frsize));
    // The probe makes one drive after another current, so it has to set the first one back at the
    // end.
    EXPECT_EQ(dos_get_drive(), 2) << "the current drive is current again";
}

// Started outside every drive, the start directory's own drive is current
// but not selected: the first drive given is, as it would be current.
TEST_F(Drives, TheStartDirectoryOutsideTheDrivesIsCurrentButNotSelected) {
    HeadlessConfig config;
    config.drives = {{'D', root_ + "/c"}, {'E', root_ + "/d"}};
    // The scratch root lies above both mapped directories, so the program starts outside every
    // drive given.
    config.cwd = root_;
    config.start_directory_drive = true;
    start_program_screen(config);
    // probe_drives only adds flags, so what the fixture's own probe found is cleared before
    // probing again.
    reset_drive_state();
    probe_drives();
    EXPECT_EQ(dos_get_drive(), 25);
    EXPECT_EQ(DriveTable[25].flags, DRIVE_AVAILABLE);
    // The search for a drive to select starts at C:, which is not mapped now, and so ends at D:,
    // number 3.
    EXPECT_EQ(DriveTable[3].flags, DRIVE_AVAILABLE | DRIVE_SELECTED);
    EXPECT_EQ(DriveTable[4].flags, DRIVE_AVAILABLE);
}

TEST_F(Drives, IterationTakesOnlyDrivesAvailableAndSelected) {
    select_drive(3);
    // The iteration compares the flags for equality with both bits set, so a drive that is
    // selected but not available is passed over.
    writable::DriveTable[7].flags = DRIVE_SELECTED;  // H: selected, not there
    start_drive_iteration();
    EXPECT_EQ(next_selected_drive(), 2);
    EXPECT_EQ(next_selected_drive(), 3);
    EXPECT_EQ(next_selected_drive(), 0);
    // The cursor stops at 26, and a further call sets it back to 26 instead of wrapping round. The
    // result 0 can mean the end because A: is never probed.
    EXPECT_EQ(next_selected_drive(), 0) << "stays done until started again";
    start_drive_iteration();
    EXPECT_EQ(next_selected_drive(), 2);
}

TEST_F(Drives, LoggingPutsThePreviousDrivesDirectoryBack) {
    // Gives C: a directory other than its root, so that putting it back can be told from leaving
    // the drive at its root.
    ASSERT_EQ(dos_chdir("C:\\SUB"), 0);
    ASSERT_EQ(log_to_drive(2), 1);
    EXPECT_EQ(cwd_of(2), "C:\\") << "logged: at its root";
    EXPECT_EQ(panel(3, 67, 1), "C");
    // Logging to D: first returns C: to the directory saved when it was logged, and only then
    // moves on.
    ASSERT_EQ(log_to_drive(3), 1);
    EXPECT_EQ(cwd_of(2), "C:\\SUB") << "C: has its own directory back";
    EXPECT_EQ(dos_get_drive(), 3);
    EXPECT_EQ(panel(3, 67, 1), "D");
}

TEST_F(Drives, ADriveThatIsNotThereIsRefusedAndSaidSo) {
    ASSERT_EQ(log_to_drive(2), 1);
    headless_push_key(typed_key_word(' '));  // closes the message box
    EXPECT_EQ(log_to_drive(4), 0);
    EXPECT_EQ(current_drive, 2) << "the drive logged before stays current";
    EXPECT_EQ(headless_keys_left(), 0);
    EXPECT_EQ(dos_get_drive(), 2);
    // A refusal leaves no drive logged even though current_drive is still C:, so the next logging
    // has no directory to put back.
    EXPECT_EQ(logged_drive, -1);
    EXPECT_EQ(critical_error, 0);
    EXPECT_EQ(headless_screen_row(8), std::string(80, ' ')) << "the status line is cleared again";
}

// The drive logged last taken away: the next drive is logged all the same
// (no box, no key taken), and only the gone one is said to be gone.
TEST_F(Drives, ADriveLoggedAfterTheLastOneWentIsLogged) {
    dos_set_critical_error_hook(critical_error_handler);  // as the program does
    ASSERT_EQ(log_to_drive(3), 1);
    EXPECT_TRUE(drive_is_there(3));
    // D: is still the logged drive when its host directory goes, so the next logging meets an
    // error while putting its directory back.
    std::system(("rm -rf " + root_ + "/d").c_str());
    EXPECT_FALSE(drive_is_there(3));
    EXPECT_EQ(critical_error, 0) << "the gone drive's error is not left behind";
    EXPECT_TRUE(drive_is_there(2));
    headless_push_key(typed_key_word(' '));  // would close a box
    // The error from the vanished D: must be cleared before C: is checked; otherwise C: would be
    // refused for it.
    EXPECT_EQ(log_to_drive(2), 1);
    EXPECT_EQ(headless_keys_left(), 1) << "no box";
    EXPECT_EQ(dos_get_drive(), 2);
    EXPECT_EQ(logged_drive, 2);
    EXPECT_EQ(critical_error, 0);
}

TEST_F(Drives, DuplicateBytesPerDriveAndInTotal) {
    int32_t c_root = add_dir_entry(0, "C:");
    int32_t d_root = add_dir_entry(0, "D:");
    const struct {
        int32_t dir;
        uint8_t drive;
        int64_t size;
    } files[] = {{c_root, 2, 1000}, {d_root, 3, 1000}, {c_root, 2, 25}, {d_root, 3, 7}};
    for (const auto& f : files) {
        // add_file_entry stores current_drive in the record, and the per-drive sum later reads the
        // drive from there, so it is set before each file is added.
        writable::current_drive = f.drive;
        FindRecord found{};
        found.size = f.size;
        std::strcpy(found.name, "X");
        add_file_entry(f.dir, &found.attrib, DosFileId{});
    }
    // Allocates DupList with one place per file, so it has to come after the files are added and
    // before the list is filled.
    build_index();
    for (int32_t k = 0; k < 4; ++k) writable::DupList[k] = k;
    writable::dup_count = 4;
    writable::current_drive = 2;
    show_dup_bytes();
    // On C: 1000 + 25 = 1025, right-aligned; in total 1000 + 1000 + 25 + 7 = 2032, left-aligned.
    // Recounting for D: gives 1000 + 7 = 1007.
    EXPECT_EQ(panel(6, 67, 11), "      1025 ") << "C: files only";
    EXPECT_EQ(panel(6, 15, 11), "2032       ") << "all listed files";
    writable::current_drive = 3;
    show_dup_bytes();
    EXPECT_EQ(panel(6, 67, 11), "      1007 ");
}

// Disk figures of any size: every panel figure takes ten cells and keeps
// a blank before the panel's frame.
TEST_F(Drives, PanelFiguresOfLargeDisksKeepABlankBeforeTheFrame) {
    struct Case {
        int64_t total, free_bytes, listed;
        const char *size, *free_shown, *dups_on_drive;  // Selected Disk, from column 10
        const char* dup_bytes;                          // Scan Stats, from column 13
    };
    // A figure too wide for its field moves to the next unit, rounded down. 9999999999 fills the
    // ten cells of Scan Stats, but Selected Disk keeps a leading blank and shows 9999999999 / 1024
    // = 9765624K.
    const Case cases[] = {
        {2LL << 30, 1LL << 29, 18000000123LL, "  2097152K", " 536870912", " 17578125K", "17578125K "},
        {250LL << 30, 5LL << 30, 9999999999LL, "   256000M", "  5242880K", "  9765624K", "9999999999"},
        {16LL << 40, 16LL << 40, 5LL << 50, " 16777216M", " 16777216M", "  5242880G", "5242880G  "},
        {0, 0, 0, "         0", "         0", "         0", "0         "},
    };
    const std::string frame = "\xB3";
    for (const Case& c : cases) {
        HeadlessConfig config;
        config.drives = {{'C', root_ + "/c"}};
        // The sizes are given rather than read from the host, so the expected text does not depend
        // on the machine.
        config.disk_figures = {{'C', c.total, c.free_bytes}};
        start_program_screen(config);
        ASSERT_EQ(log_to_drive(2), 1);
        FindRecord found{};
        found.size = c.listed;
        std::strcpy(found.name, "X");
        add_file_entry(add_dir_entry(0, "C:"), &found.attrib, DosFileId{});
        build_index();
        writable::DupList[0] = 0;
        writable::dup_count = 1;
        show_scan_stats();
        // Twelve cells are ten for the figure, the blank and the frame. The inner parentheses
        // matter: they make a std::string first, as two C strings cannot be added.
        EXPECT_EQ(panel(4, 67, 12), c.size + (" " + frame)) << c.total;
        EXPECT_EQ(panel(5, 67, 12), c.free_shown + (" " + frame)) << c.total;
        EXPECT_EQ(panel(6, 67, 12), c.dups_on_drive + (" " + frame)) << c.listed;
        EXPECT_EQ(panel(6, 15, 12), c.dup_bytes + (" " + frame)) << c.listed;
        // Drops the file and the index, so that the next case lists one file again and its totals
        // start from nothing.
        table_reset();
    }
}

}  // namespace
