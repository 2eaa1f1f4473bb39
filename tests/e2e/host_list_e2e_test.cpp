// --host-list and --host-list0 on the real binary: every file the list file
// shows, under its host path and in its group, whatever bytes its name
// holds; and in a real terminal, a file replaced or removed between the
// scan and F9 is not named as the listed file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "json_lite.h"
#include "support/host_file.h"
#include "support/koz_screen.h"
#include "support/process.h"

namespace {

// One file as a list names it.
struct Named {
    unsigned group = 0;
    std::string dos;   // its full DOS path
    std::string host;  // relative to the drive's root ("" in the list file)
    long long size = -1;
    bool operator<(const Named& o) const { return std::tie(group, dos, host) < std::tie(o.group, o.dos, o.host); }
};

// The entry lines of a list file: name, directory and group.
std::vector<Named> list_file_entries(const std::string& text) {
    std::vector<Named> entries;
    const size_t body = text.find("Group\r\n\r\n");
    EXPECT_NE(body, std::string::npos) << text;
    for (size_t at = body + 9, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const std::string line = text.substr(at, end - at);
        entries.push_back({static_cast<unsigned>(std::stoul(line.substr(line.find_last_of(' ') + 1))),
                           trimmed_end(line.substr(14, 66)) + trimmed_end(line.substr(0, 12)), "", -1});
    }
    return entries;
}

// A fixture of odd names: blanks, a tab, a line feed, bytes that are not
// UTF-8, in two directories.  By contents three groups, by names three.
class HostListE2E : public ::testing::Test {
protected:
    void SetUp() override {
        tree_.dir("c");
        tree_.dir("c/sub dir");
        // clang-format off
        const std::pair<const char*, const char*> files[] = {
            {"Long name 1.txt", "alpha"},     {"sub dir/Long name 1.txt", "alpha"},
            {"tab\there.txt", "beta."},       {"sub dir/new\nline.txt", "beta."},
            {"bad\xff\xfe.bin", "gamma gamma"}, {"sub dir/bad\xff\xfe.bin", "gamma gamma"},
            {"one.txt", "1"},                 {"sub dir/one.txt", "22"},
            {"unique.dat", "unique"},
        };
        // clang-format on
        for (const auto& [name, bytes] : files) tree_.file(std::string("c/") + name, bytes);
        char* real = realpath(tree_.path("c").c_str(), nullptr);
        ASSERT_NE(real, nullptr);
        root_ = real;
        std::free(real);
    }

    // The groups a run must list, each as its files' host paths.
    static std::set<std::set<std::string>> expected_groups(bool alias) {
        const std::set<std::string> long_names = {"Long name 1.txt", "sub dir/Long name 1.txt"};
        const std::set<std::string> bad_names = {"bad\xff\xfe.bin", "sub dir/bad\xff\xfe.bin"};
        if (alias) return {long_names, bad_names, {"tab\there.txt", "sub dir/new\nline.txt"}};
        return {long_names, bad_names, {"one.txt", "sub dir/one.txt"}};
    }

    // A host path of the list, relative to the drive's root; "" (and a
    // failure) for one outside it.
    std::string relative(const std::string& host_path) {
        const std::string prefix = root_ + "/";
        if (host_path.rfind(prefix, 0) != 0) {
            ADD_FAILURE() << "outside the drive: " << host_path;
            return "";
        }
        return host_path.substr(prefix.size());
    }

