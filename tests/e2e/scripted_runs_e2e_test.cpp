// Runs a script starts, with no terminal: the second night, over the list
// the first one left.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/host_file.h"
#include "support/koz_screen.h"
#include "support/process.h"

namespace {

// Drive C: holds one pair of copies and is the shell's directory.
class ScriptedRuns : public ::testing::Test {
protected:
    void SetUp() override {
        tree_.dir("c");
        tree_.dir("c/sub");
        tree_.file("c/one.txt", "same bytes");
        tree_.file("c/sub/two.txt", "same bytes");
    }
    ProcessResult koz(const std::vector<std::string>& args, ProcessOptions options = {}) {
        options.cwd = tree_.path("c");
        std::vector<std::string> argv = {KOZ_BINARY, "--drive", "C=" + tree_.path("c")};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_process(argv, options);
    }
    std::string list_path() const { return tree_.path("c/DUPES.LST"); }
    FixtureTree tree_;
};

TEST_F(ScriptedRuns, ASecondRunTakesItsAnswerFromTheCommandOrEndsWithFour) {
    const std::string old_list = "the first night's list\r\n";
    const std::string question = "DUPES.LST already exists.\nEnter 'A' or 'W' to append to or write over the file. ";
    enum class Found { file, read_only, directory };
    enum class Left { as_it_was, appended, written_over };
    const struct {
        const char* what;
        std::vector<std::string> args;
        Found found;
        int exit_code;
        std::string out;       // all of standard output
        const char* err_line;  // in standard error
        Left left;
    } cases[] = {
        {"no answer and no keyboard", {}, Found::file, 4, question + "\n",
         "koz: there is no keyboard to answer from: give the answer with --list-exists=append or "
         "--list-exists=write.\n",
         Left::as_it_was},
        {"append", {"--list-exists=append"}, Found::file, 0, "", "KOZ v2.61", Left::appended},
        {"write over", {"--list-exists", "write"}, Found::file, 0, "", "KOZ v2.61", Left::written_over},
        {"neither", {"--list-exists=yes"}, Found::file, 1, "",
         "koz: --list-exists needs append or write: --list-exists=append\n", Left::as_it_was},
        {"a read-only list", {"--list-exists=write"}, Found::read_only, 1, "DUPES.LST is a Read-only File.", "",
         Left::as_it_was},
        {"a directory", {"--list-exists=append"}, Found::directory, 1, "DUPES.LST is a Directory.", "",
         Left::as_it_was},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.found == Found::directory) {
            tree_.dir("c/DUPES.LST");
        } else {
            tree_.file("c/DUPES.LST", old_list);
            if (c.found == Found::read_only) chmod(list_path().c_str(), 0444);
        }
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"/m=alias", "/l=dupes.lst"});
        const ProcessResult result = koz(args);

        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        EXPECT_EQ(result.out, c.out);
        EXPECT_NE(result.err.find(c.err_line), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("Usage:"), std::string::npos) << "the command line was right: " << result.err;
        const std::string list = read_host_file(list_path());
        switch (c.left) {
        case Left::as_it_was:
            if (c.found != Found::directory) {
                EXPECT_EQ(list, old_list);
            }
            break;
        case Left::appended:
            EXPECT_EQ(list.rfind(old_list + "\x0C", 0), 0u) << list;
            EXPECT_NE(list.find("Duplicate file list DUPES.LST created on "), std::string::npos) << list;
            break;
        case Left::written_over:
            EXPECT_EQ(list.find(old_list), std::string::npos) << list;
            EXPECT_NE(list.find("Duplicate file list DUPES.LST created on "), std::string::npos) << list;
            EXPECT_EQ(list.find('\x0C'), std::string::npos);
            break;
        }
        std::filesystem::remove_all(list_path());
    }
}

}  // namespace
