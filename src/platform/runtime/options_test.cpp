/*
 * Checks how the platform's options are taken out of a command line: what valid forms store, which
 * arguments are left for the program, and the exact message for a bad option. The tests go through
 * parse, which builds a writable argv from plain strings, calls take_platform_options and hands
 * back the options with the remaining arguments. Each call starts from fresh options, so no state
 * passes from one case to the next.
 */
#include "platform/runtime/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Parsed {
    plat::PlatformOptions options;
    std::vector<std::string> rest;  // what the program sees, argv[0] first
};

// args is taken by value because argv points into its strings; they live until the return, and the
// results are copies that do not depend on them.
Parsed parse(std::vector<std::string> args) {
    // The name goes in before any pointer is taken: a later insertion could move the strings and
    // leave argv dangling.
    args.insert(args.begin(), "koz");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    // The parser writes a null at argv[argc] even when it removes nothing, so the array needs this
    // slot beyond the last argument.
    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    Parsed parsed;
    parsed.options = plat::take_platform_options(argc, argv.data());
    for (int i = 0; i < argc; ++i) parsed.rest.emplace_back(argv[i]);
    // argc is now the reduced count, so the null must have moved down to just after the last
    // argument kept.
    EXPECT_EQ(argv[argc], nullptr);
    return parsed;
}

TEST(PlatformOptions, TakesItsOptionsAndLeavesTheProgramsInOrder) {
    // Of seven arguments, the name included, four belong to the platform, which leaves three. The
    // second drive's value is all that follows the first '=', so "d=rel/b" is split again, and its
    // letter stays in lower case.
    Parsed p = parse({"--drive", "C=/srv/a", "/d=cd", "--mono", "--drive=d=rel/b", "/m=alias"});
    EXPECT_TRUE(p.options.error.empty()) << p.options.error;
    EXPECT_TRUE(p.options.mono);
    ASSERT_EQ(p.options.drives.size(), 2u);
    EXPECT_EQ(p.options.drives[0].letter, 'C');
    EXPECT_EQ(p.options.drives[0].host_dir, "/srv/a");
    EXPECT_EQ(p.options.drives[0].option, "--drive C=/srv/a");
    EXPECT_EQ(p.options.drives[1].letter, 'd');
    EXPECT_EQ(p.options.drives[1].host_dir, "rel/b");
    EXPECT_EQ(p.rest, (std::vector<std::string>{"koz", "/d=cd", "/m=alias"}));
}

TEST(PlatformOptions, AHostListInEitherFormTakesItsFileAsGiven) {
    struct Case {
        std::vector<std::string> args;
        std::string file;
        bool nul;
    };
    const Case cases[] = {
        {{"--host-list", "dupes.jsonl", "/m=alias"}, "dupes.jsonl", false},
        {{"--host-list=/tmp/a b.jsonl", "/m=alias"}, "/tmp/a b.jsonl", false},
        {{"--host-list0", "--odd name", "/m=alias"}, "--odd name", true},
        {{"/m=alias", "--host-list0=x"}, "x", true},
    };
    // A value given as a separate argument is taken whatever it looks like, so "--odd name" is the
    // file and not an unknown option. "--host-list0=x" does not match --host-list, because the
    // character after that name must be '='.
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_TRUE(p.options.error.empty()) << p.options.error;
        EXPECT_EQ(p.options.host_list, c.file);
        EXPECT_EQ(p.options.host_list_nul, c.nul) << c.file;
        EXPECT_EQ(p.rest, (std::vector<std::string>{"koz", "/m=alias"}));
    }
}

TEST(PlatformOptions, ExclusionsAndTheSmallestSize) {
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> excludes;
        int64_t min_size;
    } const cases[] = {
        {{"--exclude", "*.tmp", "--exclude=*/node_modules"}, {"*.tmp", "*/node_modules"}, 0},
        {{"--min-size", "100"}, {}, 100},
        {{"--min-size=4K"}, {}, 4096},
        {{"--min-size", "3m"}, {}, 3 << 20},
        {{"--min-size", "2G", "--min-size", "0"}, {}, 0},
        {{"--min-size", "8589934591G"}, {}, int64_t{8589934591} << 30},
    };
    // K, M and G shift by 10, 20 and 30 bits, so 4K is 4 << 10 = 4096. A repeated --min-size
    // replaces the earlier one, while patterns accumulate. 8589934591 is INT64_MAX >> 30, the
    // largest count of G that fits.
    for (const Case& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_TRUE(p.options.error.empty()) << p.options.error;
        EXPECT_EQ(p.options.excludes, c.excludes) << c.args[0];
        EXPECT_EQ(p.options.min_size, c.min_size) << c.args[1];
    }
}

TEST(PlatformOptions, TheAnswerForAListThatExistsIsAppendOrWrite) {
    const struct {
        std::vector<std::string> args;
        char answer;
    } cases[] = {
        {{"--list-exists=append", "/m=alias"}, 'A'},
        {{"/m=alias", "--list-exists", "write"}, 'W'},
    };
    for (const auto& c : cases) {
        Parsed p = parse(c.args);
        EXPECT_TRUE(p.options.error.empty()) << p.options.error;
        EXPECT_EQ(p.options.list_exists, c.answer);
        EXPECT_EQ(p.rest, (std::vector<std::string>{"koz", "/m=alias"}));
    }
    // Without the option the field stays 0, which is also how the parser tells that no answer has
    // been given yet.
    EXPECT_EQ(parse({"/m=alias"}).options.list_exists, 0);
}