    std::vector<Named> read_json_lines(const std::string& text) {
        std::vector<Named> named;
        size_t at = 0;
        for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::optional<JsonValue> group = json_lite::parse(text.substr(at, end - at));
            if (!group) {
                ADD_FAILURE() << "not JSON: " << text.substr(at, end - at);
                continue;
            }
            EXPECT_EQ(group->member_order, (std::vector<std::string>{"group", "size", "files"}));
            for (const JsonValue& file : (*group)["files"].items) {
                const bool bytes = file.has("path_bytes");
                std::string host =
                    bytes ? json_lite::base64_decode(file["path_bytes"].text).value_or("?") : file["path"].text;
                EXPECT_EQ(bytes, host.find('\xff') != std::string::npos) << "base64 exactly for names not UTF-8";
                const JsonValue& size =
                    (*group)["size"].kind == JsonValue::Kind::null ? file["size"] : (*group)["size"];
                named.push_back(
                    {static_cast<unsigned>((*group)["group"].number), file["dos"].text, relative(host), size.number});
            }
        }
        EXPECT_EQ(at, text.size()) << "every line ends in a line feed";
        return named;
    }

    std::vector<Named> read_nul_records(const std::string& text) {
        std::vector<Named> named;
        size_t at = 0;
        for (size_t end; (end = text.find('\0', at)) != std::string::npos; at = end + 1) {
            const std::string record = text.substr(at, end - at);
            const size_t tab1 = record.find('\t'), tab2 = record.find('\t', tab1 + 1);
            EXPECT_NE(tab2, std::string::npos) << record;
            named.push_back({static_cast<unsigned>(std::stoul(record.substr(0, tab1))), "",
                             relative(record.substr(tab2 + 1)), std::stoll(record.substr(tab1 + 1, tab2 - tab1 - 1))});
        }
        EXPECT_EQ(at, text.size()) << "every record ends in a NUL";
        return named;
    }

    // Checks the host list against the list file and the disk: the same
    // files in the same groups, each host path the file the DOS path names
    // (its directory, its size), the groups those expected.
    void check(const std::vector<Named>& hosts, const std::vector<Named>& listed, bool alias, bool with_dos) {
        ASSERT_EQ(hosts.size(), listed.size());
        std::map<unsigned, std::set<std::string>> groups;
        for (size_t i = 0; i < hosts.size(); ++i) {
            const Named& h = hosts[i];
            SCOPED_TRACE(h.host);
            EXPECT_EQ(h.group, listed[i].group) << "in list order, in its group";
            if (with_dos) {
                EXPECT_EQ(h.dos, listed[i].dos);
                const bool in_sub = h.host.rfind("sub dir/", 0) == 0;
                EXPECT_EQ(h.dos.rfind(in_sub ? "C:\\SUBDIR~1\\" : "C:\\", 0), 0u) << h.dos;
                EXPECT_EQ(h.dos.find('\\', in_sub ? 12 : 3), std::string::npos) << h.dos;
            }
            struct stat st {};
            ASSERT_EQ(lstat((root_ + "/" + h.host).c_str(), &st), 0);
            EXPECT_EQ(h.size, st.st_size);
            groups[h.group].insert(h.host);
        }
        std::set<std::set<std::string>> found;
        for (const auto& [group, files] : groups) found.insert(files);
        EXPECT_EQ(found, expected_groups(alias));
    }

    FixtureTree tree_;
    std::string root_;  // drive C: as the host names it
};

TEST_F(HostListE2E, EachFormNamesEveryListedFileInBothModes) {
    for (bool alias : {false, true}) {
        for (bool nul : {false, true}) {
            SCOPED_TRACE(std::string(alias ? "ALIAS" : "NAME") + (nul ? ", --host-list0" : ", --host-list"));
            const std::string host_list = tree_.path(nul ? "dupes.0" : "dupes.jsonl");
            ProcessOptions options;
            options.cwd = tree_.path("c");
            std::vector<std::string> argv = {
                KOZ_BINARY, "--drive",     "C=" + tree_.path("c"), nul ? "--host-list0" : "--host-list",
                host_list,  "/l=dupes.lst"};
            if (alias) argv.insert(argv.end() - 1, "/m=alias");
            const ProcessResult result = run_process(argv, options);
            ASSERT_EQ(result.exit_code, 0) << result.err;
            EXPECT_EQ(result.err.find("koz: "), std::string::npos) << "nothing to say: " << result.err;

            const std::vector<Named> listed = list_file_entries(read_host_file(tree_.path("c/DUPES.LST")));
            const std::string text = read_host_file(host_list);
            ASSERT_NO_FATAL_FAILURE(check(nul ? read_nul_records(text) : read_json_lines(text), listed, alias, !nul));
            unlink(tree_.path("c/DUPES.LST").c_str());
        }
    }
}

