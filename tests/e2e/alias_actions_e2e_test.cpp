// ALIAS mode and the file actions in a real terminal, on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>
#include <cstdio>
#include <set>
#include <string>
#include <thread>

#include "support/holds.h"
#include "support/host_file.h"
#include "support/koz_screen.h"

namespace {

// Copies under other names, and files of one size with other contents.
class AliasActions : public KozScreenTest {
protected:
    void SetUp() override {
        tree_.dir("c");
        tree_.dir("c/backup");
        tree_.file("c/report.txt", "quarterly figures\n");
        tree_.file("c/backup/copy.txt", "quarterly figures\n");
        tree_.file("c/notes.txt", "private notes....\n");  // same size, other bytes
        tree_.file("c/photo.raw", std::string(5000, 'p'));
        tree_.file("c/backup/photo1.raw", std::string(5000, 'p'));
        screen_ = start_koz({"--drive", "C=" + tree_.path("c")}, tree_.path("c"));
        ASSERT_TRUE(screen_->wait_for("Select mode and drives to begin")) << screen_->dump();
        press("F4", [&] { return field(6, 39, 5) == "ALIAS"; });
        press("F5", [&] { return field(5, 15, 6) == "4     "; });
    }
    bool on_disk(const std::string& relative) { return access(tree_.path(relative).c_str(), F_OK) == 0; }
};

TEST_F(AliasActions, CopiesUnderOtherNamesAreGroupedBySize) {
    // Groups in order of increasing size: the two texts, then the two photos.
    EXPECT_NE(list_row(0).find(".TXT"), std::string::npos) << screen_->dump();
    EXPECT_NE(list_row(1).find(".TXT"), std::string::npos);
    EXPECT_NE(list_row(2).find(".RAW"), std::string::npos);
    EXPECT_NE(list_row(3).find(".RAW"), std::string::npos);
    for (int row = 0; row < 4; ++row) EXPECT_EQ(list_row(row).find("NOTES"), std::string::npos);
    EXPECT_EQ(field(6, 15, 11), "10036      ");
}

TEST_F(AliasActions, MarkAndCompare) {
    // The mark shows as the bar's other colour.
    std::string unmarked = row_look(*screen_, 10);
    press("F6", [&] { return row_look(*screen_, 10) != unmarked; });
    press("Down", [&] { return screen_->cells()[11][1].bg == 4; });
    press("F7", [&] { return status() == "File contents are identical"; });
    press("Down", [&] { return screen_->cells()[12][1].bg == 4; });
    press("F7", [&] { return status() == "Files of different sizes cannot be the same"; });
    press("Up", [&] { return screen_->cells()[11][1].bg == 4; });
    press("Up", [&] { return screen_->cells()[10][1].bg == 0x04 || screen_->cells()[10][1].bg == 1; });
    press("F7", [&] { return status() == "Why compare a file to itself?"; });
}

TEST_F(AliasActions, TaggedFilesAreDeletedAfterYes) {
    press("Down", [&] { return screen_->cells()[11][1].bg == 4; });
    press("t", [&] { return screen_->line(11).find("►") != std::string::npos; });
    press("Down", [&] { return screen_->cells()[12][1].bg == 4; });
    press("t", [&] { return screen_->line(12).find("►") != std::string::npos; });
    press("F8", [&] { return status() == "Delete all tagged files ?"; });
    press("y", [&] { return field(5, 15, 6) == "0     "; });
    // One of each pair went; the other copies stay, and leave the list.
    int texts = on_disk("c/report.txt") + on_disk("c/backup/copy.txt");
    int photos = on_disk("c/photo.raw") + on_disk("c/backup/photo1.raw");
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(photos, 1);
    EXPECT_TRUE(on_disk("c/notes.txt"));
    EXPECT_EQ(list_row(0), std::string(78, ' ')) << screen_->dump();
}

TEST_F(AliasActions, AWriteProtectedFileIsNotDeleted) {
    // The file under the bar, whichever it is, made read-only.
    std::string name = list_row(0).substr(1, 12);
    std::string path = cells_text(screen_->line(10), 16, 35);
    std::string host = (path.find("BACKUP") != std::string::npos ? "c/backup/" : "c/");
    for (const char* candidate : {"report.txt", "copy.txt"}) {
        std::string upper = candidate;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (name.rfind(upper, 0) == 0) host += candidate;
    }
    ASSERT_EQ(chmod(tree_.path(host).c_str(), 0444), 0) << host;
    press("F8", [&] { return status() == "File is write protected"; });
    EXPECT_TRUE(on_disk(host));
    EXPECT_EQ(field(5, 15, 6), "4     ");
}

// The file under the bar exchanged with another between the deletion's
// checks and the removal: neither goes.
TEST(DeletionRace, AFileRenamedInBetweenIsNeverTheOneDeleted) {
    FixtureTree tree;
    tree.dir("c");
    tree.dir("c/backup");
    tree.file("c/report.txt", "quarterly figures\n");
    tree.file("c/backup/copy.txt", "quarterly figures\n");
    tree.file("c/notes.txt", "private notes\n");
    ProgramHolds holds({{"remove", "\\REPORT.TXT"}, {"remove", "\\COPY.TXT"}});
    auto screen = start_koz({"--drive", "C=" + tree.path("c")}, tree.path("c"), holds.env());
    ASSERT_TRUE(screen->wait_for("Select mode and drives to begin")) << screen->dump();
    ASSERT_TRUE(screen->press("F4", [&] { return cells_text(screen->line(6), 39, 5) == "ALIAS"; }));
    ASSERT_TRUE(screen->press("F5", [&] { return cells_text(screen->line(5), 15, 6) == "2     "; })) << screen->dump();
    ASSERT_TRUE(screen->press("F8", [&] { return screen->line(8).find("Delete this file ?") != std::string::npos; }));
    ASSERT_TRUE(screen->press("y", [&] { return holds.held(0) || holds.held(1); }))
        << screen->dump() << holds.describe();
    const std::string victim = tree.path(holds.held(0) ? "c/report.txt" : "c/backup/copy.txt");
    ASSERT_EQ(renameat2(AT_FDCWD, victim.c_str(), AT_FDCWD, tree.path("c/notes.txt").c_str(), RENAME_EXCHANGE), 0);
    holds.release(holds.held(0) ? 0 : 1);
    EXPECT_TRUE(screen->wait_until([&] {
        return screen->line(8).find("File delete request failed") != std::string::npos;
    })) << screen->dump();
    EXPECT_EQ(read_host_file(victim), "private notes\n") << "the file put in its place stays";
    EXPECT_EQ(read_host_file(tree.path("c/notes.txt")), "quarterly figures\n") << "and the listed one too";
}

// Esc in the middle of a 20 GB comparison keeps the groups found before
// it: the small copies read first stay listed, the large pair is none.
TEST(AliasEsc, EscDuringALongComparisonKeepsWhatWasFound) {
    FixtureTree tree;
    tree.file("A.TXT", "a\n");
    tree.file("B.TXT", "a\n");
    for (const char* name : {"S1.BIN", "S2.BIN"}) {
        tree.file(name, "");
        ASSERT_EQ(truncate(tree.path(name).c_str(), off_t{20} << 30), 0);
    }
    ProgramHolds holds({{"helper-read", std::to_string(1 << 30)}});
    auto screen = start_koz({"--drive", "C=" + tree.root()}, tree.root(), holds.env());
    ASSERT_TRUE(screen->wait_for("Select mode and drives to begin")) << screen->dump();
    ASSERT_TRUE(screen->press("F4", [&] { return cells_text(screen->line(6), 39, 5) == "ALIAS"; }));
    ASSERT_TRUE(screen->press("F5", [&] { return holds.held(0); })) << screen->dump() << holds.describe();
    screen->keys({"Escape"});
    // The main thread goes on drawing the progress, and so takes the key.
    ASSERT_TRUE(screen->wait_input_taken()) << screen->dump();
    holds.release(0);
    ASSERT_TRUE(screen->wait_until([&] { return cells_text(screen->line(5), 15, 6) == "2     "; })) << screen->dump();
    std::set<std::string> listed = {cells_text(screen->line(10), 2, 5), cells_text(screen->line(11), 2, 5)};
    EXPECT_EQ(listed, (std::set<std::string>{"A.TXT", "B.TXT"})) << screen->dump();
    EXPECT_EQ(screen->dump().find(".BIN"), std::string::npos) << "the pair left unread is no group";
}

// Files of one size and the same first bytes, which take a while to read
// (sparse, so nothing is written): the bar moves while they are read, not
// only once the grouping starts.  Watched frame by frame, since reading
// them side by side may take well under a second.
// The bar follows the bytes read: held in the middle of the reading (on a
// helper thread, while the main thread goes on showing the progress), it
// shows part of the work done.
TEST(AliasProgress, TheBarMovesWhileTheFilesAreRead) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: no helper thread reads";
    FixtureTree tree;
    for (int i = 1; i <= 8; ++i) {
        const std::string name = tree.path("f" + std::to_string(i) + ".dat");
        tree.file("f" + std::to_string(i) + ".dat", "");
        ASSERT_EQ(truncate(name.c_str(), off_t{400} << 20), 0);
        FILE* file = std::fopen(name.c_str(), "r+b");  // the last byte tells them apart
        ASSERT_NE(file, nullptr);
        std::fseek(file, -1, SEEK_END);
        std::fputc(i, file);
        std::fclose(file);
    }
    ProgramHolds holds({{"helper-read", std::to_string(200 << 20)}});
    auto screen = start_koz({"--drive", "C=" + tree.root()}, tree.root(), holds.env());
    ASSERT_TRUE(screen->wait_for("Select mode and drives to begin")) << screen->dump();
    ASSERT_TRUE(screen->press("F4", [&] { return cells_text(screen->line(6), 39, 5) == "ALIAS"; }));
    ASSERT_TRUE(screen->press("F5", [&] { return holds.held(0); })) << screen->dump() << holds.describe();
    // The bar's tip follows the cells it has filled: "─┤", where a bar at
    // its start is the tip alone.
    EXPECT_TRUE(screen->wait_until([&] {
        const std::string shown = screen->dump();
        return shown.find("Identifying duplicates by file contents") != std::string::npos &&
               shown.find("─┤") != std::string::npos;
    })) << "the bar stayed at its tip while the files were read:\n"
        << screen->dump();
    holds.release(0);
    EXPECT_TRUE(screen->wait_until(
        [&] {
            return screen->dump().find("Identifying duplicates") == std::string::npos && screen->wait_reading_keys();
        },
        std::chrono::seconds(60)))
        << "the reading went on to its end\n"
        << screen->dump();
    EXPECT_EQ(cells_text(screen->line(5), 15, 6), "0     ") << "no two alike";
}

}  // namespace
