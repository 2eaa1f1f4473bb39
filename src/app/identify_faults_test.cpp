// A directory removed or replaced while ALIAS mode compares contents: the
// identification goes on, and whatever it lists as one group holds the
// same bytes on disk; a file it could not read is never called a copy.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "scan/file_table.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "ui/keyboard.h"

namespace identify_faults {
namespace {

namespace fs = std::filesystem;

enum class Change { remove, file_in_its_place, other_contents, same_contents, link_to_itself_moved };

struct Case {
    const char* what;
    int at_poll;  // the identification's n-th keyboard poll; the first comes before any comparison
    Change change;
    bool gone_absent;  // no file of GONE may be listed
    bool gone_apart;   // no file of GONE may share a group with one of KEEP
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.what; }

const Case cases[] = {
    {"removed before the first comparison", 1, Change::remove, true, true},
    {"removed after some comparisons", 3, Change::remove, false, false},
    {"replaced by a file", 1, Change::file_in_its_place, true, true},
    {"replaced by files of the same names and sizes, other bytes", 1, Change::other_contents, false, true},
    {"replaced by files of the same names and bytes", 1, Change::same_contents, false, false},
    // The very files, reached through a link where the walk found a directory.
    {"renamed, and a link to it put in its place", 1, Change::link_to_itself_moved, true, true},
};

// Several runs of equal sizes, each with copies in KEEP and in GONE.
constexpr int RUNS = 6;
std::string contents(int run, char fill) { return std::string(static_cast<size_t>(1000 + run * 100), fill); }

class IdentifyFaults : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        root_ = make_scratch_dir("koz-identify");
        fs::create_directories(root_ / "KEEP");
        fill_gone('x');
        for (int run = 0; run < RUNS; ++run) {
            write("KEEP/K" + std::to_string(run) + "A.DAT", contents(run, 'x'));
            write("KEEP/K" + std::to_string(run) + "B.DAT", contents(run, 'x'));
        }
        config_.drives = {{'C', root_.string()}};
        config_.cwd = root_.string();
    }
    void TearDown() override { fs::remove_all(root_); }

    void write(const std::string& relative, const std::string& bytes) {
        std::ofstream(root_ / relative, std::ios::binary) << bytes;
    }
    void fill_gone(char fill) {
        fs::create_directories(root_ / "GONE");
        for (int run = 0; run < RUNS; ++run) {
            write("GONE/G" + std::to_string(run) + "A.DAT", contents(run, fill));
            write("GONE/G" + std::to_string(run) + "B.DAT", contents(run, fill));
        }
    }
    void apply(Change change) {
        if (change == Change::link_to_itself_moved) {
            fs::rename(root_ / "GONE", root_ / "MOVED");
            fs::create_directory_symlink("MOVED", root_ / "GONE");
            return;
        }
        fs::remove_all(root_ / "GONE");
        if (change == Change::file_in_its_place) write("GONE", "a file now");
        if (change == Change::other_contents) fill_gone('y');
        if (change == Change::same_contents) fill_gone('x');
    }
    std::string host_contents(int32_t k) const {
        char path[81];
        dir_path(path, listed_file(k)->dir);
        std::string relative = std::string(path + 3) + listed_file(k)->name;  // after "C:\"
        for (char& c : relative) c = c == '\\' ? '/' : c;
        std::ifstream in(root_ / relative, std::ios::binary);
        if (!in) return "(missing)";
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool in_gone(int32_t k) const {
        char path[81];
        dir_path(path, listed_file(k)->dir);
        return std::string(path) == "C:\\GONE\\";
    }

    fs::path root_;
    HeadlessConfig config_;
};

TEST_P(IdentifyFaults, GroupsHoldTheSameBytesOnDisk) {
    const Case& c = GetParam();
    int polls = 0;
    std::vector<std::vector<std::string>> screens;
    const int code = run_program(config_, {"/m=alias"}, [&] {
        headless_instant_delays(true);
        feed_keys_when_read({READ_KEY_F5}, &screens, [&] {
            if (status_text() != "Identifying duplicates by file contents") return;
            if (++polls == c.at_poll) apply(c.change);
        });
    });
    EXPECT_EQ(code, 0);
    ASSERT_GE(polls, c.at_poll) << "the change was made while identifying";
    ASSERT_EQ(screens.size(), 2u) << "the key loop read F5, then Esc after identifying";

    // Every group's files that are still there hold the same bytes.
    int keep_listed = 0;
    for (int32_t k = 0; k < dup_count; ++k) {
        const std::string bytes = host_contents(k);
        for (int32_t other = 0; other < dup_count; ++other) {
            if (listed_file(other)->group != listed_file(k)->group) continue;
            const std::string other_bytes = host_contents(other);
            if (bytes != "(missing)" && other_bytes != "(missing)") {
                EXPECT_EQ(other_bytes, bytes) << listed_file(k)->name << " and " << listed_file(other)->name;
            }
            if (c.gone_apart) {
                EXPECT_EQ(in_gone(other), in_gone(k)) << "GONE and KEEP in one group";
            }
        }
        if (c.gone_absent) {
            EXPECT_FALSE(in_gone(k)) << listed_file(k)->name;
        }
        if (!in_gone(k)) ++keep_listed;
    }
    EXPECT_EQ(keep_listed, 2 * RUNS) << "KEEP's pairs are listed whatever happened to GONE";
}

INSTANTIATE_TEST_SUITE_P(Changes, IdentifyFaults, ::testing::ValuesIn(cases));

}  // namespace
}  // namespace identify_faults
