// Where a list named without a drive goes: the directory the program was
// started in, which is a drive of its own (the last free letter) when no
// drive given holds it, and is not scanned unless selected.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/host_file.h"
#include "support/koz_screen.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

int occurrences(const std::string& text, const std::string& word) {
    int count = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++count;
    return count;
}

class StartDirectory : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* dir : {"c", "c/sub", "w", "w/sub"}) tree_.dir(dir);
        for (const char* file : {"c/TWIN.TXT", "c/sub/TWIN.TXT"}) tree_.file(file, "twins");
    }
    FixtureTree tree_;
};

TEST_F(StartDirectory, AListNamedWithoutADriveGoesWhereTheProgramWasStarted) {
    const struct {
        const char* what;
        const char* started_in;
        const char* name;
        const char* drives;
        const char* lands;  // the host file written
    } cases[] = {
        {"inside the drive", "c/sub", "x.lst", "/d=c", "c/sub/X.LST"},
        {"outside every drive", "w", "x.lst", "/d=c", "w/X.LST"},
        {"outside, with a directory", "w", "sub\\x.lst", "/d=c", "w/sub/X.LST"},
        {"outside, with the drive", "w", "c:x.lst", "/d=c", "c/X.LST"},
        {"outside, without /d=: the drive given is scanned", "w", "x.lst", "", "w/X.LST"},
        {"in a directory holding the drive, both scanned", "", "x.lst", "/d=cz", "X.LST"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessOptions options;
        options.cwd = tree_.path(c.started_in);
        std::vector<std::string> argv = {KOZ_BINARY, "--drive", "C=" + tree_.path("c"), "/m=alias",
                                         "/l=" + std::string(c.name)};
        if (*c.drives) argv.push_back(c.drives);
        const ProcessResult result = run_process(argv, options);
        EXPECT_EQ(result.exit_code, 0) << result.err;
        const std::string list = read_host_file(tree_.path(c.lands));
        EXPECT_EQ(occurrences(list, "TWIN.TXT"), 2) << "each copy once\n" << list;
        std::error_code ignored;
        fs::remove(tree_.path(c.lands), ignored);
        EXPECT_TRUE(fs::is_empty(tree_.path("w/sub"))) << "nothing else written";
        EXPECT_FALSE(fs::exists(tree_.path("c/X.LST"))) << "the drive's root untouched";
    }
}

// A list there is a list that exists, as for any start directory.
TEST_F(StartDirectory, AListLeftThereIsAskedAbout) {
    tree_.file("w/X.LST", "last night's list");
    ProcessOptions options;
    options.cwd = tree_.path("w");
    const ProcessResult result =
        run_process({KOZ_BINARY, "--drive", "C=" + tree_.path("c"), "/m=alias", "/l=x.lst"}, options);
    EXPECT_NE(result.out.find("X.LST already exists."), std::string::npos) << result.out;
    EXPECT_EQ(read_host_file(tree_.path("w/X.LST")), "last night's list");
}

// At the screen the shell's directory is drive Z:, not selected: the drive
// dialog shows it as No and Space toggles it like any drive; F9 writes a
// list named by its DOS path there.
TEST_F(StartDirectory, AtTheScreenItIsDriveZNotSelectedAndTheListGoesThere) {
    auto screen = start_koz({"--drive", "C=" + tree_.path("c")}, tree_.path("w"));
    ASSERT_TRUE(screen->wait_for("Select mode and drives to begin")) << screen->dump();
    ASSERT_TRUE(screen->press("F2", [&] { return screen->wait_for("Select disk(s) to process"); })) << screen->dump();
    const auto row_of = [&](const std::string& drive) {
        for (const std::string& line : screen->lines())
            if (line.find(drive) != std::string::npos && line.find("Size") == std::string::npos) return line;
        return std::string();
    };
    EXPECT_NE(row_of("C:").find("Yes"), std::string::npos) << screen->dump();
    EXPECT_NE(row_of("Z:").find("No "), std::string::npos) << screen->dump();
    ASSERT_TRUE(screen->press("Down", [&] { return true; }));
    ASSERT_TRUE(screen->press("Space", [&] { return row_of("Z:").find("Yes") != std::string::npos; }))
        << screen->dump();
    ASSERT_TRUE(screen->press("Space", [&] { return row_of("Z:").find("No ") != std::string::npos; }))
        << screen->dump();
    ASSERT_TRUE(screen->press("Enter", [&] { return row_of("Z:").empty(); })) << screen->dump();
    ASSERT_TRUE(screen->press("F5", [&] { return screen->wait_for("TWIN.TXT"); })) << screen->dump();
    ASSERT_TRUE(screen->press("F9", [&] { return screen->wait_for("KOZLIST.LOG"); })) << screen->dump();
    for (int i = 0; i < 11; ++i) screen->keys({"BSpace"});
    screen->type("Z:\\F9.LST");
    ASSERT_TRUE(screen->press("Enter", [&] { return fs::exists(tree_.path("w/F9.LST")); })) << screen->dump();
    EXPECT_EQ(occurrences(read_host_file(tree_.path("w/F9.LST")), "TWIN.TXT"), 2);
    EXPECT_FALSE(fs::exists(tree_.path("c/F9.LST")));
}

}  // namespace
