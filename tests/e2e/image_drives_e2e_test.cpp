// Disk images as drives on the real binary: the README's example in a real
// terminal, the unattended run with its host lists, and an image refused.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "json_lite.h"
#include "support/fat_images.h"
#include "support/host_file.h"
#include "support/koz_screen.h"
#include "support/process.h"

namespace {

using fat_images::Image;

// Runs the real binary on two floppy images and checks what it shows, lists, reports and exits
// with. The fixture puts the same 7000 bytes and the same "notes" text in both images, under
// differing names or directories, so a comparison by contents across D: and E: finds two groups of
// two files. OTHER.TXT is the control: five bytes long like the notes, but with other contents, so
// it belongs to no group. Each test mounts the images through --drive; one first damages chains
// inside them, and the last mounts a plain text file instead.
class ImageDrivesE2E : public KozScreenTest {
protected:
    void SetUp() override {
        // Skipping here returns before either image exists, and GoogleTest then does not run the
        // test's body; that is why the tests can use games_ and backup_ without checking them.
        if (const std::string missing = fat_images::missing_tools(); !missing.empty()) GTEST_SKIP() << missing;
        tree_.dir("c");
        games_.emplace(Image::floppy(tree_.path("games.img")));
        backup_.emplace(Image::floppy(tree_.path("backup.img")));
        games_->mkdir("DOOM");
        games_->put("DOOM/DOOM.WAD", std::string(7000, 'w'));
        games_->put("Long Name File.txt", "notes");
        backup_->put("DOOM.WAD", std::string(7000, 'w'));
        backup_->put("NOTES.TXT", "notes");
        backup_->put("OTHER.TXT", "other");
        // realpath fails on a name that does not exist, so the paths are resolved only once the
        // images are there.
        games_path_ = real_path("games.img");
        backup_path_ = real_path("backup.img");
    }
    // Resolves symbolic links, so that a temporary directory reached through a link still compares
    // equal to the name in the host list. realpath allocates the result, which is freed here; on
    // failure the test is marked failed and "" returned.
    std::string real_path(const std::string& relative) {
        char* real = realpath(tree_.path(relative).c_str(), nullptr);
        EXPECT_NE(real, nullptr) << relative;
        std::string path = real != nullptr ? real : "";
        std::free(real);
        return path;
    }
    // Optional because an image needs a path in the tree, so it can only be made in SetUp.
    std::optional<Image> games_, backup_;
    std::string games_path_, backup_path_;  // as the host names them
};

TEST_F(ImageDrivesE2E, TheReadmesExampleListsTheCopiesAcrossTwoImages) {
    screen_ = start_koz(
        {"--drive", "D=" + tree_.path("games.img"), "--drive", "E=" + tree_.path("backup.img"), "/d=de", "/m=alias"},
        tree_.root());
    // The directory holding the images is the start drive, Z: of its own;
    // Ctrl-D shows the first image's own figures.
    ASSERT_TRUE(screen_->wait_for("Letter : Z")) << screen_->dump();
    press("C-d", [&] { return shows("Letter : D"); });
    EXPECT_TRUE(shows(" 1457664")) << screen_->dump();
    // Four files in groups: two notes and two WADs. OTHER.TXT would make it five if equal size
    // alone counted.
    press("F5", [&] { return field(5, 15, 6) == "4     "; });
    // By size: the notes, then the WADs; in a group in either order.
    std::set<std::string> notes, wads;
    // Sets make the order within a group irrelevant, yet a row shown twice still fails, as the set
    // would then hold one name instead of two.
    for (int row = 0; row < 2; ++row) notes.insert(trimmed(list_row(row).substr(0, 40)));
    for (int row = 2; row < 4; ++row) wads.insert(trimmed(list_row(row).substr(0, 40)));
    EXPECT_EQ(notes, (std::set<std::string>{"LONGNA~1.TXT  D:\\", "NOTES.TXT     E:\\"})) << screen_->dump();
    EXPECT_EQ(wads, (std::set<std::string>{"DOOM.WAD      D:\\DOOM\\", "DOOM.WAD      E:\\"})) << screen_->dump();
    press("F8", [&] { return status() == "File is write protected"; });
}

TEST_F(ImageDrivesE2E, AnUnattendedRunNamesEachImagesFilesByTheImage) {
    // Compared again at the end: neither run may change a byte of the games image.
    const std::string before = games_->bytes();
    ProcessOptions options;
    // Drive C: is this directory, given as ".", so the list file lands in c/ while the relative
    // "../dupes.jsonl" lands in the tree's root. /d=de leaves C: itself out of the search.
    options.cwd = tree_.path("c");
    const std::vector<std::string> drives = {KOZ_BINARY,
                                             "--drive",
                                             "C=.",
                                             "--drive",
                                             "D=" + tree_.path("games.img"),
                                             "--drive",
                                             "E=" + tree_.path("backup.img")};
    std::vector<std::string> argv = drives;
    for (const char* arg : {"--host-list", "../dupes.jsonl", "/d=de", "/m=alias", "/l=dupes.lst"}) argv.push_back(arg);
    const ProcessResult json = run_process(argv, options);
    ASSERT_EQ(json.exit_code, 0) << json.err;
    const std::string lines = read_host_file(tree_.path("dupes.jsonl"));
    // Each file of a group named by its image, never by a host path.
    std::set<std::pair<std::string, std::string>> named;
    size_t groups = 0;
    // Counts a group per line feed, so a last line without one would be missed and the count below
    // would fail.
    for (size_t at = 0, end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1, ++groups) {
        const std::optional<JsonValue> group = json_lite::parse(lines.substr(at, end - at));
        ASSERT_TRUE(group) << lines;
        for (const JsonValue& file : (*group)["files"].items) {
            EXPECT_FALSE(file.has("path")) << lines;
            named.insert({file["dos"].text, file["image"].text});
        }
    }
    EXPECT_EQ(groups, 2u) << lines;
    // The images were passed by their tree paths, but the list must give them as realpath does.
    EXPECT_EQ(named, (std::set<std::pair<std::string, std::string>>{{"D:\\LONGNA~1.TXT", games_path_},
                                                                    {"D:\\DOOM\\DOOM.WAD", games_path_},
                                                                    {"E:\\NOTES.TXT", backup_path_},
                                                                    {"E:\\DOOM.WAD", backup_path_}}));
    // The name fills all 12 columns and two blanks follow, so the directory starts at column 14;
    // the blank after "D:\" shows that nothing follows the root.
    EXPECT_NE(read_host_file(tree_.path("c/DUPES.LST")).find("LONGNA~1.TXT  D:\\ "), std::string::npos);

    std::filesystem::remove(tree_.path("c/DUPES.LST"));
    argv = drives;
    for (const std::string& arg : {std::string("--host-list0"), tree_.path("dupes.0"), std::string("/d=de"),
                                   std::string("/m=alias"), std::string("/l=dupes.lst")})
        argv.push_back(arg);
    const ProcessResult records = run_process(argv, options);
    ASSERT_EQ(records.exit_code, 0) << records.err;
    // Image files get no record, so the list is empty, yet the run still succeeds; the message
    // counts the four files left out.
    EXPECT_EQ(read_host_file(tree_.path("dupes.0")), "");
    EXPECT_NE(records.err.find("koz: 4 listed files lie in disk images and are not in the host list " +
                               tree_.path("dupes.0") + ": its records name host files only."),
              std::string::npos)
        << records.err;
    EXPECT_EQ(games_->bytes(), before);
}

// What a damaged image hides is told as on any drive: a directory whose
// chain loops is not searched, a file whose chain loops is not read, and
// the run ends with 5.
TEST_F(ImageDrivesE2E, ADamagedImagesDirectoryAndFileAreToldAndTheRunEndsWithFive) {
    // 1500 bytes need three clusters of 512 (two hold only 1024). The same file in both images
    // gives A.TXT a copy to be compared with.
    const std::string a_bytes = fat_images::varied_bytes(1500, 'a');
    games_->put("A.TXT", a_bytes);
    backup_->put("A.TXT", a_bytes);
    // The directory's first cluster now names itself as the next, so following the chain never
    // reaches an end.
    games_->set_fat_entry(12, games_->clusters("DOOM").at(0), games_->clusters("DOOM").at(0));
    // Read while the chain is still intact, since its first and last clusters are needed to close
    // the loop.
    const std::vector<uint32_t> a_chain = games_->clusters("A.TXT");
    ASSERT_EQ(a_chain.size(), 3u);
    // The third cluster leads back to the first. The three clusters still cover all 1500 bytes, so
    // the loop shows only in the link after the last one.
    games_->set_fat_entry(12, a_chain.back(), a_chain.front());
    ProcessOptions options;
    options.cwd = tree_.root();
    const ProcessResult result = run_process({KOZ_BINARY, "--drive", "D=" + tree_.path("games.img"), "--drive",
                                              "E=" + tree_.path("backup.img"), "/d=de", "/m=alias", "/l=l.lst"},
                                             options);
    EXPECT_EQ(result.exit_code, 5) << result.out << result.err;
    // Both streams are joined, so the test does not depend on which one carries a message; each
    // path must directly follow its own message.
    const std::string told = result.out + result.err;
    EXPECT_NE(told.find("Drive D: 1 unreadable directory was not searched.\n  D:\\DOOM\n"), std::string::npos) << told;
    EXPECT_NE(told.find("1 file could not be read and was left out.\n  D:\\A.TXT\n"), std::string::npos) << told;
}

TEST_F(ImageDrivesE2E, AFileThatHoldsNoFatVolumeIsRefusedAtStart) {
    // 600 bytes are enough to fill a 512-byte boot sector. Its bytes-per-sector field is the
    // little-endian word at offset 11, here two letters "n": 0x6E6E, the 28270 in the message.
    tree_.file("notes.txt", std::string(600, 'n'));
    const ProcessResult result = run_process({KOZ_BINARY, "--drive", "D=" + tree_.path("notes.txt"), "/l=x.lst"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.err.find("koz: --drive D=" + tree_.path("notes.txt") +
                              ": not a FAT disk image: bytes per sector is 28270, not a power of two from 512 to 4096"),
              std::string::npos)
        << result.err;
}

}  // namespace
