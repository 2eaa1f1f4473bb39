// Places a run could not look at for want of permission: a drive whose root
// may not be read, a directory that may not be entered.  The run says so and
// ends with 5, or with 4 when no drive could be scanned at all; a run that
// looked everywhere still ends with 0.  Run as a user permissions stop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/host_file.h"
#include "support/koz_screen.h"
#include "support/process.h"

namespace {

class NotSearched : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* dir : {"c", "c/ok", "c/locked", "d", "out"}) tree_.dir(dir);
        for (const char* file : {"c/C.TXT", "c/ok/A.TXT", "c/locked/B.TXT", "d/D.TXT"}) tree_.file(file, "same");
        chmod(tree_.root().c_str(), 0755);
        chmod(tree_.path("out").c_str(), 0777);
    }
    FixtureTree tree_;
};

TEST_F(NotSearched, WhatPermissionsHidIsToldAndTheRunEndsWithFive) {
    const struct {
        const char* what;
        const char* locked;  // made mode 000 for the run, "" for none
        const char* drives;
        int exit_code;
        std::vector<std::string> listed, not_listed, told;
        // clang-format off
    } cases[] = {
        {"a subdirectory that may not be entered", "c/locked", "/d=c", 5, {"A.TXT", "C.TXT"}, {"B.TXT"},
         {"Drive C: 1 unreadable directory was not searched.\n  " + tree_.path("c/locked") + "\n"}},
        {"a drive whose root may not be read, beside one that may", "d", "/d=cd", 5, {"A.TXT", "B.TXT"},
         {"D.TXT"}, {"Can't log to drive.", "Drive D: could not be scanned.\n"}},
        {"only a drive whose root may not be read", "d", "/d=d", 4, {}, {},
         {"Can't log to drive.", "Unable to write the list file Z:L.LST.", "Drive D: could not be scanned.\n"}},
        {"everything may be read", "", "/d=cd", 0, {"B.TXT", "D.TXT"}, {}, {}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (*c.locked) chmod(tree_.path(c.locked).c_str(), 0);
        ProcessOptions options;
        options.cwd = tree_.path("out");
        options.user = 65534;
        const ProcessResult result =
            run_process({KOZ_BINARY, "--drive", "C=" + tree_.path("c"), "--drive", "D=" + tree_.path("d"), "--drive",
                         "Z=" + tree_.path("out"), c.drives, "/m=alias", "/l=Z:L.LST"},
                        options);
        if (*c.locked) chmod(tree_.path(c.locked).c_str(), 0755);

        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        for (const std::string& line : c.told) EXPECT_NE(result.err.find(line), std::string::npos) << result.err;
        if (c.told.empty()) {
            EXPECT_EQ(result.err.find("not searched"), std::string::npos) << result.err;
        }
        const std::string list = read_host_file(tree_.path("out/L.LST"));
        for (const std::string& name : c.listed) EXPECT_NE(list.find(name), std::string::npos) << list;
        for (const std::string& name : c.not_listed) EXPECT_EQ(list.find(name), std::string::npos) << list;
        std::remove(tree_.path("out/L.LST").c_str());
    }
}

}  // namespace
