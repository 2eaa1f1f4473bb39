/*
 * Pads both sides of each pair and compares them, so a fault in either the padding or the matching
 * fails a case, and the message names the pair.
 */
#include "platform/hostfs/dos_wildcard.h"

#include <gtest/gtest.h>

namespace {

TEST(DosWildcards, MatchOnTheBlankPaddedEightPlusThreeForm) {
    const struct {
        const char* pattern;
        const char* name;
        bool matches;
        // clang-format off
    } cases[] = {
        {"*.*", "README.TXT", true},    {"*.*", "README", true},
        {"*.*", ".", true},             {"*.*", "..", true},
        {"*", "README", true},          {"*", "README.TXT", false},
        {"*.", "README", true},         {"*.", "A.B", false},
        {"R*.T?T", "README.TXT", true}, {"R*.T?T", "README.TX", false},
        {"R*.T?T", "XREADME.TXT", false},
        {"?????", "ABCDE", true},       {"?????", "AB", true},
        {"?????", "ABCDEF", false},     {"*.??", "A.C", true},
        {"*.??", "A.CPP", false},       {"*.C??", "PROG.COM", true},
        {"*.C??", "PROG.EXE", false},   {"A*B.TXT", "AXYZ.TXT", true},  // '*' ends its part
        {"*.T*", "A.TXT", true},        {"*.T*", "A", false},
        {"README.TXT", "README.TXT", true}, {"README.TXT", "README.TX", false},
        {"LONGFILENAME.TEXT", "LONGFILE.TEX", true},
        {"..", "..", true},             {"..", ".", false},
        {".", ".", true},               {"????????.???", "..", true},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(plat::wildcard_matches(plat::padded_pattern(c.pattern), plat::padded_name(c.name)), c.matches)
            << c.pattern << " vs " << c.name;
}

}  // namespace
