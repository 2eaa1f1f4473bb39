// Runs a script starts, with no terminal: the second night, over the list
// the first one left; the host list on standard output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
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
    // The two files have the same ten bytes but different names, so it takes /m=alias, which
    // compares contents, to make them a pair.
    void SetUp() override {
        tree_.dir("c");
        tree_.dir("c/sub");
        tree_.file("c/one.txt", "same bytes");
        tree_.file("c/sub/two.txt", "same bytes");
    }
    // The options come by value, so whatever cwd the caller set is replaced here by the drive's
    // directory. The case's own arguments follow --drive, and nothing in them has to name the host
    // path.
    ProcessResult koz(const std::vector<std::string>& args, ProcessOptions options = {}) {
        options.cwd = tree_.path("c");
        std::vector<std::string> argv = {KOZ_BINARY, "--drive", "C=" + tree_.path("c")};
        argv.insert(argv.end(), args.begin(), args.end());
        return run_process(argv, options);
    }
    // The runs are given "dupes.lst", but a file the program creates has its DOS name in capitals
    // on the host.
    std::string list_path() const { return tree_.path("c/DUPES.LST"); }
    FixtureTree tree_;
};

TEST_F(ScriptedRuns, ASecondRunTakesItsAnswerFromTheCommandOrEndsWithFour) {
    // With its CR LF this is 24 bytes, so in the append case the form feed must stand at offset
    // 24.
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
        // Looked for as a part of standard error, while `out` must match standard output whole.
        const char* err_line;  // in standard error
        Left left;
        // clang-format off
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
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Whatever stands at the list's path is put there afresh for the case, since the runs
        // differ in what they find and some change it.
        if (c.found == Found::directory) {
            tree_.dir("c/DUPES.LST");
        } else {
            tree_.file("c/DUPES.LST", old_list);
            // The mode is changed after the contents are written, because the file could otherwise
            // not be filled by an ordinary user.
            if (c.found == Found::read_only) chmod(list_path().c_str(), 0444);
        }
        std::vector<std::string> args = c.args;
        // These two go after the case's arguments, so "--list-exists write", given as two words,
        // keeps its value next to it.
        args.insert(args.end(), {"/m=alias", "/l=dupes.lst"});
        const ProcessResult result = koz(args);

        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        // An exact match: the append and write-over runs must leave standard output empty, which
        // shows that the question was not put when the command line held the answer.
        EXPECT_EQ(result.out, c.out);
        EXPECT_NE(result.err.find(c.err_line), std::string::npos) << result.err;
        // An exit code of 1 is also what a bad option gives together with the usage, so this tells
        // a refused list or answer from a command line that was not understood.
        EXPECT_EQ(result.err.find("Usage:"), std::string::npos) << "the command line was right: " << result.err;
        const std::string list = read_host_file(list_path());
        switch (c.left) {
        case Left::as_it_was:
            // A directory has no contents to compare; for that case the exit code and the message
            // are the whole check.
            if (c.found != Found::directory) {
                EXPECT_EQ(list, old_list);
            }
            break;
        case Left::appended:
            // rfind with position 0 can match at the start and nowhere else, so this asks whether
            // the list begins with the old text and a form feed.
            EXPECT_EQ(list.rfind(old_list + "\x0C", 0), 0u) << list;
            EXPECT_NE(list.find("Duplicate file list DUPES.LST created on "), std::string::npos) << list;
            break;
        case Left::written_over:
            EXPECT_EQ(list.find(old_list), std::string::npos) << list;
            EXPECT_NE(list.find("Duplicate file list DUPES.LST created on "), std::string::npos) << list;
            // The form feed is what an appended list puts between old and new, so a list written
            // over must have none.
            EXPECT_EQ(list.find('\x0C'), std::string::npos);
            break;
        }
        // remove_all takes a file or a directory alike, and a read-only file goes too, as removing
        // it needs write permission on its directory rather than on the file. Left in place, it
        // would spoil the next case's setup.
        std::filesystem::remove_all(list_path());
    }
}

// The text's pieces, each ended by a line feed or a NUL, sorted; the
// text itself when it is not made of such pieces.
std::vector<std::string> sorted_pieces(const std::string& text) {
    std::vector<std::string> pieces;
    size_t at = 0;
    // The length 2 is needed: without it the string would end at its NUL and line feeds alone
    // would be found. For "b\na\n" the ends are 1 and 3, giving "b\n" and "a\n", and `at` stops at
    // 4, the size of the text.
    for (size_t end; (end = text.find_first_of(std::string("\n\0", 2), at)) != std::string::npos; at = end + 1)
        pieces.push_back(text.substr(at, end + 1 - at));
    // Bytes after the last terminator mean a record was cut short. The whole text then comes back
    // as one piece, so it cannot equal a list of complete records. An empty text passes here and
    // gives no pieces.
    if (at != text.size()) return {text};
    std::sort(pieces.begin(), pieces.end());
    return pieces;
}

