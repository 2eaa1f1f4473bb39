// Disk images as drives, through the whole program: the table a scan
// builds of images made with mtools is what mtools shows of them, the
// groups are those of their contents as mtools copies them out, the names
// are the short names stored, F8 leaves an image as it was, and F7, F10
// and the disk panel read the image.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "core/file_table_state.h"
#include "support/fat_images.h"
#include "support/host_file.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/screen_text.h"
#include "ui/key_names.h"

namespace {

namespace fs = std::filesystem;
using fat_images::Image;
using fat_images::Shown;

// Each test builds disk images in a scratch directory, gives them drive letters in config_ and
// runs the whole program on them, with either command-line switches or scripted keys. What the run
// left in the global file table, the list file or the captured screens is then compared with
// values taken from mtools or worked out by hand. The table readers table_files and listed_groups
// depend on those globals, so they make sense only after run_program has returned. Drive C is a
// plain host directory, which also receives the list file.
class ImageDrivesProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here leaves the test body unrun, but TearDown still runs with root_ empty,
        // which is why it tests for that before removing anything.
        if (const std::string missing = fat_images::missing_tools(); !missing.empty()) GTEST_SKIP() << missing;
        root_ = make_scratch_dir("koz-image-program");
        fs::create_directory(root_ / "host");
        config_.drives = {{'C', (root_ / "host").string()}};
        config_.cwd = (root_ / "host").string();  // the list is written there
    }
    void TearDown() override {
        if (!root_.empty()) fs::remove_all(root_);
    }
    // Only the path reaches the program. An offset the Image was made with stays behind, so the
    // program has to find the volume inside a partitioned disk by itself.
    void add_drive(char letter, const Image& image) { config_.drives.push_back({letter, image.path().string()}); }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement,
    // before a run can read it.
    void put_host(const std::string& name, const std::string& bytes) const {
        std::ofstream(root_ / "host" / name, std::ios::binary) << bytes;
    }

    fs::path root_;
    HeadlessConfig config_;
};

// The files of the table, in mdir's terms, by their paths without the drive.
std::vector<Shown> table_files(char drive) {
    std::vector<Shown> files;
    for (int32_t i = 0; i < file_count; ++i) {
        // Goes through FileIndex, so the result follows the program's index order; callers sort
        // both sides before comparing.
        const FileEntry* entry = file_at(FileIndex[i]);
        char path[FULL_PATH_BYTES];
        file_path(path, entry);
        if (path[0] != drive) continue;
        Shown file;
        // Drops the drive letter, colon and backslash: D:\DOOM\DOOM.WAD becomes DOOM\DOOM.WAD.
        file.path = path + 3;
        file.size = entry->size;
        char stamp[32];
        // Unpacks the DOS date and time words; the shifts bind tighter than the masks. Date 0x2A21
        // gives 1980 + 21, month 1, day 1, and time 0x68A0 gives 13:05. The hour is not padded,
        // and the seconds in the low five bits are left out.
        std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %d:%02d", 1980 + (entry->date >> 9), entry->date >> 5 & 0x0F,
                      entry->date & 0x1F, entry->time >> 11, entry->time >> 5 & 0x3F);
        file.stamp = stamp;
        // The letters are compared as one string, so their order is fixed: archive plus read-only
        // gives "AR", never "RA".
        for (const auto& [bit, letter] :
             {std::pair{FA_ARCH, 'A'}, {FA_SYSTEM, 'S'}, {FA_HIDDEN, 'H'}, {FA_RDONLY, 'R'}})
            if ((entry->attrib & bit) != 0) file.attributes += letter;
        files.push_back(file);
    }
    return files;
}

// Takes its argument by value, so the caller's list keeps its order. Paths are unique within a
// drive, which makes the path alone enough to settle the order.
std::vector<Shown> sorted(std::vector<Shown> entries) {
    std::sort(entries.begin(), entries.end(), [](const Shown& a, const Shown& b) { return a.path < b.path; });
    return entries;
}

