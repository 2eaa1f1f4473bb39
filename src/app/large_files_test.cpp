// Files of more than 4 GiB (sparse, so they cost no disk): their true sizes
// in the list, in the byte figures and in the list file, and no confusion
// with files whose sizes agree in the low 32 bits, in either mode.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_file.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/screen_text.h"
#include "ui/keyboard.h"

namespace {

namespace fs = std::filesystem;

constexpr int64_t GiB = int64_t{1} << 30;

// A file of that size whose first bytes are head and the rest a hole.
// false when the filesystem gave it real blocks (no sparse files there).
bool make_sparse(const fs::path& path, int64_t size, const std::string& head) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool made =
        ftruncate(fd, size) == 0 && pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size());
    struct stat st {};
    made = made && fstat(fd, &st) == 0 && st.st_blocks * 512 < (int64_t{1} << 20);
    close(fd);
    return made;
}

// The lines of a screen (or of a text) that hold every one of the parts.
std::vector<std::string> lines_with(const std::vector<std::string>& lines, std::initializer_list<std::string> parts) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        bool all = true;
        for (const std::string& part : parts) all = all && line.find(part) != std::string::npos;
        if (all) found.push_back(line);
    }
    return found;
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string status_line(const std::vector<std::string>& screen) { return trimmed(screen[8]); }

class LargeFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = make_scratch_dir("koz-large");
        for (const char* dir : {"A", "B", "C"}) fs::create_directory(root_ / dir);
        config_.drives = {{'C', root_.string()}};
        config_.cwd = root_.string();
    }
    void TearDown() override { fs::remove_all(root_); }

    void sparse(const std::string& relative, int64_t size, const std::string& head) {
        if (!make_sparse(root_ / relative, size, head)) GTEST_SKIP() << "no sparse files under /tmp";
    }
    void small(const std::string& relative, const std::string& bytes) {
        std::ofstream(root_ / relative, std::ios::binary) << bytes;
    }

    // The program with these options and keys; the screen each time the
    // program asks for a key is kept in screens_.
    int run(std::vector<std::string> options, std::vector<uint16_t> keys) {
        return run_program(config_, std::move(options), [&] {
            headless_instant_delays(true);
            feed_keys_when_read(keys, &screens_);
        });
    }

    fs::path root_;
    HeadlessConfig config_;
    std::vector<std::vector<std::string>> screens_;
};

// 5 and 6 GiB files of one name, and a file of 4 GiB + 10 bytes beside one
// of 10 bytes: a size cut to 32 bits would make those two the same size.
TEST_F(LargeFiles, NameModeShowsTrueSizesAndComparesThem) {
    sparse("A/BIG.DAT", 5 * GiB, "a");
    sparse("B/BIG.DAT", 5 * GiB, "b");
    sparse("C/BIG.DAT", 6 * GiB, "c");
    sparse("A/WRAP.DAT", 4 * GiB + 10, "0123456789");
    if (IsSkipped()) return;
    small("B/WRAP.DAT", "0123456789");

    // The list: BIG.DAT in C, B, A, then WRAP.DAT in B, A.  Compared: B with
    // A, then C, then the two WRAP.DAT.
    const int code = run({}, {READ_KEY_F5, READ_KEY_DOWN, READ_KEY_F6, READ_KEY_DOWN, READ_KEY_F7, READ_KEY_UP,
                              READ_KEY_UP, READ_KEY_F7, READ_KEY_DOWN, READ_KEY_DOWN, READ_KEY_DOWN, READ_KEY_F6,
                              READ_KEY_DOWN, READ_KEY_F7, READ_KEY_F9, READ_KEY_ENTER});
    EXPECT_EQ(code, 0);
    ASSERT_EQ(screens_.size(), 17u);

    const std::vector<std::string>& listed = screens_[1];
    const struct {
        const char* name;
        const char* dir;
        const char* size;
    } rows[] = {
        {"BIG.DAT", "C:\\A\\", "5368709120"},  {"BIG.DAT", "C:\\B\\", "5368709120"},
        {"BIG.DAT", "C:\\C\\", "6442450944"},  {"WRAP.DAT", "C:\\A\\", "4294967306"},
        {"WRAP.DAT", "C:\\B\\", "        10"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(lines_with(listed, {row.name, row.dir, row.size}).size(), 1u) << row.name << " " << row.dir;
    }
    // 5 + 5 + 6 + 4 GiB and 20 bytes: ten cells do not hold it, so in KiB.
    EXPECT_EQ(lines_with(listed, {"Dup Bytes : 20971520K  \xB3"}).size(), 1u);
    EXPECT_EQ(lines_with(listed, {"Dup's  :  20971520K"}).size(), 1u);

    EXPECT_EQ(status_line(screens_[5]), "Files are different") << "5 GiB against 5 GiB, different at once";
    EXPECT_EQ(status_line(screens_[8]), "Files of different sizes cannot be the same") << "5 GiB against 6 GiB";
    EXPECT_EQ(status_line(screens_[14]), "Files of different sizes cannot be the same")
        << "4 GiB + 10 against 10 bytes";

    const std::vector<std::string> list = split_lines(read_host_file(root_ / "KOZLIST.LOG"));
    for (const auto& row : rows) {
        // The size column: "% 10ld", a blank before ten digits.
        const std::string size = std::string(" ") + row.size + "   ";
        EXPECT_EQ(lines_with(list, {row.name, row.dir, size}).size(), 1u) << row.name << " " << row.dir;
    }
}

// Equal sizes beyond 4 GiB with different first bytes, and sizes equal in
// their low 32 bits: none of them is a duplicate; the one real pair is.
TEST_F(LargeFiles, AliasModeGroupsByTheWholeSize) {
    sparse("A/X1.DAT", 5 * GiB, "a");
    sparse("B/X2.DAT", 5 * GiB, "b");
    sparse("A/W1.DAT", 4 * GiB + 10, "0123456789");
    if (IsSkipped()) return;
    small("B/W2.DAT", "0123456789");
    small("A/S1.TXT", "same");
    small("B/S2.TXT", "same");

    EXPECT_EQ(run({"/m=alias"}, {READ_KEY_F5, READ_KEY_F9, READ_KEY_ENTER, READ_KEY_ESC}), 0);
    ASSERT_EQ(screens_.size(), 4u);
    const std::vector<std::string>& listed = screens_[1];
    EXPECT_EQ(lines_with(listed, {"S1.TXT", "C:\\A\\", "         4"}).size(), 1u);
    EXPECT_EQ(lines_with(listed, {"S2.TXT", "C:\\B\\", "         4"}).size(), 1u);
    for (const char* name : {"X1.DAT", "X2.DAT", "W1.DAT", "W2.DAT"}) {
        EXPECT_TRUE(lines_with(listed, {name}).empty()) << name;
    }
    EXPECT_EQ(lines_with(listed, {"Dup Files : 2 "}).size(), 1u);
    EXPECT_EQ(lines_with(listed, {"Dup Bytes : 8 "}).size(), 1u);

    const std::vector<std::string> list = split_lines(read_host_file(root_ / "KOZLIST.LOG"));
    EXPECT_EQ(lines_with(list, {".TXT", " 4   "}).size(), 2u);
    EXPECT_TRUE(lines_with(list, {".DAT"}).empty());
}

}  // namespace