// --host-list - and --host-list0 -: standard output carries the host list
// alone, written once the list file is; a write that fails ends the run
// with 4 and says so, the list file standing.
TEST_F(ScriptedRuns, TheHostListGoesToStandardOutputAfterTheListFile) {
    // A skip here leaves out the whole table, also the cases that do not use jq.
    if (run_process({"sh", "-c", "command -v jq"}).exit_code != 0) GTEST_SKIP() << "jq is not installed";
    const std::string one = tree_.path("c/one.txt"), two = tree_.path("c/sub/two.txt");
    const std::string question = "DUPES.LST already exists.\nEnter 'A' or 'W' to append to or write over the file. ";
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* through;  // a pipe's command, reading standard output; nullptr: none
        Sink out;
        int exit_code;
        // Compared through sorted_pieces, so the order of the records is free but their bytes and
        // terminators are not.
        std::string out_text;                // standard output, or the command's
        std::vector<std::string> err_lines;  // each in standard error
        bool listed;                         // DUPES.LST written by this run
        // clang-format off
    } cases[] = {
        {"JSON Lines through jq", {"--host-list", "-", "/m=alias", "/l=dupes.lst"}, "jq -r '.files[].path'",
         Sink::captured, 0, two + "\n" + one + "\n", {"KOZ v2.61"}, true},
        {"NUL-ended records", {"--host-list0=-", "/m=alias", "/l=dupes.lst"}, nullptr, Sink::captured, 0,
         std::string("1\t10\t") + two + '\0' + "1\t10\t" + one + '\0', {"KOZ v2.61"}, true},
        {"a closed pipe", {"--host-list", "-", "/m=alias", "/l=dupes.lst"}, nullptr, Sink::broken_pipe, 4, "",
         {"Unable to write the host list.", "koz: the host list could not be written to standard output: Broken pipe."},
         true},
        {"a full disk", {"--host-list0", "-", "/m=alias", "/l=dupes.lst"}, nullptr, Sink::full_device, 4, "",
         {"koz: the host list could not be written to standard output: No space left on device."}, true},
        {"nothing to list", {"--host-list", "-", "/f=one.*", "/l=dupes.lst"}, nullptr, Sink::captured, 0, "", {},
         false},
        {"the question of a list that exists", {"--host-list", "-", "/l=one.txt"}, nullptr, Sink::captured, 4, "",
         {"ONE.TXT already exists.\nEnter 'A' or 'W'", "--list-exists=append"}, false},
        {"the usage", {"--host-list", "-", "/x=1"}, nullptr, Sink::captured, 1, "", {"Usage: KOZ [options]"}, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--drive", "C=" + tree_.path("c")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ProcessResult result;
        ProcessOptions options;
        // Set here rather than through koz(), which starts the program directly and could not put
        // a shell and a pipe around it.
        options.cwd = tree_.path("c");
        options.out = c.out;
        if (c.through != nullptr) {
            // The binary becomes $0 and the arguments "$@", so the shell passes them on without
            // splitting or expanding them. A pipeline's own status is that of its last command;
            // PIPESTATUS[0], which needs bash, gives the program's instead.
            std::vector<std::string> argv = {
                "bash", "-c", std::string("\"$0\" \"$@\" | ") + c.through + "; exit ${PIPESTATUS[0]}", KOZ_BINARY};
            argv.insert(argv.end(), args.begin(), args.end());
            result = run_process(argv, options);
        } else {
            args.insert(args.begin(), KOZ_BINARY);
            result = run_process(args, options);
        }
        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        // The two copies in either order, as the walk met them.
        EXPECT_EQ(sorted_pieces(result.out), sorted_pieces(c.out_text));
        for (const std::string& line : c.err_lines) EXPECT_NE(result.err.find(line), std::string::npos) << result.err;
        const std::string list = read_host_file(list_path());
        // Comparing two truths checks both ways: a run that should list must name ONE.TXT, and one
        // that should not must leave no such list behind.
        EXPECT_EQ(list.find("ONE.TXT") != std::string::npos, c.listed) << list;
        // A list left here would make the next run stop at the "already exists" question. Where no
        // list was written, remove_all has nothing to do and does not fail.
        std::filesystem::remove_all(list_path());
    }
}

}  // namespace