// An unattended run with a host list ends with the code of what it did,
// and says why on standard error.
TEST_F(HostListE2E, AnUnattendedRunEndsWithFourWhenTheHostListCannotBeWritten) {
    tree_.dir("is a directory");
    tree_.file("old.jsonl", "an older run's list\n");
    const struct {
        const char* what;
        std::string host_list;
        std::vector<std::string> args;
        int exit_code;
        std::vector<std::string> err_lines;
        bool listed;
        const char* host_list_text;  // nullptr: not to be looked at
        // clang-format off
    } cases[] = {
        {"no such directory", tree_.path("missing/d.jsonl"), {"/m=alias"}, 4,
         {"Unable to write the host list.", "Unable to write the list file DUPES.LST.",
          "koz: the host list " + tree_.path("missing/d.jsonl") + " could not be written: No such file or directory."},
         false, nullptr},
        {"a directory in its place", tree_.path("is a directory"), {}, 4,
         {"Unable to write the host list.", "could not be written: Is a directory."}, false, nullptr},
        {"nothing to list", tree_.path("old.jsonl"), {"/f=unique.*"}, 0, {}, false, ""},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessOptions options;
        options.cwd = tree_.path("c");
        std::vector<std::string> argv = {KOZ_BINARY, "--drive", "C=" + tree_.path("c"), "--host-list", c.host_list};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        argv.push_back("/l=dupes.lst");
        const ProcessResult result = run_process(argv, options);
        EXPECT_EQ(result.exit_code, c.exit_code) << result.err;
        for (const std::string& line : c.err_lines) EXPECT_NE(result.err.find(line), std::string::npos) << result.err;
        EXPECT_EQ(access(tree_.path("c/DUPES.LST").c_str(), F_OK) == 0, c.listed);
        if (c.host_list_text != nullptr) {
            EXPECT_EQ(read_host_file(c.host_list), c.host_list_text);
        }
    }
}

// The README's two recipes, as README gives them: its line that runs koz
// (with C: here) and the one that deletes every copy but the first of each
// group.  Names hold line feeds (one at the end), tabs, quotes, a leading
// '-' and bytes that are not UTF-8; exactly the extra copies go.
std::string readme_line_after(const std::string& readme, const std::string& start, size_t& at) {
    at = readme.find("\n    " + start, at);
    if (at == std::string::npos) return "";
    at += 5;
    return readme.substr(at, readme.find('\n', at) - at);
}

// Every regular file below `root`, by its path from there: its bytes.
std::map<std::string, std::string> files_below(const std::string& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file())
            files[entry.path().string().substr(root.size() + 1)] = read_host_file(entry.path());
    }
    return files;
}

