// ALIAS runs short of file descriptors, and with files that may not be
// read.  A file is never taken for a different one because it could not be
// opened: the reading waits for descriptors, reads fewer files side by side,
// reads a pair in turns, and only a file that cannot be read even so is
// left out, counted and told (exit 5 in an unattended run).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_file.h"
#include "support/koz_screen.h"
#include "support/process.h"
#include "support/tmux_screen.h"

namespace few_descriptors {
namespace {

constexpr int kNobody = 65534;

// The files of each group of a list, by group: "name directory".
std::map<std::string, std::set<std::string>> listed_groups(const std::string& list) {
    std::map<std::string, std::set<std::string>> groups;
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        if (words.size() != 6 || words[1].find(':') == std::string::npos) continue;  // entry lines only
        groups[words.back()].insert(words[0]);
    }
    return groups;
}

std::set<std::string> names(const std::string& stem, int count, const std::string& ext) {
    std::set<std::string> all;
    for (int i = 0; i < count; ++i) all.insert(stem + std::to_string(i) + ext);
    return all;
}

// Each way of reading the grouping has: a run of four of one size read
// side by side (three alike, one not), a pair compared on its own, and a
// run of forty larger than their first bytes, read for digests and then
// compared (all alike).
class ReadingWays {
public:
    ReadingWays() {
        tree_.dir("c");
        tree_.dir("out");
        for (const char* name : {"A1.TXT", "A2.TXT", "A3.TXT"}) tree_.file(std::string("c/") + name, "alike\n");
        tree_.file("c/A4.TXT", "other\n");
        tree_.file("c/P1.DAT", "a pair of them\n");
        tree_.file("c/P2.DAT", "a pair of them\n");
        for (int i = 0; i < 40; ++i) tree_.file("c/R" + std::to_string(i) + ".BIN", std::string(5000, 'r'));
    }
    const FixtureTree& tree() const { return tree_; }
    std::vector<std::string> command() const {
        return {KOZ_BINARY, "--drive",   "C=" + tree_.path("c"), "--drive", "Z=" + tree_.path("out"),
                "/m=alias", "/l=Z:N.LST"};
    }
    // Every file of a group in it, and no other file.
    static void expect_groups(const std::string& list, const std::vector<std::set<std::string>>& expected) {
        const auto groups = listed_groups(list);
        std::set<std::set<std::string>> found;
        for (const auto& [group, files] : groups) found.insert(files);
        EXPECT_EQ(found, std::set<std::set<std::string>>(expected.begin(), expected.end())) << list;
    }

private:
    FixtureTree tree_;
};

TEST(FewDescriptors, IdenticalFilesAreFoundIdenticalWhateverTheLimit) {
    // Their checks make descriptors of their own (a pipe to test memory
    // with), and take a failure to make them for a fault of the program.
    if (KOZ_SANITIZED) GTEST_SKIP() << "the sanitizers need descriptors of their own";
    const ReadingWays ways;
    const std::string list_file = ways.tree().path("out/N.LST");
    // At 6 the drives' roots leave one descriptor: a pair is read in turns.
    for (const uint64_t limit : {6, 7, 8, 9, 12}) {
        SCOPED_TRACE("ulimit -n " + std::to_string(limit));
        std::filesystem::remove(list_file);
        ProcessOptions options;
        options.open_files = limit;
        const ProcessResult result = run_process(ways.command(), options);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        EXPECT_EQ(result.err.find("could not be read"), std::string::npos) << result.err;
        ReadingWays::expect_groups(read_host_file(list_file),
                                   {{"A1.TXT", "A2.TXT", "A3.TXT"}, {"P1.DAT", "P2.DAT"}, names("R", 40, ".BIN")});
    }
}

// A copy at every level of a tree twelve deep: a path's directories are
// not all held open while it is resolved, nor read ahead, once the
// descriptors ran short.
TEST(FewDescriptors, CopiesDeepInATreeAreFoundWhateverTheLimit) {
    if (KOZ_SANITIZED) GTEST_SKIP() << "the sanitizers need descriptors of their own";
    FixtureTree tree;
    tree.dir("out");
    std::string dir = "c";
    std::set<std::string> copies;
    for (int level = 0; level <= 12; ++level) {
        tree.dir(dir);
        tree.file(dir + "/COPY" + std::to_string(level) + ".TXT", "the same at every level\n");
        tree.file(dir + "/OWN.TXT", "level " + std::to_string(level) + "\n");
        copies.insert("COPY" + std::to_string(level) + ".TXT");
        dir += "/D" + std::to_string(level + 1);
    }
    const std::string list_file = tree.path("out/N.LST");
    for (const uint64_t limit : {7, 8, 9, 12}) {
        SCOPED_TRACE("ulimit -n " + std::to_string(limit));
        std::filesystem::remove(list_file);
        ProcessOptions options;
        options.open_files = limit;
        const ProcessResult result = run_process({KOZ_BINARY, "--drive", "C=" + tree.path("c"), "--drive",
                                                  "Z=" + tree.path("out"), "/m=alias", "/l=Z:N.LST"},
                                                 options);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        ReadingWays::expect_groups(read_host_file(list_file), {copies});
    }
}

// The files nobody but their owner may read, for a run as another user.
class UnreadableFiles : public ::testing::Test {
protected:
    void SetUp() override {
        const FixtureTree& tree = ways_.tree();
        for (const char* name : {"c/A3.TXT", "c/P2.DAT", "c/R7.BIN"}) chmod(tree.path(name).c_str(), 0);
        chmod(tree.root().c_str(), 0755);
        chmod(tree.path("out").c_str(), 0777);
    }
    ReadingWays ways_;
};

TEST_F(UnreadableFiles, AreLeftOutCountedAndNamedUnattended) {
    ProcessOptions options;
    options.user = kNobody;
    options.env_add = {"XDG_STATE_HOME=" + ways_.tree().path("out")};
    const ProcessResult result = run_process(ways_.command(), options);
    EXPECT_EQ(result.exit_code, 5) << result.err;
    EXPECT_NE(result.err.find("3 files could not be read and were left out."), std::string::npos) << result.err;
    for (const char* name : {"c/A3.TXT", "c/P2.DAT", "c/R7.BIN"})
        EXPECT_NE(result.err.find("  " + ways_.tree().path(name) + "\n"), std::string::npos) << name << result.err;
    std::set<std::string> others = names("R", 40, ".BIN");
    others.erase("R7.BIN");
    ReadingWays::expect_groups(read_host_file(ways_.tree().path("out/N.LST")), {{"A1.TXT", "A2.TXT"}, others});
}

TEST_F(UnreadableFiles, AreToldInABoxAfterTheIdentification) {
    TmuxScreen::Options options;
    options.cwd = ways_.tree().path("out");
    options.env = {"XDG_STATE_HOME=" + ways_.tree().path("out")};
    TmuxScreen screen({"setpriv", "--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody),
                       "--clear-groups", KOZ_BINARY, "--drive", "C=" + ways_.tree().path("c")},
                      options);
    ASSERT_TRUE(screen.wait_for("Select mode and drives to begin")) << screen.dump();
    ASSERT_TRUE(screen.press("F4", [&] { return cells_text(screen.line(6), 39, 5) == "ALIAS"; })) << screen.dump();
    const std::string told = "3 files could not be read and were left out.";
    ASSERT_TRUE(screen.press("F5", [&] { return screen.dump().find(told) != std::string::npos; })) << screen.dump();
    // A key, and then the list of the files that could be read.
    ASSERT_TRUE(screen.press("Escape", [&] {
        return screen.dump().find(told) == std::string::npos && cells_text(screen.line(5), 15, 6) == "41    ";
    })) << screen.dump();
}

}  // namespace
}  // namespace few_descriptors