// table_files yields no directories, so they are taken out of the mtools side too; the first test
// counts them separately.
std::vector<Shown> files_only(const std::vector<Shown>& entries) {
    std::vector<Shown> files;
    for (const Shown& entry : entries)
        if (!entry.directory) files.push_back(entry);
    return files;
}

size_t directories_in(const std::vector<Shown>& entries) {
    return static_cast<size_t>(
        std::count_if(entries.begin(), entries.end(), [](const Shown& e) { return e.directory; }));
}

// The listed groups, each the set of its files' DOS paths.
std::set<std::set<std::string>> listed_groups() {
    std::map<uint32_t, std::set<std::string>> by_group;
    for (int32_t k = 0; k < dup_count; ++k) {
        char path[FULL_PATH_BYTES];
        file_path(path, listed_file(k));
        // The group number serves only as a key and is dropped below, so tests compare who is
        // grouped with whom and not how groups are numbered. A group of one would still show up,
        // as a set of one path.
        by_group[listed_file(k)->group].insert(path);
    }
    std::set<std::set<std::string>> groups;
    for (const auto& [group, paths] : by_group) groups.insert(paths);
    return groups;
}

TEST_F(ImageDrivesProgram, TheTableOfEachImageIsWhatMtoolsShows) {
    const Image floppy = Image::floppy(root_ / "floppy.img");
    fat_images::fill_every_kind(floppy);
    const Image volume16 = Image::formatted(root_ / "volume16.img", 16, 16384);
    fat_images::fill_every_kind(volume16);
    // volume16 is filled beforehand because write_disk gets only its path. The volume starts at
    // sector 2048 and the disk is 2048 + 32768 = 34816 sectors long.
    fat_images::write_disk(root_ / "disk.img", {{0x06, 2048, 32768}}, {{2048, volume16.path()}}, 2048 + 32768);
    // The byte offset, 2048 * 512 = 1048576, points mtools at the volume within the disk.
    const Image disk(root_ / "disk.img", 2048 * 512);
    const Image fat32 = Image::formatted(root_ / "fat32.img", 32, 40960, 1);
    fat_images::fill_every_kind(fat32);
    add_drive('D', floppy);
    add_drive('E', disk);
    add_drive('F', fat32);
    // Drive C is left out of the scan, so only image files and directories enter the counts below.
    ASSERT_EQ(run_program(config_, {"/d=def", "/l=OUT.LST"}), 0);
    // With three directories shown in each of the three images, for example, the total would be 1
    // + 3 * (3 + 1) = 13.
    size_t directories = 1;  // the table's top record
    for (const auto& [letter, image] : {std::pair{'D', &floppy}, {'E', &disk}, {'F', &fat32}}) {
        const std::vector<Shown> shown = image->shown();
        EXPECT_EQ(sorted(table_files(letter)), sorted(files_only(shown))) << letter;
        directories += directories_in(shown) + 1;  // and the drive's own record
    }
    EXPECT_EQ(static_cast<size_t>(dir_count), directories);
}

TEST_F(ImageDrivesProgram, NamesAreTheShortNamesMtoolsStored) {
    const Image games = Image::floppy(root_ / "games.img");
    const Image backup = Image::floppy(root_ / "backup.img");
    // The contents differ on purpose: "one" and "another" must still be paired, because without
    // /m=alias the groups go by name.
    games.put("Long Name File.txt", "one");
    backup.put("Long Name File.txt", "another");
    backup.put("longname.txt", "lower case: no long name");
    games.put("LONGNAME.TXT", "upper case");
    add_drive('D', games);
    add_drive('E', backup);
    ASSERT_EQ(run_program(config_, {"/d=de", "/l=OUT.LST"}), 0);
    EXPECT_EQ(listed_groups(), (std::set<std::set<std::string>>{{"D:\\LONGNA~1.TXT", "E:\\LONGNA~1.TXT"},
                                                                {"D:\\LONGNAME.TXT", "E:\\LONGNAME.TXT"}}));
    const std::string list = read_host_file(root_ / "host" / "OUT.LST");
    EXPECT_NE(list.find("LONGNA~1.TXT  D:\\ "), std::string::npos) << list;
    EXPECT_NE(list.find("LONGNA~1.TXT  E:\\ "), std::string::npos) << list;
}

