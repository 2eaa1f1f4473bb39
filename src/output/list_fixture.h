// What the tests of the list file and of its dialog share: drive C: over a
// fresh host directory, a fixed clock, a duplicate list built from find
// data, and the list file's bytes put together from its column rules.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "core/driver_state_writes.h"
#include "core/file_table_writes.h"
#include "core/output_state_writes.h"
#include "output/output_dialog.h"
#include "platform/headless.h"
#include "support/dos_stamp.h"
#include "support/host_file.h"
#include "support/program_fixture.h"
#include "support/scratch_dir.h"
#include "support/screen_text.h"
#include "ui/key_names.h"
#include "ui/keyboard.h"

namespace listtest {

// The list dialog's messages, as its message line shows them.
constexpr const char* DIRECTORY_TEXT = "That is a DIRECTORY. Hit a key...";
constexpr const char* READ_ONLY_TEXT = "That is a READ ONLY file. Hit a key...";
constexpr const char* HIDDEN_TEXT = "That is a HIDDEN or SYSTEM file. Hit a key...";
constexpr const char* EXISTS_TEXT = "File exists. Hit A,W,R to APPEND, WRITE OVER or RE-TYPE.";
constexpr const char* OPEN_FAILED_TEXT = "Unable to open the file. Hit a key...";
constexpr const char* WRITE_FAILED_TEXT = "Unable to write the file. Hit a key...";
constexpr const char* BEING_WRITTEN_TEXT = "List of duplicate files being written.";

// The local time the platform's clock reports for this date and time.
inline std::time_t local_time(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

inline void write_host(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// ---- The list file's text ---------------------------------------------------------

// Column names start at columns 2, 24, 85, 96, 108 and 118 of 123.
inline std::string column_header() {
    std::string line(123, ' ');
    const std::pair<size_t, const char*> names[] = {{2, "Filename"}, {24, "Pathname"}, {85, "Date"},
                                                    {96, "Time"},    {108, "Size"},    {118, "Group"}};
    for (const auto& [col, name] : names) line.replace(col, std::strlen(name), name);
    return line;
}

constexpr const char* names_sentence = "Duplicates found by comparison of file NAMES.";
constexpr const char* alias_sentence = "Duplicates found by comparison of contents using ALIAS mode.";

// date "3/5/1990", time "14:07:28".
inline std::string expected_header(const std::string& path, const std::string& date, const std::string& time,
                                   const char* sentence) {
    // (113 - 16) / 2 blanks: 16 is the length of " KOZ - V%d.%02d ".
    return std::string(48, ' ') + " KOZ - V2.61 \r\n" + "\r\n" + "Duplicate file list " + path + " created on " + date +
           " at " + time + "\r\n" + "\r\n" + sentence + "\r\n" + "\r\n" + "\r\n" + column_header() + "\r\n" + "\r\n";
}

// One entry line from its shown fields: the name padded to 12, the path
// padded or cut to 66, the rest as they appear.
inline std::string entry_line(const std::string& name, const std::string& path, const std::string& date,
                              const std::string& time, const std::string& size, const std::string& group) {
    return padded(name, 12) + "  " + padded(path, 66) + "  " + date + "  " + time + "  " + size + "   " + group +
           "\r\n";
}

// ---- A duplicate list ------------------------------------------------------------------

struct Listed {
    std::string name;
    std::string dir = "C:\\DOCS\\";  // the directory's full path
    uint32_t group = 1;
    int64_t size = 1234;
    uint16_t date = dos_date(1995, 6, 15);
    uint16_t time = dos_time(9, 30, 0);
    DosFileId file_id{};  // the host file's, where a test has one
};

// The line of a file as find-first reported it, in that directory.
inline Listed listed_as_found(const FindRecord& found, const std::string& dir, uint32_t group) {
    return {.name = found.name,
            .dir = dir,
            .group = group,
            .size = found.size,
            .date = found.date,
            .time = found.time,
            .file_id = dos_find_file_id(&found)};
}

// The line of the file a search of the directory's name finds.
inline Listed listed_by_search(const std::string& name, const std::string& dir, uint32_t group) {
    FindRecord found{};
    EXPECT_EQ(dos_find_first((dir + name).c_str(), 0, &found), 0) << dir << name;
    return listed_as_found(found, dir, group);
}

// Drives C: and D: over fresh host directories, the program's screen, and
// the clock at the 5th of March 1990, 14:07:28.
class ListTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = make_scratch_dir("koz-list");
        std::filesystem::create_directory(root_ / "C");
        std::filesystem::create_directory(drive_d());
        HeadlessConfig config;
        config.drives = {{'C', drive_c().string()}, {'D', drive_d().string()}};
        config.cwd = drive_c().string();
        config.console_keyboard = console_keyboard_;
        start_program_screen(config);
        directories_.clear();  // an earlier table's, should a test start again
        headless_set_clock(local_time(1990, 3, 5, 14, 7, 28));
        std::strcpy(writable::list_file_path, "KOZLIST.LOG");
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // Set before SetUp: the keys pushed are a person's, at a terminal.
    bool console_keyboard_ = false;

    // Line k of the list shows lines[k].  The DupList positions are not in
    // FileIndex order, and one more file is scanned but not listed, so only
    // DupList decides what is written.
    void make_list(const std::vector<Listed>& lines) {
        Listed unlisted{.name = "ALONE.TXT", .group = 0};
        add(unlisted);
        for (const Listed& line : lines) add(line);
        build_index();
        // FileIndex holds the newest file first; the unlisted one is last.
        const auto count = static_cast<int32_t>(lines.size());
        for (int32_t k = 0; k < count; ++k) writable::DupList[k] = count - 1 - k;
        writable::dup_count = count;
        for (int32_t k = 0; k < count; ++k) writable_listed_file(k)->group = lines[static_cast<size_t>(k)].group;
    }

    std::filesystem::path drive_c() const { return root_ / "C"; }
    std::filesystem::path drive_d() const { return root_ / "D"; }
    // A file or directory of drive C:.
    std::filesystem::path host(const std::string& relative) const { return drive_c() / relative; }

    std::filesystem::path root_;  // holds both drives

private:
    void add(const Listed& line) {
        FindRecord found{};
        found.attrib = FA_ARCH;
        found.time = line.time;
        found.date = line.date;
        found.size = line.size;
        std::snprintf(found.name, sizeof found.name, "%s", line.name.c_str());
        // As a scan adds it: on the drive of its directory.
        const uint8_t was = current_drive;
        const int32_t dir = directory(line.dir);
        writable::current_drive = static_cast<uint8_t>(line.dir[0] - 'A');
        add_file_entry(dir, &found.attrib, line.file_id);
        writable::current_drive = was;
    }

    // The DirEntry of "C:\A\B\", made on first use.
    int32_t directory(const std::string& path) {
        int32_t parent = 0;
        size_t from = 0;
        for (size_t end = path.find('\\'); end != std::string::npos; end = path.find('\\', from)) {
            const std::string prefix = path.substr(0, end + 1);
            auto known = directories_.find(prefix);
            if (known == directories_.end()) {
                const std::string name = path.substr(from, end - from);
                known = directories_.emplace(prefix, add_dir_entry(parent, name.c_str())).first;
            }
            parent = known->second;
            from = end + 1;
        }
        return parent;
    }

    std::map<std::string, int32_t> directories_;
};

// The message lines the list output dialog showed, one for each key it
// waited for: its key reader while a test runs.
inline std::vector<std::string> messages_seen;
constexpr int MESSAGE_SCREEN_ROW = 12;  // row 4 of output_path_popup, at row 8

inline uint16_t note_message_and_read_key(int) {
    messages_seen.push_back(trimmed(headless_screen_row(MESSAGE_SCREEN_ROW).substr(10, 60)));
    if (messages_seen.size() > 200) {
        ADD_FAILURE() << "the dialog keeps reading keys";
        return READ_KEY_ESC;
    }
    return read_key(0);
}

inline bool saw(const char* message) {
    for (const std::string& seen : messages_seen) {
        if (seen == message) return true;
    }
    return false;
}

}  // namespace listtest
