// The platform's options on the real binary, without a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "support/host_file.h"
#include "support/process.h"
#include "support/scratch_dir.h"

namespace {

// The directories are laid out for the ways two drives can clash: inner lies within a, link-to-a
// is a second name for a, and b is apart from both. The plain file stands for a path that exists
// but is no directory.
class TempDirs : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = make_scratch_dir("koz-options");
        mkdir((root_ + "/a").c_str(), 0755);
        mkdir((root_ + "/a/inner").c_str(), 0755);
        mkdir((root_ + "/b").c_str(), 0755);
        close(creat((root_ + "/file").c_str(), 0644));
        symlink((root_ + "/a").c_str(), (root_ + "/link-to-a").c_str());
    }
    void TearDown() override { std::system(("rm -rf " + root_).c_str()); }
    std::string root_;
};

TEST(PlatformOptionsE2E, HelpAndVersionPrintAndExitZero) {
    ProcessResult help = run_process({KOZ_BINARY, "--help"});
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("--drive X=DIR"), std::string::npos);
    EXPECT_NE(help.out.find("/l=FILE"), std::string::npos);
    EXPECT_TRUE(help.err.empty());

    ProcessResult version = run_process({KOZ_BINARY, "--version"});
    EXPECT_EQ(version.exit_code, 0);
    // The whole output is compared, so anything printed besides this line fails the test.
    EXPECT_EQ(version.out, "KOZ 2.61\n");
}

TEST_F(TempDirs, BadDrivesAreRefusedWithOneLineNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        std::string option;  // what the message must name
    };
    // Where two drives clash, the message must name the later option, whichever directory contains
    // the other. It keeps the letter as typed: c= after C= is the same drive, reported as --drive
    // c=. The link case needs paths compared after links are resolved.
    const Case cases[] = {
        {{"--drive", "B=" + root_ + "/a"}, "--drive B="},
        {{"--drive", "1=" + root_ + "/a"}, "--drive 1="},
        {{"--drive", "C=" + root_ + "/a", "--drive", "c=" + root_ + "/b"}, "--drive c="},
        {{"--drive", "C=" + root_ + "/missing"}, "--drive C="},
        {{"--drive", "C=" + root_ + "/file"}, "--drive C="},
        {{"--drive", "C=" + root_ + "/a", "--drive", "D=" + root_ + "/a/inner"}, "--drive D="},
        {{"--drive", "C=" + root_ + "/a/inner", "--drive", "D=" + root_ + "/a"}, "--drive D="},
        {{"--drive", "C=" + root_ + "/a", "--drive", "D=" + root_ + "/link-to-a"}, "--drive D="},
        {{"--frobnicate"}, "--frobnicate"},
        {{"--min-size", "1X"}, "--min-size 1X"},
        {{"--exclude"}, "--exclude"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = {KOZ_BINARY};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ProcessResult result = run_process(argv);
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(result.exit_code, 1);
        EXPECT_TRUE(result.out.empty()) << result.out;
        EXPECT_EQ(result.err.rfind("koz: ", 0), 0u) << result.err;
        EXPECT_NE(result.err.find(c.option), std::string::npos) << result.err;
        // The first line break must also be the last character. An empty message would pass this
        // line, with npos on both sides, so it is the check for the koz: prefix that rules it out.
        EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
    }
}

TEST_F(TempDirs, RelativeDriveDirectoriesResolveAgainstTheCurrentDirectory) {
    ProcessOptions in_root;
    in_root.cwd = root_;
    ProcessResult result = run_process({KOZ_BINARY, "--drive", "D=a", "--drive", "E=b"}, in_root);
    // The names a and b exist only below root_, so a start from elsewhere would end with 1, as a
    // missing directory does above.
    EXPECT_EQ(result.exit_code, 0) << result.err;
}

// What --exclude matches and files below --min-size are not in the list;
// an exclusion is no directory left unsearched (exit 0).
TEST_F(TempDirs, ExcludedAndSmallFilesAreLeftOutOfTheList) {
    for (const char* dir : {"/a/node_modules", "/a/cache", "/out"}) mkdir((root_ + dir).c_str(), 0755);
    // ASSERT_EQ returns from the lambda alone, not from the test, and needs it to return nothing.
    auto put = [&](const std::string& relative, const std::string& bytes) {
        const int fd = creat((root_ + relative).c_str(), 0644);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
    };
    // ALIAS lists files with equal contents, so each file needs a twin to be listed at all. These
    // five share one text and the two TINY files another; a name missing from the list is then the
    // work of a filter.
    for (const char* name :
         {"/a/KEEP1.TXT", "/a/inner/KEEP2.TXT", "/a/node_modules/MOD.TXT", "/a/cache/CACHED.TXT", "/a/SCRATCH.TMP"})
        put(name, "the same twenty bytes");
    for (const char* name : {"/a/TINY1.TXT", "/a/inner/TINY2.TXT"}) put(name, "x");
    // The second case excludes by directory name, by file pattern and by path, and its minimum of
    // 2 drops the one-byte files; the KEEP pair remains. The third sets the minimum above the size
    // of every file, so the run finds nothing and still ends with 0. Values are given both as a
    // separate argument and after an equals sign.
    const struct {
        std::vector<std::string> filters;
        std::vector<std::string> listed, not_listed;
        // clang-format off
    } cases[] = {
        {{}, {"KEEP1.TXT", "MOD.TXT", "CACHED.TXT", "SCRATCH.TMP", "TINY1.TXT"}, {}},
        {{"--exclude", "node_modules", "--exclude=*.TMP", "--exclude", "*/a/cache", "--min-size", "2"},
         {"KEEP1.TXT", "KEEP2.TXT"}, {"MOD.TXT", "CACHED.TXT", "SCRATCH.TMP", "TINY1.TXT"}},
        {{"--exclude", "NODE_MODULES", "--min-size=1K"}, {}, {"KEEP1.TXT", "TINY1.TXT"}},
    };
    // clang-format on
    for (const auto& c : cases) {
        // Drive D is there only to take the list: /d=c scans C alone, so the list file never
        // becomes part of what is searched.
        std::vector<std::string> argv = {KOZ_BINARY, "--drive", "C=" + root_ + "/a", "--drive", "D=" + root_ + "/out"};
        argv.insert(argv.end(), c.filters.begin(), c.filters.end());
        for (const char* arg : {"/d=c", "/m=alias", "/l=D:L.LST"}) argv.emplace_back(arg);
        const ProcessResult result = run_process(argv);
        SCOPED_TRACE(c.filters.empty() ? "no filter" : c.filters.back());
        EXPECT_EQ(result.exit_code, 0) << result.err;
        const std::string list = read_host_file(root_ + "/out/L.LST");
        for (const std::string& name : c.listed) EXPECT_NE(list.find(name), std::string::npos) << list;
        for (const std::string& name : c.not_listed) EXPECT_EQ(list.find(name), std::string::npos) << list;
        // Removed before the next case, which would otherwise find this list if its own run wrote
        // none.
        std::remove((root_ + "/out/L.LST").c_str());
    }
}

}  // namespace
