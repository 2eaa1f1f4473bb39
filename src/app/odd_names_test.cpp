// Host names DOS never had: every byte value a name may hold, names of 255
// bytes, and a tree deeper than a DOS path of 67 characters reaches.  The
// scan goes on, every name shown is a valid 8.3 name, and the list is
// written.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "support/screen_text.h"
#include "ui/keyboard.h"

namespace {

namespace fs = std::filesystem;

bool valid_dos_name(const std::string& name) {
    static const std::string allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'()-@^_`{}~";
    const size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    const std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
    if (dot != std::string::npos && ext.empty()) return false;
    return (base + ext).find_first_not_of(allowed) == std::string::npos;
}

// Every byte from 1 to 255 but '/': one name per byte (but "." alone),
// then runs of 20 bytes, then names of 255 bytes.
std::vector<std::string> odd_names() {
    std::vector<std::string> names;
    std::string every;
    for (int byte = 1; byte <= 255; ++byte) {
        if (byte == '/') continue;
        every += static_cast<char>(byte);
        if (byte != '.') names.emplace_back(1, static_cast<char>(byte));
    }
    for (size_t from = 0; from < every.size(); from += 20) names.push_back(every.substr(from, 20));
    names.push_back(std::string(255, 'x'));
    names.push_back(every.substr(0, 255));
    std::string dotted;
    while (dotted.size() < 250) dotted += "a.b ";
    names.push_back(dotted.substr(0, 255));
    return names;
}

// Levels of 8-character directories: C:\ONE\ plus n of them passes 67
// characters at the seventh.
constexpr int DEEP_LEVELS = 9;
std::string level_name(int level) { return "LEVEL" + std::to_string(100 + level); }

class OddNames : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = make_scratch_dir("koz-names");
        fs::create_directory(root_ / "out");
        // The same names in two directories, so that NAME mode lists them all.
        for (const char* dir : {"ONE", "TWO"}) {
            fs::create_directories(root_ / "drive" / dir);
            for (const std::string& name : odd_names()) std::ofstream(root_ / "drive" / dir / name) << name;
            fs::path deep = root_ / "drive" / dir;
            for (int level = 1; level <= DEEP_LEVELS; ++level) {
                deep /= level_name(level);
                fs::create_directory(deep);
                std::ofstream(deep / ("DEEP" + std::to_string(level) + ".TXT")) << level;
            }
        }
        config_.drives = {{'C', (root_ / "drive").string()}, {'D', (root_ / "out").string()}};
        config_.cwd = (root_ / "drive").string();
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
    HeadlessConfig config_;
};

std::vector<std::string> entry_lines(const std::string& list) {
    std::vector<std::string> lines;
    std::istringstream in(list);
    bool past_header = false;
    for (std::string line; std::getline(in, line);) {
        if (past_header && line.size() > 100) lines.push_back(line);
        past_header = past_header || line.find("  Filename") == 0;
    }
    return lines;
}

TEST_F(OddNames, TheScanGoesOnAndEveryNameShownIsA83Name) {
    std::vector<std::vector<std::string>> screens;
    const std::string list_path = "D:\\NAMES.LST";
    const int code = run_program(config_, {}, [&] {
        headless_instant_delays(true);
        std::vector<uint16_t> keys = {READ_KEY_F5, READ_KEY_END, READ_KEY_F9};
        for (char c : list_path) keys.push_back(static_cast<uint8_t>(c));
        keys.push_back(READ_KEY_ENTER);
        feed_keys_when_read(keys, &screens);
    });
    EXPECT_EQ(code, 0);

    std::ifstream in(root_ / "out" / "NAMES.LST", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::vector<std::string> lines = entry_lines(text.str());

    // Each odd name in both directories, and the DEEP files of every level
    // whose directory path stays within 67 characters.
    size_t shallow_levels = 0;
    std::string dir = "C:\\ONE\\";
    for (int level = 1; level <= DEEP_LEVELS; ++level) {
        dir += level_name(level) + "\\";
        if (dir.size() - 1 <= 67) shallow_levels = static_cast<size_t>(level);
    }
    ASSERT_GT(shallow_levels, 0u);
    ASSERT_LT(shallow_levels, static_cast<size_t>(DEEP_LEVELS)) << "the tree must go beyond the limit";
    EXPECT_EQ(lines.size(), 2 * (odd_names().size() + shallow_levels));

    std::set<std::string> names_in[2];
    for (const std::string& line : lines) {
        const std::string name = trimmed_end(line.substr(0, 12));
        EXPECT_TRUE(valid_dos_name(name)) << "'" << name << "' in " << line;
        const std::string path = trimmed_end(line.substr(14, 66));
        if (path == "C:\\ONE\\") names_in[0].insert(name);
        if (path == "C:\\TWO\\") names_in[1].insert(name);
        for (int level = static_cast<int>(shallow_levels) + 1; level <= DEEP_LEVELS; ++level) {
            EXPECT_EQ(name.find("DEEP" + std::to_string(level) + "."), std::string::npos) << line;
        }
    }
    EXPECT_EQ(names_in[0].size(), odd_names().size()) << "one name per host file, none twice in a directory";
    EXPECT_EQ(names_in[0], names_in[1]);

    // The list window showed the same names, the bar at the last entry.
    ASSERT_GE(screens.size(), 3u);
    size_t rows_seen = 0;
    for (const std::string& row : screens[2]) {
        // A row: the tag mark, the name in 12 cells, two blanks, the path.
        size_t path = row.find("C:\\ONE\\");
        if (path == std::string::npos) path = row.find("C:\\TWO\\");
        if (path == std::string::npos || path < 14) continue;
        ++rows_seen;
        EXPECT_TRUE(valid_dos_name(trimmed_end(row.substr(path - 14, 12)))) << row;
    }
    EXPECT_EQ(rows_seen, 14u) << "a full window of rows";
}

}  // namespace