// The Selected Disk panel (Ctrl-D) and the drive dialog (F2).
TEST_F(ImageDrivesProgram, TheDiskPanelAndTheDriveDialogShowAFloppysOwnFigures) {
    const Image games = Image::floppy(root_ / "games.img");
    games.put("DATA.BIN", fat_images::varied_bytes(5000, 'x'));  // 10 clusters of 512 bytes
    add_drive('D', games);
    std::vector<std::vector<std::string>> screens;
    const int code = run_program(config_, {}, [&] {
        headless_instant_delays(true);
        // A screen is saved before each key is handed over, so screens[n] shows the effect of key
        // n - 1: screens[1] follows Ctrl-D and screens[2] follows F2. The first Esc closes the
        // dialog, the second leaves the program.
        feed_keys_when_read({ctrl_key_word('D'), READ_KEY_F2, READ_KEY_ESC, READ_KEY_ESC}, &screens);
    });
    EXPECT_EQ(code, 0);
    ASSERT_GE(screens.size(), 3u);
    // The parts must stand together in one row; finding them scattered over the screen is not
    // enough.
    const auto shows = [](const std::vector<std::string>& screen, std::initializer_list<std::string> parts) {
        return std::any_of(screen.begin(), screen.end(), [&](const std::string& row) {
            return std::all_of(parts.begin(), parts.end(),
                               [&](const std::string& p) { return row.find(p) != std::string::npos; });
        });
    };
    // 2847 clusters of 512 bytes make 1457664. The leading blank keeps a longer number with the
    // same ending from matching.
    EXPECT_TRUE(shows(screens[1], {"Size", " 1457664"}));
    // 5000 bytes take up 10 whole clusters, so 2837 * 512 = 1452544 bytes remain.
    EXPECT_TRUE(shows(screens[1], {"Free", " " + std::to_string((2847 - 10) * 512)}));
    EXPECT_TRUE(shows(screens[2], {"D:", "1.5M"}));
}

TEST_F(ImageDrivesProgram, AliasGroupsAcrossImagesAndAHostDirectoryAreThoseOfTheirContents) {
    const Image games = Image::floppy(root_ / "games.img");
    const Image backup = Image::floppy(root_ / "backup.img");
    games.mkdir("DOOM");
    games.put("DOOM/DOOM.WAD", fat_images::varied_bytes(7000, 'w'));
    games.put("DOOM/SETUP.EXE", fat_images::varied_bytes(1200, 's'));
    games.put("README.TXT", "same size, other bytes 1");
    games.put("EMPTY.TXT", "");
    backup.mkdir("OLD");
    backup.put("OLD/DOOM.WAD", fat_images::varied_bytes(7000, 'w'));
    backup.put("OLD/Setup copy.exe", fat_images::varied_bytes(1200, 's'));
    backup.put("README.TXT", "same size, other bytes 2");
    backup.put("EMPTY.TXT", "");
    // 6999 + 1 bytes give this file the size of DOOM.WAD, so size alone cannot keep it out of that
    // group.
    backup.put("CHANGED.WAD", fat_images::varied_bytes(6999, 'w') + "x");
    put_host("doom.wad", fat_images::varied_bytes(7000, 'w'));
    put_host("readme.txt", "same size, other bytes 1");
    add_drive('D', games);
    add_drive('E', backup);
    ASSERT_EQ(run_program(config_, {"/d=cde", "/m=alias", "/l=OUT.LST"}), 0);

    // The same groups made from what mtools copies out of each file.
    std::map<std::string, std::set<std::string>> by_bytes;
    for (const auto& [letter, image] : {std::pair{'D', &games}, {'E', &backup}}) {
        for (const Shown& file : files_only(image->shown())) {
            const fs::path out = root_ / "copied";
            image->copy_out(file.path, out);
            // Keyed by the complete contents, so equal files meet without any hash or size rule of
            // the program's being reused.
            by_bytes[read_host_file(out)].insert(std::string(1, letter) + ":\\" + file.path);
        }
    }
    // Host files are added by hand under the upper-case names the program gives them.
    by_bytes[read_host_file(root_ / "host" / "doom.wad")].insert("C:\\DOOM.WAD");
    by_bytes[read_host_file(root_ / "host" / "readme.txt")].insert("C:\\README.TXT");
    std::set<std::set<std::string>> expected;
    for (const auto& [bytes, paths] : by_bytes)
        if (paths.size() > 1) expected.insert(paths);
    // The four are the WAD on three drives, the setup program under two names, the readme shared
    // by C and D, and the two empty files. Fixing the count keeps two empty results from passing
    // as equal.
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(listed_groups(), expected);
}