// The rule goes with the JSON host list, in either order.
TEST(PlatformOptions, KeepTakesOneOfItsFourRulesBesideAJsonHostList) {
    // Here --keep precedes the list it depends on; that works because check_keep runs after the
    // whole command line is read.
    for (const char* rule : {"first", "oldest", "newest", "shortest"}) {
        Parsed p = parse({"--keep=" + std::string(rule), "/m=alias", "--host-list", "d.jsonl"});
        EXPECT_TRUE(p.options.error.empty()) << p.options.error;
        EXPECT_EQ(p.options.keep, rule);
        EXPECT_EQ(p.rest, (std::vector<std::string>{"koz", "/m=alias"}));
    }
    Parsed p = parse({"--host-list=d.jsonl", "--keep", "oldest"});
    EXPECT_TRUE(p.options.error.empty()) << p.options.error;
    EXPECT_EQ(p.options.keep, "oldest");
    EXPECT_EQ(parse({"--host-list=d.jsonl"}).options.keep, "");
}

TEST(PlatformOptions, HelpAndVersion) {
    // Parsing only sets the flag; it neither prints nor exits.
    EXPECT_TRUE(parse({"--help"}).options.help);
    EXPECT_TRUE(parse({"/d=c", "--version"}).options.version);
}

// The first error stays, so --bogus is reported and --worse is not; the check that --keep has its
// list comes last and shows only when nothing failed before. Names and words must match in full
// and in case, which rules out --host-lists, Append and Oldest. 8589934592G is one past the limit,
// since 2^33 << 30 would be 2^63.
TEST(PlatformOptions, BadOptionsNameThemselves) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // clang-format off
    const Case cases[] = {
        {{"--drive"}, "koz: --drive needs a value: --drive X=DIR"},
        {{"--drive", "C"}, "koz: --drive C: expected a drive letter, '=' and a directory or a disk image (--drive D=/srv/data)"},
        {{"--drive", "CD=/x"}, "koz: --drive CD=/x: expected a drive letter, '=' and a directory or a disk image (--drive D=/srv/data)"},
        {{"--drive=C="}, "koz: --drive C=: expected a drive letter, '=' and a directory or a disk image (--drive D=/srv/data)"},
        {{"--colour"}, "koz: unknown option --colour (see koz --help)"},
        {{"--host-list"}, "koz: --host-list needs a file: --host-list FILE"},
        {{"--host-list0="}, "koz: --host-list0 needs a file: --host-list0 FILE"},
        {{"--host-list", "a", "--host-list0", "b"}, "koz: only one --host-list or --host-list0 may be given"},
        {{"--host-list=a", "--host-list=a"}, "koz: only one --host-list or --host-list0 may be given"},
        {{"--host-lists", "a"}, "koz: unknown option --host-lists (see koz --help)"},
        {{"--mono", "--bogus", "--worse"}, "koz: unknown option --bogus (see koz --help)"},
        {{"--exclude"}, "koz: --exclude needs a pattern: --exclude '*.tmp' or --exclude '*/cache'"},
        {{"--exclude="}, "koz: --exclude needs a pattern: --exclude '*.tmp' or --exclude '*/cache'"},
        {{"--min-size"}, "koz: --min-size: expected a number of bytes, K, M or G after it (--min-size 4K)"},
        {{"--min-size", "12Q"}, "koz: --min-size 12Q: expected a number of bytes, K, M or G after it (--min-size 4K)"},
        {{"--min-size=-1"}, "koz: --min-size -1: expected a number of bytes, K, M or G after it (--min-size 4K)"},
        {{"--min-size", "K"}, "koz: --min-size K: expected a number of bytes, K, M or G after it (--min-size 4K)"},
        {{"--min-size", "8589934592G"},
         "koz: --min-size 8589934592G: expected a number of bytes, K, M or G after it (--min-size 4K)"},
        {{"--list-exists"}, "koz: --list-exists needs append or write: --list-exists=append"},
        {{"--list-exists=Append"}, "koz: --list-exists needs append or write: --list-exists=append"},
        {{"--list-exists", "/l=x.lst"}, "koz: --list-exists needs append or write: --list-exists=append"},
        {{"--list-exists=write", "--list-exists=append"}, "koz: only one --list-exists may be given"},
        {{"--host-list=a", "--keep"}, "koz: --keep needs a rule: --keep=first, oldest, newest or shortest"},
        {{"--keep=Oldest", "--host-list=a"}, "koz: --keep=Oldest: expected first, oldest, newest or shortest"},
        {{"--keep=", "--host-list=a"}, "koz: --keep=: expected first, oldest, newest or shortest"},
        {{"--keep=first", "--keep=first", "--host-list=a"}, "koz: only one --keep may be given"},
        {{"--keep=first"}, "koz: --keep marks the copy kept in the host list: give --host-list FILE"},
        {{"--keep=first", "--host-list0=a"},
         "koz: --keep marks copies in --host-list's JSON, not in --host-list0's records"},
        {{"--keeps=first", "--host-list=a"}, "koz: unknown option --keeps=first (see koz --help)"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A value is consumed before it is judged, so "/l=x.lst" after --list-exists is refused as
        // an answer, not left for the program.
        EXPECT_EQ(parse(c.args).options.error, c.message) << c.args[0];
    }
}

// Only a leading "--" marks a platform option: "/l=--drive" begins with a slash and "-x" has a
// single dash, so both are kept.
TEST(PlatformOptions, ProgramArgumentsThatLookOddStayForTheProgram) {
    Parsed p = parse({"/l=--drive", "-x", "plain"});
    EXPECT_TRUE(p.options.error.empty());
    EXPECT_EQ(p.rest, (std::vector<std::string>{"koz", "/l=--drive", "-x", "plain"}));
}

}  // namespace
