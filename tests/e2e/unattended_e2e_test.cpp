// Runs that write the list file and end by themselves: in a terminal, and
// with no terminal at all.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/holds.h"
#include "support/host_file.h"
#include "support/koz_screen.h"
#include "support/process.h"

namespace {

// The file's lines, each of which must end in CR LF.
std::vector<std::string> crlf_lines(const std::string& text) {
    // For "a\r\nb\r\n" the ends are found at 1 and 4 and `start` finishes at 6, the size of the
    // text, so nothing is left over.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    // A failure is recorded but the lines found so far are still returned, without the unended
    // rest. An empty text passes with no lines, so callers that index the result check its size
    // first.
    EXPECT_EQ(start, text.size()) << "every line ends in CR LF";
    return lines;
}

// Counts the lines that begin with the name and a space. The heading, which has the list's name
// further in, is not counted, nor is a longer name that merely starts the same.
int entry_lines(const std::vector<std::string>& lines, const std::string& name) {
    int count = 0;
    for (const std::string& line : lines) {
        if (line.rfind(name + " ", 0) == 0) ++count;
    }
    return count;
}

// The files are chosen so that the two modes give different groups: by contents one.txt goes with
// sub/two.txt, by name with sub/one.txt, and three.dat belongs to neither.
class Unattended : public ::testing::Test {
protected:
    void SetUp() override {
        tree_.dir("c");
        tree_.dir("c/sub");
        tree_.file("c/one.txt", "same bytes");
        tree_.file("c/sub/two.txt", "same bytes");
        // Ten bytes long like the other two, so an equal size is not enough to put it in their
        // group.
        tree_.file("c/sub/one.txt", "other....!");
        tree_.file("c/three.dat", "unique");
    }
    // A file the program creates has its DOS name as host name.
    std::string list_path() { return tree_.path("c/DUPES.LST"); }
    FixtureTree tree_;
};

TEST_F(Unattended, AliasRunInATerminalWritesTheListAndEnds) {
    auto screen = start_koz({"--drive", "C=" + tree_.path("c"), "/m=alias", "/l=dupes.lst"}, tree_.path("c"));
    EXPECT_EQ(screen->wait_exit(std::chrono::seconds(20)), 0) << screen->dump();
    std::vector<std::string> lines = crlf_lines(read_host_file(list_path()));
    // An assertion, not an expectation, since the fixed indexes below would run past the end of a
    // short list.
    ASSERT_GT(lines.size(), 8u);
    EXPECT_NE(lines[0].find(" KOZ - V2.61 "), std::string::npos);
    EXPECT_EQ(lines[2].rfind("Duplicate file list DUPES.LST created on ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[4], "Duplicates found by comparison of contents using ALIAS mode.");
    // Both ONE.TXT files are on the drive; a count of one shows that the copy in sub, with its
    // other bytes, was left out.
    EXPECT_EQ(entry_lines(lines, "ONE.TXT"), 1);
    EXPECT_EQ(entry_lines(lines, "TWO.TXT"), 1);
    EXPECT_EQ(entry_lines(lines, "THREE.DAT"), 0);
}

// No /m= is given, so this also pins the default: files are grouped by name.
TEST_F(Unattended, NameRunWithoutATerminalWritesTheListAndEnds) {
    ProcessOptions options;
    options.cwd = tree_.path("c");
    ProcessResult result = run_process({KOZ_BINARY, "--drive", "C=" + tree_.path("c"), "/l=dupes.lst"}, options);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    std::vector<std::string> lines = crlf_lines(read_host_file(list_path()));
    ASSERT_GT(lines.size(), 8u);
    EXPECT_EQ(lines[4], "Duplicates found by comparison of file NAMES.");
    EXPECT_EQ(entry_lines(lines, "ONE.TXT"), 2);
    // TWO.TXT shares its contents with a ONE.TXT, but NAME mode must not list it for that.
    EXPECT_EQ(entry_lines(lines, "TWO.TXT"), 0);
    EXPECT_NE(result.err.find("KOZ v2.61"), std::string::npos) << "the banner, on standard error without a terminal";
}

// The two runs build on each other: the second finds the old text, the form feed and the first
// run's list, and has to replace them all.
TEST_F(Unattended, AnExistingListIsWrittenOverOrAppendedToAsAnswered) {
    tree_.file("c/DUPES.LST", "old list");
    {
        // The block ends this screen before the file is read and the second program is started.
        auto screen = start_koz({"--drive", "C=" + tree_.path("c"), "/l=dupes.lst"}, tree_.path("c"));
        ASSERT_TRUE(screen->wait_for("DUPES.LST already exists.")) << screen->dump();
        EXPECT_TRUE(screen->wait_for("Enter 'A' or 'W' to append to or write over the file."));
        screen->type("a");
        EXPECT_EQ(screen->wait_exit(std::chrono::seconds(20)), 0) << screen->dump();
    }
    std::string appended = read_host_file(list_path());
    // It must hold before the substr below: the eight characters of "old list" and the form feed
    // make nine, and substr throws if the text is shorter than its offset.
    ASSERT_EQ(appended.rfind("old list\x0C", 0), 0u) << "a form feed right after the old contents";
    EXPECT_EQ(entry_lines(crlf_lines(appended.substr(9)), "ONE.TXT"), 2);
    {
        auto screen = start_koz({"--drive", "C=" + tree_.path("c"), "/l=dupes.lst"}, tree_.path("c"));
        ASSERT_TRUE(screen->wait_for("DUPES.LST already exists.")) << screen->dump();
        screen->type("w");
        EXPECT_EQ(screen->wait_exit(std::chrono::seconds(20)), 0) << screen->dump();
    }
    // Neither the old text nor the form feed that the first answer added may remain.
    std::string written_over = read_host_file(list_path());
    EXPECT_EQ(written_over.find("old list"), std::string::npos);
    EXPECT_EQ(written_over.find('\x0C'), std::string::npos);
}

// The mask leaves three.dat alone, and a single file cannot be a duplicate. Finding none counts as
// success, so the code is 0.
TEST_F(Unattended, ARunThatFindsNoDuplicatesWritesNoFileAndStillEnds) {
    ProcessOptions options;
    options.cwd = tree_.path("c");
    ProcessResult result =
        run_process({KOZ_BINARY, "--drive", "C=" + tree_.path("c"), "/f=three.*", "/l=out.lst"}, options);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    // The path is in capitals, as the program would have named the file.
    EXPECT_NE(access(tree_.path("c/OUT.LST").c_str(), F_OK), 0);
}

// A terminal that cannot place the cursor: an interactive run is refused
// in words, an unattended one runs as without a terminal.
TEST_F(Unattended, ATerminalWithoutCursorAddressingTakesOnlyUnattendedRuns) {
    const struct {
        const char* what;
        // Pasted into the shell command as it stands, hence the leading space in the unattended
        // case.
        std::string args;
        const char* shown;
        bool listed;
    } cases[] = {
        {"interactive", "", "cannot place the cursor", false},
        {"unattended", " /l=dupes.lst", "koz-exit=0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TmuxScreen::Options options;
        options.cwd = tree_.path("c");
        options.term = "dumb";
        // The status is saved before the first echo, which would replace $?. That echo ends
        // whatever line the program left, and the sleep keeps the terminal open so that its screen
        // can still be read. The drive is "." because the shell starts in the tree's directory.
        TmuxScreen screen(
            {"sh", "-c",
             std::string("\"$0\" --drive C=. ") + c.args + "; status=$?; echo; echo koz-exit=$status; exec sleep 600",
             KOZ_BINARY},
            options);
        // The status line is printed after the program has ended, so once it shows, both the
        // screen and the list file are final.
        ASSERT_TRUE(screen.wait_for("koz-exit=", std::chrono::seconds(20))) << screen.dump();
        EXPECT_NE(screen.dump().find(c.shown), std::string::npos) << screen.dump();
        EXPECT_NE(screen.dump().find(c.listed ? "koz-exit=0" : "koz-exit=1"), std::string::npos) << screen.dump();
        EXPECT_EQ(access(list_path().c_str(), F_OK) == 0, c.listed);
        // For the run that wrote no list this fails, and the result is not looked at.
        unlink(list_path().c_str());
    }
}

// Names beyond ASCII are code page 437 all the way: the mask matches them,
// NAME mode groups them, and the list file holds their bytes as DOS wrote them.
TEST_F(Unattended, NamesInOtherLanguagesAreMaskedGroupedAndListedInCodePage437) {
    // The host name is in UTF-8, where C3 A9 is a small e with an acute accent. The list should
    // hold the capital letter, the single byte 90 in code page 437. The letter after a hex escape
    // must not be a hex digit, or the compiler takes it into the escape.
    tree_.file("c/r\xC3\xA9sum\xC3\xA9.pdf", "one");
    tree_.file("c/sub/r\xC3\xA9sum\xC3\xA9.pdf", "two");
    // It matches the mask r*.pdf as well but has a plain e. Were the accent dropped, it would join
    // the other two and be listed. The three contents differ, so the name alone can group them.
    tree_.file("c/resume.pdf", "three");
    ProcessOptions options;
    options.cwd = tree_.path("c");
    ProcessResult result =
        run_process({KOZ_BINARY, "--drive", "C=" + tree_.path("c"), "/f=r*.pdf", "/l=dupes.lst"}, options);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    const std::vector<std::string> lines = crlf_lines(read_host_file(list_path()));
    EXPECT_EQ(entry_lines(lines, "R\x90SUM\x90.PDF"), 2);
    EXPECT_EQ(entry_lines(lines, "RESUME.PDF"), 0);
}

// The streams are checked apart: the usage goes to standard output and the reason to standard
// error.
TEST_F(Unattended, BadOptionsShowTheUsageAndEndWithOne) {
    ProcessResult result = run_process({KOZ_BINARY, "--drive", "C=" + tree_.path("c"), "/m=fast"});
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_NE(result.out.find("Usage: KOZ [options]"), std::string::npos);
    EXPECT_NE(result.err.find("Syntax error in '/m=' option."), std::string::npos);
}

// Every file of the tree and its bytes.
std::map<std::string, std::string> tree_files(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        // Directories are passed over, so comparing two of these maps shows files added, removed
        // or changed, but not a new empty directory.
        if (entry.is_regular_file())
            files[entry.path().lexically_relative(root).string()] = read_host_file(entry.path());
    }
    return files;
}

// An unattended run does what it was asked or says why not, in its exit
// code and on standard error, and leaves no other file than its list.
TEST_F(Unattended, EachRunEndsWithTheCodeOfWhatItDid) {
    // Five directories of nine characters, backslash included, and a last part of thirteen make
    // the 58.
    const std::string deep = "\\DDDDDDD1\\DDDDDDD2\\DDDDDDD3\\DDDDDDD4\\DDDDDDD5\\ABCDEFGH.LOG";  // 58
    const struct {
        const char* what;
        std::vector<std::string> args;
        Sink out, err;
        int exit_code;
        // Also the key in the map of the tree's files, so it is the name in capitals relative to
        // the drive's root.
        const char* list;  // the host file written, "" for none
        const char* said;  // on standard error, or output
        // clang-format off
    } cases[] = {
        {"a name longer than the list field", {"/l=" + deep}, Sink::captured, Sink::captured, 1, "",
         "Bad output filename."},
        {"characters the list field drops", {"/l=/srv/x/out.log"}, Sink::captured, Sink::captured, 1, "",
         "Bad output filename."},
        // Without a terminal the rows the screen showed are lines.
        {"a directory as the list", {"/l=sub"}, Sink::captured, Sink::captured, 1, "", "SUB is a Directory."},
        {"a read-only list", {"/l=ro.lst"}, Sink::captured, Sink::captured, 1, "", "RO.LST is a Read-only File."},
        {"a wildcard in the name", {"/l=a*.lst"}, Sink::captured, Sink::captured, 4, "",
         "Timing system...\n KOZ v2.61 - Duplicate file finder.  Copyright (C) KOZ authors\n\n"
         "Unable to write the list file A*.LST.\n"},
        {"no such drive", {"/d=q", "/m=alias", "/l=x.lst"}, Sink::captured, Sink::captured, 4, "",
         "Unable to write the list file X.LST."},
        {"no drive that is ever scanned", {"/d=ab", "/l=x.lst"}, Sink::captured, Sink::captured, 4, "",
         "Unable to write the list file X.LST."},
        {"one selected drive missing", {"/d=cq", "/l=x.lst"}, Sink::captured, Sink::captured, 5, "X.LST",
         "Drive Q: could not be scanned."},
        {"standard error closed", {"/l=x.lst"}, Sink::captured, Sink::closed, 0, "X.LST", ""},
        {"standard output and error a broken pipe", {"/l=x.lst"}, Sink::broken_pipe, Sink::broken_pipe, 0,
         "X.LST", ""},
        {"--help to a full device", {"--help"}, Sink::full_device, Sink::captured, 1, "", ""},
        {"--version to a full device", {"--version"}, Sink::full_device, Sink::captured, 1, "", ""},
    };
    // clang-format on
    tree_.dir("c/DDDDDDD1");
    // The directories are made one level at a time, the outer before the inner.
    tree_.dir("c/DDDDDDD1/DDDDDDD2");
    tree_.dir("c/DDDDDDD1/DDDDDDD2/DDDDDDD3");
    tree_.dir("c/DDDDDDD1/DDDDDDD2/DDDDDDD3/DDDDDDD4");
    tree_.dir("c/DDDDDDD1/DDDDDDD2/DDDDDDD3/DDDDDDD4/DDDDDDD5");
    // Its path is the long list name without the last two characters, 56 instead of 58. A run that
    // cut the name to that length and wrote there would change this file, and the comparison of
    // the tree would show it.
    tree_.file("c/DDDDDDD1/DDDDDDD2/DDDDDDD3/DDDDDDD4/DDDDDDD5/ABCDEFGH.L", "an old file");
    tree_.file("c/RO.LST", "an old list");
    chmod(tree_.path("c/RO.LST").c_str(), 0444);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew for each case, before its run, so that a difference belongs to that run.
        const auto before = tree_files(tree_.path("c"));
        ProcessOptions options;
        options.cwd = tree_.path("c");
        options.out = c.out;
        options.err = c.err;
        std::vector<std::string> argv = {KOZ_BINARY, "--drive", "C=" + tree_.path("c")};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const ProcessResult result = run_process(argv, options);

        // Writing to a broken pipe can end a process by SIGPIPE, so the message gives the signal
        // as well as the code.
        EXPECT_EQ(result.exit_code, c.exit_code) << "signal " << result.signal << "\n" << result.err;
        // The refusals of a list name that is no file to write go to standard output.
        EXPECT_NE((result.out + result.err).find(c.said), std::string::npos) << result.out << result.err;
        auto after = tree_files(tree_.path("c"));
        if (*c.list) {
            // If the list is missing, the index adds an empty entry instead of throwing; the check
            // below then fails with a message and the erase still works.
            const std::string list = after[c.list];
            EXPECT_NE(list.find(std::string("Duplicate file list ") + c.list + " created on "), std::string::npos)
                << list;
            // With standard error closed, the next file opened can be given its descriptor, and
            // messages would then land in that file. The banner's absence shows that the list was
            // spared.
            EXPECT_EQ(list.find("KOZ v2.61"), std::string::npos) << "no other output in the list";
            // The list is the one difference allowed, so it leaves the map before the comparison.
            // It leaves the disk too, as later cases use X.LST again and would be asked about a
            // list that exists.
            after.erase(c.list);
            std::filesystem::remove(tree_.path("c/") + c.list);
        }
        EXPECT_EQ(after, before);
    }
}

// A drive taken away after its walk, while the contents are compared: the
// list still goes to the start directory, and names the drive's files as
// the scan found them; the host list leaves them out and says so, and the
// run names the drive and ends with 5.
TEST_F(Unattended, ADriveGoneAfterItsWalkLeavesTheListWrittenAndEndsWithFive) {
    // D:'s three files are read side by side before C:'s pair is compared.
    tree_.dir("p");
    for (const char* name : {"p/PAIR1.TXT", "p/PAIR2.TXT"}) tree_.file(name, "a pair");
    tree_.dir("d");
    for (const char* name : {"d/TRIO1.TXT", "d/TRIO2.TXT", "d/TRIO3.TXT"}) tree_.file(name, "three of a kind");
    tree_.dir("e");
    // The program is stopped as it opens PAIR1.TXT on C:. By then D: has been walked and its trio
    // read, which is the moment the drive has to vanish.
    ProgramHolds holds(std::vector<ProgramHolds::Point>{{"open", "\\PAIR1.TXT"}});
    ProcessOptions options;
    // E: is given but not selected by /d=cd, so the list has a place to go that does not depend on
    // D:.
    options.cwd = tree_.path("e");
    options.env_add = holds.env();
    const std::string host_list = tree_.path("dupes.jsonl");
    // run_process returns when the program has ended, so it runs on another thread while this one
    // waits for the hold, removes the drive and lets the program go on. The lambda refers to
    // locals here, which must outlive the run.
    auto run = std::async(std::launch::async, [&] {
        return run_process({KOZ_BINARY, "--drive", "C=" + tree_.path("p"), "--drive", "D=" + tree_.path("d"), "--drive",
                            "E=" + tree_.path("e"), "--host-list", host_list, "/d=cd", "/m=alias", "/l=dupes.lst"},
                           options);
    });
    const bool held = holds.wait_held(0);
    if (held) std::filesystem::remove_all(tree_.path("d"));
    // Released even if the wait failed, since a program still held would keep run.get() from
    // returning.
    holds.release(0);
    const ProcessResult result = run.get();
    // Checked after run.get(), so the program has finished and its standard error can be shown
    // with the failure.
    ASSERT_TRUE(held) << holds.describe() << result.err;

    EXPECT_EQ(result.exit_code, 5) << "signal " << result.signal << "\n" << result.err;
    EXPECT_NE(result.err.find("Drive D: was gone after its scan."), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("Can't log to drive."), std::string::npos) << result.err;
    // The three are the TRIO files; the pair on C: is still there and stays in the host list.
    EXPECT_NE(result.err.find("3 listed files are not in the host list"), std::string::npos) << result.err;
    const std::vector<std::string> lines = crlf_lines(read_host_file(tree_.path("e/DUPES.LST")));
    for (const char* name : {"TRIO1.TXT", "TRIO2.TXT", "TRIO3.TXT", "PAIR1.TXT", "PAIR2.TXT"})
        EXPECT_EQ(entry_lines(lines, name), 1) << name;
    const std::string listed = read_host_file(host_list);
    EXPECT_NE(listed.find("PAIR2.TXT"), std::string::npos) << listed;
    // The part common to the three names is enough to show that none of them got in.
    EXPECT_EQ(listed.find("TRIO"), std::string::npos) << listed;
}

}  // namespace