TEST_F(ImageDrivesProgram, F7AndF10ReadTheImage) {
    const Image games = Image::floppy(root_ / "games.img");
    games.put("NOTES.TXT", "first line of the notes\r\nsecond line\r\n");
    put_host("notes.txt", "first line of the notes\r\nsecond line\r\n");
    add_drive('D', games);
    std::vector<std::vector<std::string>> screens;
    const int code = run_program(config_, {"/d=cd", "/m=alias"}, [&] {
        headless_instant_delays(true);
        // Each of the two viewed: one is the image's, one the host's.
        feed_keys_when_read({READ_KEY_F5, READ_KEY_F6, READ_KEY_DOWN, READ_KEY_F7, READ_KEY_F10, READ_KEY_ESC,
                             READ_KEY_UP, READ_KEY_F10, READ_KEY_ESC},
                            &screens);
    });
    EXPECT_EQ(code, 0);
    ASSERT_GE(screens.size(), 9u);
    EXPECT_EQ(trimmed(screens[4][8]), "File contents are identical");
    for (const size_t viewing : {5, 8}) {
        EXPECT_EQ(trimmed(screens[viewing][1]), "first line of the notes") << viewing;
        EXPECT_EQ(trimmed(screens[viewing][2]), "second line") << viewing;
    }
}

TEST_F(ImageDrivesProgram, F8OnAnImagesFileIsRefusedAsOnAWriteProtectedOneAndTheImageStaysAsItWas) {
    const Image games = Image::floppy(root_ / "games.img");
    const Image backup = Image::floppy(root_ / "backup.img");
    games.put("SAVE.DAT", fat_images::varied_bytes(3000, 'v'));
    backup.put("SAVE.DAT", fat_images::varied_bytes(3000, 'v'));
    add_drive('D', games);
    add_drive('E', backup);
    // Taken after the last put and before the run, so any difference later comes from the program.
    const std::string games_before = games.bytes(), backup_before = backup.bytes();
    std::vector<std::vector<std::string>> screens;
    const int code = run_program(config_, {"/d=de", "/m=alias"}, [&] {
        headless_instant_delays(true);
        // F8 at the bar; then both tagged and F8 on the tags, answered Y;
        // then F8 once more.
        feed_keys_when_read({READ_KEY_F5, READ_KEY_F8, typed_key_word('T'), READ_KEY_DOWN, typed_key_word('T'),
                             READ_KEY_F8, typed_key_word('y'), READ_KEY_F8, typed_key_word('n'), typed_key_word('n')},
                            &screens);
    });
    EXPECT_EQ(code, 0);
    ASSERT_GE(screens.size(), 10u);
    EXPECT_EQ(trimmed(screens[2][8]), "File is write protected");
    EXPECT_EQ(trimmed(screens[6][8]), "Delete all tagged files ?");
    // Neither could be deleted: both stay listed and tagged, and F8 asks
    // for the tagged deletion again.
    EXPECT_EQ(dup_count, 2);
    EXPECT_EQ(tagged_count, 2);
    EXPECT_EQ(trimmed(screens[8][8]), "Delete all tagged files ?");
    // Comparing whole images also catches a write to a directory entry or allocation table that
    // leaves the file's data intact.
    EXPECT_EQ(games.bytes(), games_before);
    EXPECT_EQ(backup.bytes(), backup_before);
}

}  // namespace
