// The tests of image drives: images made with mtools in a scratch
// directory, mapped as drives, and what the DOS calls show of them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/dos/dos_test_support.h"
#include "support/fat_images.h"
#include "support/scratch_dir.h"

namespace imagetest {

namespace fs = std::filesystem;
using fat_images::Image;
using fat_images::varied_bytes;

class ImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const std::string missing = fat_images::missing_tools(); !missing.empty()) GTEST_SKIP() << missing;
        root_ = make_scratch_dir("koz-images");
        dostest::critical_calls = 0;
    }
    void TearDown() override {
        plat::dos_reset();
        if (!root_.empty()) fs::remove_all(root_);
    }

    std::string at(const std::string& name) const { return (root_ / name).string(); }
    // These drives ("D", "/x/floppy.img"), a fresh DOS personality; "" or the refusal.
    std::string map(const std::vector<std::pair<char, std::string>>& drives) {
        std::vector<plat::DriveOption> options;
        for (const auto& [letter, where] : drives) options.push_back(dostest::drive_option(letter, where));
        const std::string refused = dostest::map_drives(options, root_.string());
        dos_set_critical_error_hook(dostest::count_critical);
        return refused;
    }

    fs::path root_;
};

// What find-first and find-next show, every entry below `dir` ("D:\\")
// depth first as mdir lists them, in mdir's terms.
inline void walk(const std::string& dir, const std::string& shown_dir, std::vector<fat_images::Shown>& out) {
    FindRecord found{};
    std::vector<std::string> subdirectories;
    for (int result = dos_find_first((dir + "*.*").c_str(), FA_HIDDEN | FA_SYSTEM | FA_DIREC, &found); result == 0;
         result = dos_find_next(&found)) {
        const std::string name = found.name;
        if (name == "." || name == "..") continue;
        fat_images::Shown entry;
        entry.path = shown_dir + name;
        entry.directory = (found.attrib & FA_DIREC) != 0;
        entry.size = found.size;
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %d:%02d", 1980 + (found.date >> 9), found.date >> 5 & 0x0F,
                      found.date & 0x1F, found.time >> 11, found.time >> 5 & 0x3F);
        entry.stamp = stamp;
        for (const auto& [bit, letter] :
             {std::pair{FA_ARCH, 'A'}, {FA_SYSTEM, 'S'}, {FA_HIDDEN, 'H'}, {FA_RDONLY, 'R'}})
            if (!entry.directory && (found.attrib & bit) != 0) entry.attributes += letter;
        out.push_back(entry);
        if (entry.directory) subdirectories.push_back(name);
    }
    // mdir lists a directory whole, then its subdirectories.
    for (const std::string& sub : subdirectories) walk(dir + sub + "\\", shown_dir + sub + "\\", out);
}

inline std::vector<fat_images::Shown> walked(char drive) {
    std::vector<fat_images::Shown> out;
    walk(std::string(1, drive) + ":\\", "", out);
    return out;
}

// Everything a handle reads, in reads of `chunk` bytes.
inline std::string read_all(int handle, unsigned chunk = 1000) {
    std::string bytes;
    std::vector<char> buffer(chunk);
    for (int got; (got = dos_read(handle, buffer.data(), chunk)) > 0;)
        bytes.append(buffer.data(), static_cast<size_t>(got));
    return bytes;
}

}  // namespace imagetest
