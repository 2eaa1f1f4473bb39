// On a generated tree, the groups ALIAS mode finds must be the duplicate sets
// an independent tool finds (fdupes -r, which like us takes hard links for
// one file).  Skipped where fdupes is not installed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "identify/content_identify.h"
#include "identify/identify_test_support.h"
#include "scan/drives.h"
#include "scan/walk.h"
#include "support/program_fixture.h"
#include "support/scratch_dir.h"

namespace {

using Groups = std::set<std::set<std::string>>;

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Directories and files with valid 8.3 lower-case names, so that a DOS path
// maps back to its host path by case alone.  Copies, runs of equal size with
// other contents, empty files.
void generate(const std::string& root, std::mt19937& random) {
    std::vector<std::string> dirs = {""};
    for (int d = 0; d < 12; ++d) {
        std::string dir = dirs[random() % dirs.size()] + "/d" + std::to_string(d);
        mkdir((root + dir).c_str(), 0755);
        dirs.push_back(dir);
    }
    std::vector<std::string> contents;
    for (int f = 0; f < 300; ++f) {
        std::string content;
        switch (random() % 4) {
        case 0:  // a copy of an earlier file
            content = contents.empty() ? "x" : contents[random() % contents.size()];
            break;
        case 1:  // the same size as many others, other bytes
            content = std::string(64, 'a');
            content[random() % 64] = static_cast<char>('b' + random() % 20);
            break;
        case 2:
            content = std::string(random() % 3 == 0 ? 0 : 1 + random() % 3000, static_cast<char>('a' + random() % 3));
            break;
        default: content = std::to_string(random());
        }
        contents.push_back(content);
        std::string path = root + dirs[random() % dirs.size()] + "/f" + std::to_string(f) + ".dat";
        std::ofstream(path, std::ios::binary) << content;
    }
}

Groups fdupes_groups(const std::string& root) {
    Groups groups;
    FILE* out = popen(("fdupes -r '" + root + "' 2>/dev/null").c_str(), "r");
    std::set<std::string> group;
    char line[4096];
    while (out && std::fgets(line, sizeof line, out)) {
        std::string path(line);
        if (!path.empty() && path.back() == '\n') path.pop_back();
        if (path.empty()) {
            if (!group.empty()) groups.insert(group);
            group.clear();
        } else {
            group.insert(path);
        }
    }
    if (!group.empty()) groups.insert(group);
    if (out) pclose(out);
    return groups;
}

Groups koz_groups(const std::string& root) {
    std::map<uint32_t, std::set<std::string>> by_number;
    for (int32_t k = 0; k < dup_count; ++k) {
        const FileEntry* entry = listed_file(k);
        char path[81];
        dir_path(path, entry->dir);
        std::string dos = std::string(path + 2) + entry->name;  // without "C:"
        std::replace(dos.begin(), dos.end(), '\\', '/');
        by_number[uint32_t{entry->group}].insert(root + lower(dos));
    }
    Groups groups;
    for (auto& [number, members] : by_number) groups.insert(members);
    return groups;
}

TEST(FdupesCrosscheck, AliasGroupsAreTheDuplicateSetsFdupesFinds) {
    if (std::system("command -v fdupes >/dev/null 2>&1") != 0) GTEST_SKIP() << "fdupes is not installed";
    for (unsigned seed : {1u, 2u, 3u}) {
        const std::string root = make_scratch_dir("koz-fdupes");
        std::mt19937 random(seed);
        generate(root, random);
        scan_drive_c(root);
        sort_by_size();
        identify_by_content();
        EXPECT_EQ(koz_groups(root), fdupes_groups(root)) << "seed " << seed;
        EXPECT_GT(dup_count, 0);
        std::system(("rm -rf '" + root + "'").c_str());
    }
}

}  // namespace