TEST_F(HostListE2E, TheReadmesRecipesDeleteEveryCopyButTheFirstOfEachGroup) {
    for (const char* tool : {"jq", "perl", "base64", "xargs"}) {
        if (run_process({"sh", "-c", std::string("command -v ") + tool}).exit_code != 0)
            GTEST_SKIP() << tool << " is not installed";
    }
    // clang-format off
    const std::pair<const char*, const char*> more[] = {
        {"sub dir/ends in a line feed\n", "beta."},   {"-rf beta", "beta."},
        {"quote\"and\\back slash", "gamma gamma"}, {"sub dir/Long name 1.txt\n", "alpha"},
    };
    // clang-format on
    const std::string readme = read_host_file(std::string(KOZ_SOURCE_DIR) + "/README.md");
    for (const char* recipe_start : {"jq -r '", "perl -0ne '"}) {
        SCOPED_TRACE(recipe_start);
        size_t at = readme.find("To delete every copy but the first of each group");
        ASSERT_NE(at, std::string::npos);
        const std::string recipe = readme_line_after(readme, recipe_start, at);
        size_t koz_at = readme.rfind("\n    koz ", at);
        const std::string koz_line = readme_line_after(readme, "koz ", koz_at);
        ASSERT_TRUE(recipe.ends_with(" | xargs -0r rm --")) << recipe;
        ASSERT_NE(koz_line.find(" C=/data "), std::string::npos) << koz_line;

        // Afresh for each recipe: what the last one deleted is back, and
        // the last one's list file gone, wherever its name without a drive
        // put it.
        SetUp();
        for (const char* list : {"DUPES.LST", "c/DUPES.LST"}) std::filesystem::remove(tree_.path(list));
        for (const auto& [name, bytes] : more) tree_.file(std::string("c/") + name, bytes);
        std::vector<std::string> argv = {KOZ_BINARY};
        std::istringstream words(koz_line.substr(4));
        for (std::string word; words >> word;) argv.push_back(word == "C=/data" ? "C=" + root_ : word);
        ProcessOptions options;
        options.cwd = tree_.root();
        const ProcessResult koz = run_process(argv, options);
        ASSERT_EQ(koz.exit_code, 0) << koz.err;

        const bool nul = recipe.rfind("perl", 0) == 0;
        const std::string host_list = read_host_file(tree_.path(nul ? "dupes.0" : "dupes.jsonl"));
        const std::vector<Named> listed = nul ? read_nul_records(host_list) : read_json_lines(host_list);
        const auto before = files_below(root_);
        auto expected = before;
        for (size_t i = 1; i < listed.size(); ++i) {
            if (listed[i].group == listed[i - 1].group) expected.erase(listed[i].host);
        }
        const ProcessResult deleted = run_process({"sh", "-c", recipe}, options);
        EXPECT_EQ(deleted.exit_code, 0) << deleted.err;
        EXPECT_EQ(deleted.err, "");
        const auto after = files_below(root_);
        EXPECT_EQ(after, expected);
        // Whatever the list says: one file of each contents is left.
        std::map<std::string, int> copies_left, copies_before;
        for (const auto& [name, bytes] : before) ++copies_before[bytes];
        for (const auto& [name, bytes] : after) ++copies_left[bytes];
        for (const auto& [bytes, count] : copies_before) EXPECT_EQ(copies_left[bytes], 1) << bytes << ": " << count;
        EXPECT_EQ(before.size() - after.size(), 7u) << "groups of three, four and three, less their first";
    }
}

