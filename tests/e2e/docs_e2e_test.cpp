// README and doc/HACKING.md against the tree: every file they name in
// backquotes is there, and every name with an underscore (a function, a
// variable, a library) is one the code has, so neither tells of code that
// has moved or gone.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "support/host_file.h"

namespace {

namespace fs = std::filesystem;

const fs::path source = KOZ_SOURCE_DIR;

// Every word of the code's own files, and the libraries koz_library makes.
std::set<std::string> words_of_the_code() {
    std::set<std::string> words;
    const std::regex word(R"([A-Za-z_][A-Za-z0-9_]*)");
    const std::regex library(R"(koz_library\((\w+))");
    auto take = [&](const fs::path& file) {
        const std::string text = read_host_file(file);
        for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it) words.insert(it->str());
        for (std::sregex_iterator it(text.begin(), text.end(), library), end; it != end; ++it)
            words.insert("koz_" + (*it)[1].str());
    };
    for (const char* file : {"CMakeLists.txt", "test.sh", "koz.sh"}) take(source / file);
    for (const char* dir : {"src", "tests", "scripts", "cmake", "bench", "fuzz"}) {
        for (const auto& entry : fs::recursive_directory_iterator(source / dir)) {
            if (entry.is_regular_file() && entry.file_size() <= 1'000'000) take(entry.path());
        }
    }
    return words;
}

// A build directory is made by the script that builds it, so a fresh clone
// has none: what counts is that test.sh or bench/fuzz.sh makes that one.
bool made_by_a_build_script(const std::string& path) {
    const std::string name = path.substr(6, path.find('/', 6) - 6);
    const std::regex made("run_config " + name + " |build/" + name + "\"");
    return std::regex_search(read_host_file(source / "test.sh"), made) ||
           std::regex_search(read_host_file(source / "bench/fuzz.sh"), made);
}

// A path of the tree as the docs spell it: from the top, or from src/ or
// src/platform/ where the docs speak of the program's folders.
bool in_the_tree(const std::string& path) {
    if (path.rfind("build/", 0) == 0) return made_by_a_build_script(path);
    for (const fs::path& base : {source, source / "src", source / "src/platform", source / "tests"}) {
        if (fs::exists(base / path)) return true;
    }
    return false;
}

TEST(Docs, EveryFileAndNameTheyGiveIsInTheCode) {
    const std::set<std::string> words = words_of_the_code();
    const std::regex quoted("`([^`\n]+)`");
    const std::regex path(R"([\w.-]+(/[\w.-]*)+)");
    const std::regex name(R"([A-Za-z]\w*_\w*(\(\))?)");
    for (const char* doc : {"README.md", "doc/HACKING.md"}) {
        const std::string text = read_host_file(source / doc);
        ASSERT_FALSE(text.empty()) << doc;
        int checked = 0;
        for (std::sregex_iterator it(text.begin(), text.end(), quoted), end; it != end; ++it) {
            const std::string token = (*it)[1].str();
            // What an install puts under its prefix is no file of the tree.
            if (std::regex_match(token, path) && token.rfind("bin/", 0) != 0 && token.rfind("share/", 0) != 0) {
                EXPECT_TRUE(in_the_tree(token)) << doc << " names " << token;
                ++checked;
            } else if (std::regex_match(token, name)) {
                EXPECT_TRUE(words.count(token.substr(0, token.find('(')))) << doc << " names " << token;
                ++checked;
            }
        }
        EXPECT_GT(checked, 0) << doc;
    }
}

}  // namespace
