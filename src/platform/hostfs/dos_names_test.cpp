/*
 * Checks the 8.3 name rules in two ways: tables state exact results, and generated directories
 * check properties that must hold whatever names come up. The alias tables and the random test go
 * through names_of, which turns the index-matched result of short_names into a map, so a
 * comparison does not depend on listing order. The random test works out for itself which names
 * may be kept, and the last test holds one very large directory to a time limit.
 */
#include "platform/hostfs/dos_names.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <random>
#include <set>

#include <gtest/gtest.h>

namespace {

using plat::is_valid_short_name;
using plat::short_names;
using DosNames = std::map<std::string, std::string>;  // host name -> DOS name

// The host names must be distinct, as they are in one directory: a repeated one would overwrite
// its own entry and hide a result.
DosNames names_of(const std::vector<std::string>& hosts) {
    const std::vector<std::string> dos = short_names(hosts);
    DosNames result;
    for (size_t i = 0; i < hosts.size(); ++i) result[hosts[i]] = dos[i];
    return result;
}

// "A.B.C" passes the length checks, as "B.C" after the first dot is three bytes; it is refused
// because a dot is no name character. Literals such as "\x9C" "5" are split because a hex escape
// would otherwise take the following digit as its own.
TEST(ShortNameValidity, AcceptsOnlyUpperCase83NamesOfDosCharacters) {
    const struct {
        const char* name;
        bool valid;
        // clang-format off
    } cases[] = {
        {"README.TXT", true},  {"A", true},           {"ABCDEFGH.XYZ", true},
        {"!#$%&'()", true},    {"-@^_`{}~.~", true},  {"ABC~1", true},
        {"ABCDEFGHI", false},  {"A.ABCD", false},     {"A.", false},
        {".A", false},         {"", false},           {"A.B.C", false},
        {"readme.txt", false}, {"A B", false},        {"A+B", false},
        {"A[1]", false},       {"A;B", false},        {"A,B", false},
        {"A=B", false},        {"A\x01", false},     {"R\x90SUM\x90.PDF", true},  // É: a capital of code page 437
        {"\x9C" "5", true},       {"\xE1", true},       // £ has no case, nor has ß
        {"CAF\x82", false},    {"\xE0", false},      {"A\xFF", false},  // é and α are small, 0xFF a blank
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(is_valid_short_name(c.name), c.valid) << c.name;
}

// Valid unique names are taken before any alias is given: with LONGNA~1 and LONGNA~3 present,
// longname1 gets ~2 and longname2 skips to ~4. Aliases then go out in byte order, so abcdefgh10
// comes before abcdefgh2 and gets ~2. The tenth tail, "~10", is three characters and leaves 8 - 3
// = 5 for the base: ABCDE~10.
TEST(ShortNames, MapsEachDirectoryAsVfatDoes) {
    const struct {
        const char* what;
        std::vector<std::string> hosts;
        DosNames expected;
        // clang-format off
    } cases[] = {
        {"valid name upper-cased", {"readme.txt"}, {{"readme.txt", "README.TXT"}}},
        {"valid names kept", {"A", "makefile", "X.C"}, {{"A", "A"}, {"makefile", "MAKEFILE"}, {"X.C", "X.C"}}},
        {"case twins both aliased, lower bytes first",
         {"readme.txt", "README.TXT"},
         {{"README.TXT", "README~1.TXT"}, {"readme.txt", "README~2.TXT"}}},
        {"leading dot", {".bashrc"}, {{".bashrc", "BASHRC~1"}}},
        {"blanks dropped, base cut", {"My Document.txt"}, {{"My Document.txt", "MYDOCU~1.TXT"}}},
        {"many dots: last one starts the extension", {"a.b.c"}, {{"a.b.c", "AB~1.C"}}},
        {"dots inside and leading", {"...hidden..name...ext"}, {{"...hidden..name...ext", "HIDDEN~1.EXT"}}},
        {"extension cut to three", {"x.html"}, {{"x.html", "X~1.HTM"}}},
        {"long base, double extension", {"archive.tar.gz"}, {{"archive.tar.gz", "ARCHIV~1.GZ"}}},
        {"trailing dot", {"abc."}, {{"abc.", "ABC~1"}}},
        {"only dots", {"..."}, {{"...", "_~1"}}},
        {"only blanks and an extension", {"  .txt"}, {{"  .txt", "TXT~1"}}},
        {"characters DOS forbids", {"a+b.t;t", "[x]=y"}, {{"a+b.t;t", "A_B~1.T_T"}, {"[x]=y", "_X__Y~1"}}},
        {"bytes that are not UTF-8, each one", {"caf\xE9.txt"}, {{"caf\xE9.txt", "CAF_~1.TXT"}}},
        {"a real ~1 name keeps it, the alias takes ~2",
         {"ABC~1.TXT", "ab c.txt"},
         {{"ABC~1.TXT", "ABC~1.TXT"}, {"ab c.txt", "ABC~2.TXT"}}},
        {"lowest free tail skips every valid name first",
         {"longname2", "LONGNA~1", "longname1", "LONGNA~3"},
         {{"LONGNA~1", "LONGNA~1"}, {"LONGNA~3", "LONGNA~3"}, {"longname1", "LONGNA~2"},
          {"longname2", "LONGNA~4"}}},
        {"aliases of different stems are independent",
         {"alpha beta", "alpha gamma", "beta alpha"},
         {{"alpha beta", "ALPHAB~1"}, {"alpha gamma", "ALPHAG~1"}, {"beta alpha", "BETAAL~1"}}},
        {"tail of two digits cuts the base to five",
         {"abcdefgh1", "abcdefgh2", "abcdefgh3", "abcdefgh4", "abcdefgh5", "abcdefgh6",
          "abcdefgh7", "abcdefgh8", "abcdefgh9", "abcdefgh10"},
         {{"abcdefgh1", "ABCDEF~1"}, {"abcdefgh10", "ABCDEF~2"}, {"abcdefgh2", "ABCDEF~3"},
          {"abcdefgh3", "ABCDEF~4"}, {"abcdefgh4", "ABCDEF~5"}, {"abcdefgh5", "ABCDEF~6"},
          {"abcdefgh6", "ABCDEF~7"}, {"abcdefgh7", "ABCDEF~8"}, {"abcdefgh8", "ABCDEF~9"},
          {"abcdefgh9", "ABCDE~10"}}},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(names_of(c.hosts), c.expected) << c.what;
}

// A directory of names that collide in every way: the results must be
// valid, unique, keep the names that may be kept, and not depend on the
// order the directory was read in.
TEST(ShortNames, RandomDirectoriesGiveValidUniqueStableNames) {
    // The two bytes of é are drawn separately, so a name may hold the whole letter, which DOS can
    // show, or a stray byte, which makes the conversion lossy. The blank is listed twice and so
    // comes up twice as often.
    const std::string alphabet = "abAB1.  ~+[\xC3\xA9_-";
    // The fixed seed gives the same names on each run, so a failure can be repeated.
    std::mt19937 random(2610);
    for (int round = 0; round < 20; ++round) {
        // The set drops repeats, so the loop runs until 400 distinct names exist. It also hands
        // them over sorted, which is already the order aliases are given in; only the shuffle
        // further down puts the sort inside short_names to the test.
        std::set<std::string> unique_hosts;
        while (unique_hosts.size() < 400) {
            std::string name;
            const int length = 1 + static_cast<int>(random() % 12);
            for (int i = 0; i < length; ++i) name += alphabet[random() % alphabet.size()];
            if (name != "." && name != "..") unique_hosts.insert(name);
        }
        std::vector<std::string> hosts(unique_hosts.begin(), unique_hosts.end());
        const DosNames first = names_of(hosts);

        // Lossy names count here too, as they do in short_names: "A" followed by a stray byte is
        // shown as "A_", so a real "A_" beside it is no longer unique and gets an alias.
        std::map<std::string, int> upper_count;
        bool lossy = false;
        for (const auto& host : hosts) ++upper_count[plat::ascii_upper(plat::dos_chars(host, lossy))];
        std::set<std::string> seen;
        for (const auto& [host, dos] : first) {
            // This also catches the empty result that means no alias was left, since an empty name
            // is not valid.
            EXPECT_TRUE(is_valid_short_name(dos)) << host << " -> " << dos;
            EXPECT_TRUE(seen.insert(dos).second) << "duplicate " << dos;
            // Each dos_chars call sets lossy afresh, so the test below sees the value for this
            // host and not one left by the counting loop.
            const std::string upper = plat::ascii_upper(plat::dos_chars(host, lossy));
            if (!lossy && is_valid_short_name(upper) && upper_count[upper] == 1) {
                EXPECT_EQ(dos, upper);
            }
        }
        std::shuffle(hosts.begin(), hosts.end(), random);
        EXPECT_EQ(names_of(hosts), first);
    }
}

// DosNames beyond ASCII as code page 437 shows them: a character whose
// capital it has keeps it, one '_' stands for each other character (or
// byte that is no UTF-8), and a name DOS cannot show whole gets an alias.
TEST(ShortNames, NamesInAnyLanguageBecomeCodePage437) {
    const std::string acute = "\xCC\x81";  // combining acute accent
    // In the "á.txt" row the name is shown as "_.TXT", which is valid and unique, yet it must
    // become "_~1.TXT" because a character was lost. In the long name é gives 0x90 and è gives
    // '_', one byte each, so the six bytes kept are six characters.
    const struct {
        const char* what;
        std::vector<std::string> hosts;
        DosNames expected;
        // clang-format off
    } cases[] = {
        {"capitals code page 437 has",
         {"r\xC3\xA9sum\xC3\xA9.pdf", "\xC3\xBCmlaut.txt", "ma\xC3\xB1" "ana", "\xC3\xA4rger", "gar\xC3\xA7on.doc"},
         {{"r\xC3\xA9sum\xC3\xA9.pdf", "R\x90SUM\x90.PDF"}, {"\xC3\xBCmlaut.txt", "\x9AMLAUT.TXT"},
          {"ma\xC3\xB1" "ana", "MA\xA5" "ANA"}, {"\xC3\xA4rger", "\x8ERGER"}, {"gar\xC3\xA7on.doc", "GAR\x80ON.DOC"}}},
        {"a decomposed letter is one character", {"e" + acute + "t\xC3\xA9.txt"}, {{"e" + acute + "t\xC3\xA9.txt", "\x90T\x90.TXT"}}},
        {"case twins both get aliases",
         {"r\xC3\xA9sum\xC3\xA9.pdf", "R\xC3\x89SUM\xC3\x89.PDF"},
         {{"R\xC3\x89SUM\xC3\x89.PDF", "R\x90SUM\x90~1.PDF"}, {"r\xC3\xA9sum\xC3\xA9.pdf", "R\x90SUM\x90~2.PDF"}}},
        {"no capital in code page 437: one _ each, always an alias",
         {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xC3\xA1.txt", "\xCE\xB1\xCE\xB2.dat"},
         {{"\xE6\x97\xA5\xE6\x9C\xAC.txt", "__~1.TXT"}, {"\xC3\xA1.txt", "_~1.TXT"}, {"\xCE\xB1\xCE\xB2.dat", "__~1.DAT"}}},
        {"capitals and caseless signs it has",
         {"\xC3\x9F.txt", "\xC2\xA3" "5.txt", "\xCF\x83\xCF\x86", "\xC2\xB5m"},
         {{"\xC3\x9F.txt", "\xE1.TXT"}, {"\xC2\xA3" "5.txt", "\x9C" "5.TXT"}, {"\xCF\x83\xCF\x86", "\xE4\xE8"}, {"\xC2\xB5m", "_M~1"}}},
        {"letters whose capital it has, though they are no small letters of Greek's own run",
         {"\xCF\x91.txt", "\xCF\x95.txt"},  // theta symbol: capital theta; phi symbol: capital phi
         {{"\xCF\x91.txt", "\xE9.TXT"}, {"\xCF\x95.txt", "\xE8.TXT"}}},
        {"a long name keeps its first six characters", {"\xC3\xA9l\xC3\xA8ve-r\xC3\xA9sum\xC3\xA9.txt"},
         {{"\xC3\xA9l\xC3\xA8ve-r\xC3\xA9sum\xC3\xA9.txt", "\x90L_VE-~1.TXT"}}},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(names_of(c.hosts), c.expected) << c.what;
}

// Without blanks every name starts with "photon" and its extension is cut to "jpe", so all compete
// for one run of tails. Restarting at ~1 for each name would take about 5 billion probes; resuming
// takes one per name.
TEST(ShortNames, HundredThousandNamesSharingAStemStayFast) {
    std::vector<std::string> hosts;
    for (int i = 0; i < 100'000; ++i) hosts.push_back("photo number " + std::to_string(i) + ".jpeg");
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> dos = short_names(hosts);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_LT(elapsed, std::chrono::seconds(20));  // a quadratic search takes hours
    EXPECT_EQ(std::set<std::string>(dos.begin(), dos.end()).size(), hosts.size());
    // Tails must run from 1 to 100000 without a gap. Every alias here is 12 characters long, so
    // the text decides, and '~' sorts after the letters: the greatest is the one with the shortest
    // base. Only "~100000", seven characters, cuts the base to 8 - 7 = 1.
    EXPECT_EQ(*std::max_element(dos.begin(), dos.end(),
                                [](const std::string& a, const std::string& b) {
                                    return a.size() < b.size() || (a.size() == b.size() && a < b);
                                }),
              "P~100000.JPE");
    // ASSERT stops at the first bad name, where EXPECT could report up to 100,000 of them.
    for (const std::string& name : dos) ASSERT_TRUE(is_valid_short_name(name)) << name;
}

}  // namespace
