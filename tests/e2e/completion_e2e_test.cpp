// The bash completion (doc/koz.bash) in a real bash: what it offers for
// each word of a command line being typed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/koz_screen.h"
#include "support/process.h"

namespace {

// The replies to a command line typed up to its end, one a line, in a
// directory holding dupes.jsonl and sub/; compopt is only noted.
std::string replies(const FixtureTree& tree, const std::string& line) {
    const std::string script =
        "COMP_WORDBREAKS=$' \\t\\n\"\\'@><=;|&(:'\n"
        "compopt() { :; }\n"
        "source \"$1\"\n"
        "COMP_LINE=$2 COMP_POINT=${#2}\n"
        "_koz\n"
        "if ((${#COMPREPLY[@]})); then printf '%s\\n' \"${COMPREPLY[@]}\"; fi\n";
    ProcessOptions options;
    options.cwd = tree.root();
    const ProcessResult result =
        run_process({"bash", "-c", script, "bash", std::string(KOZ_SOURCE_DIR) + "/doc/koz.bash", line}, options);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(result.err, "");
    return result.out;
}

TEST(Completion, EachWordGetsWhatItCanBe) {
    if (run_process({"sh", "-c", "command -v bash"}).exit_code != 0) GTEST_SKIP() << "bash is not installed";
    FixtureTree tree;
    tree.file("dupes.jsonl", "");
    tree.dir("sub");
    const struct {
        const char* line;
        std::string replies;  // as bash puts them after the last = or :
    } cases[] = {
        {"koz --h", "--host-list\n--host-list0\n--help\n"},
        {"koz --m", "--mono\n--min-size\n"},
        {"koz --e", "--exclude\n"},
        {"koz --exclude s", ""},
        {"koz --l", "--list-exists=\n"},
        {"koz --list-exists=", "append\nwrite\n"},
        {"koz --list-exists=w", "write\n"},
        {"koz --list-exists a", "append\n"},
        {"koz --k", "--keep=\n"},
        {"koz --host-list d.jsonl --keep=", "first\noldest\nnewest\nshortest\n"},
        {"koz --keep=o", "oldest\n"},
        {"koz --keep n", "newest\n"},
        {"koz --host-list du", "dupes.jsonl\n"},
        {"koz --host-list0 s", "sub\n"},
        {"koz --host-list=du", "dupes.jsonl\n"},
        {"koz --drive d", "D=\n"},
        {"koz --drive D=s", "sub\n"},
        {"koz --drive D=d", "dupes.jsonl\n"},  // a disk image's, maybe
        {"koz --drive=e=s", "sub\n"},
        {"koz --mono /m=", "alias\nname\n"},
        {"koz /M=A", "alias\n"},
        {"koz /m=alias /", "/d=\n/f=\n/l=\n/m=alias\n/m=name\n"},
        {"koz /d", "/d=\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(replies(tree, c.line), c.replies) << c.line;
    const std::string drives = replies(tree, "koz --drive ");
    EXPECT_EQ(drives.substr(0, 6), "C=\nD=\n") << drives;
    EXPECT_EQ(drives.size(), 24u * 3) << "C to Z";
}

}  // namespace