// The README's --keep recipe, run as it stands: every copy but the oldest
// of each group deleted, names with a tab or a line feed too; a name that
// is not UTF-8 (path_bytes) left alone, as the README says.
TEST_F(HostListE2E, TheReadmesKeepRecipeLeavesTheOldestCopyOfEachGroup) {
    if (run_process({"sh", "-c", "command -v jq"}).exit_code != 0) GTEST_SKIP() << "jq is not installed";
    const std::pair<const char*, int> ages[] = {{"Long name 1.txt", 10}, {"sub dir/Long name 1.txt", 20},
                                                {"tab\there.txt", 20},   {"sub dir/new\nline.txt", 10},
                                                {"bad\xff\xfe.bin", 20}, {"sub dir/bad\xff\xfe.bin", 10}};
    for (const auto& [name, days] : ages) {
        const time_t when = time(nullptr) - days * 86400;
        const timespec times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, tree_.path(std::string("c/") + name).c_str(), times, 0), 0) << name;
    }
    ProcessOptions options;
    options.cwd = tree_.path("c");
    const ProcessResult koz = run_process({KOZ_BINARY, "--drive", "C=" + tree_.path("c"), "--host-list",
                                           tree_.path("dupes.jsonl"), "--keep=oldest", "/m=alias", "/l=dupes.lst"},
                                          options);
    ASSERT_EQ(koz.exit_code, 0) << koz.err;

    const std::string readme = read_host_file(std::string(KOZ_SOURCE_DIR) + "/README.md");
    const size_t command = readme.find("--keep=oldest /m=alias /l=dupes.lst\n");
    ASSERT_NE(command, std::string::npos);
    const size_t from = readme.find("jq -j '", command);
    const std::string recipe = readme.substr(from, readme.find('\n', from) - from);
    ASSERT_NE(recipe.find("dupes.jsonl | xargs -0 -r rm --"), std::string::npos) << recipe;
    options.cwd = tree_.root();
    const ProcessResult script = run_process({"sh", "-c", recipe}, options);
    ASSERT_EQ(script.exit_code, 0) << script.err;

    for (const char* gone : {"Long name 1.txt", "sub dir/new\nline.txt"}) {
        EXPECT_NE(access(tree_.path(std::string("c/") + gone).c_str(), F_OK), 0) << gone;
    }
    for (const char* kept : {"sub dir/Long name 1.txt", "tab\there.txt", "bad\xff\xfe.bin", "sub dir/bad\xff\xfe.bin",
                             "one.txt", "sub dir/one.txt", "unique.dat"}) {
        EXPECT_EQ(access(tree_.path(std::string("c/") + kept).c_str(), F_OK), 0) << kept;
    }
}

// In a real terminal: the list is made, then files change, then F9.
TEST_F(HostListE2E, AFileReplacedOrRemovedAfterTheScanIsNotNamed) {
    const std::string host_list = tree_.path("dupes.jsonl");
    auto screen = start_koz({"--drive", "C=" + tree_.path("c"), "--host-list", host_list}, tree_.path("c"));
    ASSERT_TRUE(screen->wait_for("Select mode and drives to begin")) << screen->dump();
    ASSERT_TRUE(screen->press("F4", [&] { return cells_text(screen->line(6), 39, 5) == "ALIAS"; })) << screen->dump();
    ASSERT_TRUE(screen->press("F5", [&] { return cells_text(screen->line(5), 15, 6) == "6     "; })) << screen->dump();

    tree_.file("elsewhere", "alpha");  // the same bytes, another file
    ASSERT_EQ(rename(tree_.path("elsewhere").c_str(), tree_.path("c/Long name 1.txt").c_str()), 0);
    ASSERT_EQ(unlink(tree_.path("c/sub dir/new\nline.txt").c_str()), 0);
    ASSERT_TRUE(screen->press("F9", [&] { return screen->dump().find("KOZLIST.LOG") != std::string::npos; }))
        << screen->dump();
    ASSERT_TRUE(screen->press("Enter", [&] { return access(host_list.c_str(), F_OK) == 0; })) << screen->dump();
    ASSERT_TRUE(screen->wait_reading_keys()) << screen->dump();
    screen->keys({"Escape"});
    EXPECT_EQ(screen->wait_exit(std::chrono::seconds(20)), 0) << screen->dump();

    const std::vector<Named> listed = list_file_entries(read_host_file(tree_.path("c/KOZLIST.LOG")));
    EXPECT_EQ(listed.size(), 6u) << "the list file shows what was scanned";
    std::map<unsigned, std::set<std::string>> groups;
    for (const Named& named : read_json_lines(read_host_file(host_list))) groups[named.group].insert(named.host);
    std::set<std::set<std::string>> found;
    for (const auto& [group, files] : groups) found.insert(files);
    EXPECT_EQ(found,
              (std::set<std::set<std::string>>{
                  {"sub dir/Long name 1.txt"}, {"bad\xff\xfe.bin", "sub dir/bad\xff\xfe.bin"}, {"tab\there.txt"}}));
}

}  // namespace
