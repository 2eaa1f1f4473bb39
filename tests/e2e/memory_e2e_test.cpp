// Unattended runs with too little memory (an address-space limit on the
// process): whatever the limit, a run ends by itself with the code of what
// it did, never by a signal and never with 0 when it was cut short: 0 with
// the whole list, 5 with a list of what was found (or none found), 4 when
// no list could be written, 2 when it could not even start.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/host_file.h"
#include "support/koz_screen.h"
#include "support/process.h"

namespace {

constexpr int kTreeDirs = 400;
constexpr int kTreeFilesEach = 250;  // 100,000 files of a few bytes

// Files two by two alike (F0.TXT and F1.TXT of a directory, F2 and F3, ...):
// every file has exactly one twin.  Made once for all tests.
class TwinsTree {
public:
    static const FixtureTree& get() {
        static TwinsTree tree;
        return tree.fixture_;
    }

private:
    TwinsTree() {
        fixture_.dir("c");
        fixture_.dir("out");
        for (int d = 0; d < kTreeDirs; ++d) {
            const std::string dir = "c/D" + std::to_string(d);
            fixture_.dir(dir);
            for (int f = 0; f < kTreeFilesEach; ++f)
                fixture_.file(dir + "/F" + std::to_string(f) + ".TXT", std::to_string((d * kTreeFilesEach + f) / 2));
        }
    }
    FixtureTree fixture_;
};

// The group of each entry line of a list (the last column), by entry.
std::map<std::string, std::string> listed_groups(const std::string& list) {
    std::map<std::string, std::string> groups;
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("F", 0) != 0) continue;  // entry lines start with the name
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string word; fields >> word;) words.push_back(word);
        if (words.size() < 3) continue;
        groups[words[1] + words[0]] = words.back();  // its directory and name
    }
    return groups;
}

TEST(AddressSpaceLimits, EachRunEndsWithWhatItDidWhateverTheLimit) {
    const FixtureTree& tree = TwinsTree::get();
    const std::string list_file = tree.path("out/V.LST");
    const uint64_t mib = 1 << 20;
    // From too little to start with, by where the scan ends at once, to
    // where all of it fits, and none.
    for (const uint64_t limit :
         {8 * mib, 20 * mib, 32 * mib, 48 * mib, 56 * mib, 60 * mib, 64 * mib, 96 * mib, uint64_t{0}}) {
        SCOPED_TRACE("address space " + std::to_string(limit / mib) + " MiB");
        // The sanitizers reserve terabytes of address space up front.
        if (KOZ_SANITIZED && limit != 0) continue;
        ProcessOptions options;
        options.cwd = tree.path("out");
        options.address_space = limit;
        const ProcessResult result = run_process({KOZ_BINARY, "--drive", "C=" + tree.path("c"), "--drive",
                                                  "E=" + tree.path("out"), "/d=c", "/m=alias", "/l=v.lst"},
                                                 options);
        ASSERT_EQ(result.signal, 0) << result.err;
        const bool listed = std::filesystem::exists(list_file);
        const std::map<std::string, std::string> groups =
            listed ? listed_groups(read_host_file(list_file)) : std::map<std::string, std::string>{};
        std::filesystem::remove(list_file);
        if (limit == 0) {
            EXPECT_EQ(result.exit_code, 0) << result.err;
        }
        if (result.exit_code == 0) {
            EXPECT_EQ(groups.size(), size_t{kTreeDirs} * kTreeFilesEach) << "the whole tree, every file listed";
            EXPECT_EQ(result.err.find("Too little memory"), std::string::npos) << result.err;
        } else if (result.exit_code == 2) {
            EXPECT_NE(result.err.find("koz: too little memory to start."), std::string::npos) << result.err;
            EXPECT_FALSE(listed);
        } else {
            EXPECT_TRUE(result.exit_code == 5 || result.exit_code == 4) << result.exit_code << "\n" << result.err;
            EXPECT_NE(result.err.find("Too little memory: the run was cut short."), std::string::npos) << result.err;
            EXPECT_LT(groups.size(), size_t{kTreeDirs} * kTreeFilesEach);
            if (result.exit_code == 4) {
                EXPECT_FALSE(listed);
                EXPECT_NE(result.err.find("Unable to write the list file V.LST."), std::string::npos) << result.err;
            }
        }
        // What is listed is listed right: each file with its one twin.
        std::map<std::string, int> in_group;
        for (const auto& [entry, group] : groups) ++in_group[group];
        for (const auto& [group, count] : in_group) EXPECT_EQ(count, 2) << "group " << group;
    }
}

}  // namespace
