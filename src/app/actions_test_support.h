// The file actions' tests work on real files: drive C is a fresh temporary
// directory, the table is built from find-first of each file (so sizes and
// stamps match what is on disk) and the list is set up as identification
// leaves it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "actions/delete.h"
#include "actions/mark_compare.h"
#include "actions/tags.h"
#include "app/key_loop.h"
#include "core/driver_state.h"
#include "core/driver_state_writes.h"
#include "core/file_table_writes.h"
#include "core/key_loop_state_writes.h"
#include "core/tag_state_writes.h"
#include "platform/bios.h"
#include "platform/video.h"
#include "support/popup_table.h"
#include "support/program_fixture.h"
#include "support/scratch_dir.h"
#include "support/screen_text.h"
#include "ui/keyboard.h"
#include "ui/list_window.h"
#include "ui/popup_images.h"

namespace actions_test {

namespace fs = std::filesystem;

// Where things are on screen.
constexpr int STATUS_ROW = 8;
constexpr int LIST_SCREEN_ROW = 10;  // list_window's row 0
constexpr int LIST_SCREEN_COL = 1;
constexpr int MESSAGE_ROW = 12;  // the message box's text row

// Colour attributes of a list row, and of the window's blank cells.
constexpr uint8_t ATTR_REST = 0x57;
constexpr uint8_t ATTR_MARKED = 0xDE;
constexpr uint8_t ATTR_BAR = 0x1E;
constexpr uint8_t ATTR_BAR_ON_MARKED = 0x9E;
constexpr uint8_t ATTR_BLANK = 0x5E;

class ActionTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = make_scratch_dir("koz-actions");
        HeadlessConfig config;
        config.drives = {{'C', root_.string()}};
        start_program_screen(config);
        // The message box puts back what lay beneath it; a stand-in of one
        // cell leaves the rest of its text on screen to be read.
        static const Cell stand_in_image[1] = {make_cell(' ', 0x4F)};
        message_popup = popup_register(9, 9, 1, 1, 0, 0x08, stand_in_image);
        ASSERT_GE(message_popup, 0);
        start_case();
    }
    void TearDown() override { fs::remove_all(root_); }

    // An empty drive, an empty table and a list window with nothing on it.
    void start_case() {
        for (const auto& item : fs::directory_iterator(root_)) fs::remove_all(item.path());
        table_reset();
        directories_.clear();
        scan_order_.clear();
        writable::current_drive = 2;
        writable::ScanMode = MODE_NAME;
        writable::tagged_count = 0;
        reset_list_state();
        win_clear(list_window);
        clear_key_queue();
        while (headless_keys_left() > 0) bios_read_key();
    }

    // "SUB/NAME" names a file in a subdirectory of the root.
    fs::path host(const std::string& name) const { return root_ / name; }
    void write(const std::string& name, const std::string& content) const {
        fs::create_directories(host(name).parent_path());
        std::ofstream(host(name), std::ios::binary) << content;
    }
    bool on_disk(const std::string& name) const { return fs::exists(host(name)); }
    void make_read_only(const std::string& name) const {
        fs::permissions(host(name), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }

    // Adds the files to the table in this order, as a walk finds them.
    void scan(const std::vector<std::string>& names) {
        int32_t drive = add_dir_entry(0, "C:");
        for (const std::string& name : names) {
            std::string dos_path = "C:\\" + name;
            for (char& c : dos_path) c = c == '/' ? '\\' : c;
            FindRecord found{};
            ASSERT_EQ(dos_find_first(dos_path.c_str(), 0x07, &found), 0) << name;
            add_file_entry(directory_of(drive, name), &found.attrib, dos_find_file_id(&found));
            scan_order_.push_back(name);
        }
        build_index();
    }

    // The list shows these groups in this order, numbered from 1, as
    // identification leaves it.  The unlisted files are scanned first and
    // the listed ones in list order, so the last listed file is the newest
    // record; FileIndex holds one unlisted file, the listed ones in list
    // order, then the other unlisted ones, which is not the chain's order.
    void scan_and_list(const std::vector<std::vector<std::string>>& groups,
                       const std::vector<std::string>& unlisted = {"SOLO1", "SOLO2"}) {
        std::vector<std::string> listed;
        for (const auto& group : groups) listed.insert(listed.end(), group.begin(), group.end());
        std::vector<std::string> order = unlisted;
        order.insert(order.end(), listed.begin(), listed.end());
        scan(order);
        std::vector<std::string> index_order;
        if (!unlisted.empty()) index_order.push_back(unlisted.front());
        index_order.insert(index_order.end(), listed.begin(), listed.end());
        for (size_t i = 1; i < unlisted.size(); ++i) index_order.push_back(unlisted[i]);
        std::map<std::string, int32_t> offsets;
        for (int32_t i = 0; i < file_count; ++i) offsets[name_of(file_at(FileIndex[i]))] = FileIndex[i];
        for (size_t i = 0; i < index_order.size(); ++i) writable::FileIndex[i] = offsets.at(index_order[i]);
        const int32_t first_listed = unlisted.empty() ? 0 : 1;
        writable::dup_count = 0;
        uint32_t group_number = 0;
        for (const auto& group : groups) {
            group_number += 1;
            for (size_t m = 0; m < group.size(); ++m, ++writable::dup_count) {
                writable::DupList[dup_count] = first_listed + dup_count;
                writable_listed_file(dup_count)->group = group_number;
            }
        }
        writable::group_count = static_cast<int32_t>(group_number);
    }

    // Files of each group with the same bytes, each group its own size.
    void write_groups(const std::vector<std::vector<std::string>>& groups) const {
        for (size_t g = 0; g < groups.size(); ++g) {
            for (const std::string& name : groups[g]) write(name, std::string(g + 3, static_cast<char>('a' + g)));
        }
        write("SOLO1", "only one of these");
        write("SOLO2", "and one of these");
    }

    void tag(const std::string& name) {
        for (int32_t k = 0; k < dup_count; ++k) {
            if (name_of(listed_file(k)) == name) {
                writable_listed_file(k)->flags |= FLAG_TAGGED;
                writable::tagged_count += 1;
                return;
            }
        }
        ADD_FAILURE() << name << " is not listed";
    }

    // What the key loop does each time it starts, and its first pass's bar.
    static void show_list() {
        writable::first_key_loop = 0;
        key_loop_enter();
        draw_cursor_bar();
    }

    // One key as the key loop serves it, then the next pass's bar.
    static void press(uint16_t key) {
        key_loop_serve(key);
        draw_cursor_bar();
    }

    static void move_to(int32_t k) {
        press(READ_KEY_HOME);
        for (int32_t i = 0; i < k; ++i) press(READ_KEY_DOWN);
    }

    // ---- What can be seen ----------------------------------------------------
    static std::string status_line() { return trimmed(headless_screen_row(STATUS_ROW)); }
    // Blanks the row the message box writes its text on, so that the next
    // message can be read there.
    static void blank_message_row() {
        uint8_t* screen = video_memory(COLOR_TEXT_SEGMENT);
        for (int col = 0; col < SCREEN_COLS; ++col) screen[MESSAGE_ROW * SCREEN_ROW_BYTES + col * 2] = ' ';
    }
    static std::string message_row() { return headless_screen_row(MESSAGE_ROW); }
    static std::string screen_row(int row) {
        return headless_screen_row(LIST_SCREEN_ROW + row).substr(LIST_SCREEN_COL, LIST_ROW_WIDTH);
    }
    // The attribute of every cell of a list row, or -1 when they differ.
    static int row_attr(int row) {
        uint8_t first = headless_screen_attr(LIST_SCREEN_ROW + row, LIST_SCREEN_COL);
        for (int col = 1; col < LIST_ROW_WIDTH; ++col) {
            if (headless_screen_attr(LIST_SCREEN_ROW + row, LIST_SCREEN_COL + col) != first) return -1;
        }
        return first;
    }
    // The colours of the first rows: '.' at rest, 'M' marked, 'B' the bar,
    // '*' the bar on the marked entry, ' ' blank window.
    static std::string row_colours(int rows) {
        std::string colours;
        for (int row = 0; row < rows; ++row) {
            switch (row_attr(row)) {
            case ATTR_REST: colours += '.'; break;
            case ATTR_MARKED: colours += 'M'; break;
            case ATTR_BAR: colours += 'B'; break;
            case ATTR_BAR_ON_MARKED: colours += '*'; break;
            case ATTR_BLANK: colours += ' '; break;
            default: colours += '?'; break;
            }
        }
        return colours;
    }
    static bool list_window_blank() {
        for (int row = 0; row < LIST_ROWS; ++row) {
            if (trimmed(screen_row(row)) != "" || row_attr(row) != ATTR_BLANK) return false;
        }
        return true;
    }
    // Rows of the window that start with the tag mark.
    static int marks_on_screen() {
        int marks = 0;
        for (int row = 0; row < LIST_ROWS; ++row) marks += screen_row(row)[0] == '\x10' ? 1 : 0;
        return marks;
    }

    // ---- The tables ------------------------------------------------------------
    // "SUB/NAME" for a record in C:\SUB\.
    static std::string name_of(const FileEntry* entry) {
        char path[81];
        dir_path(path, entry->dir);
        std::string name = std::string(path).substr(3) + entry->name;
        for (char& c : name) c = c == '\\' ? '/' : c;
        return name;
    }
    static std::vector<std::string> listed_names() {
        std::vector<std::string> names;
        for (int32_t k = 0; k < dup_count; ++k) names.push_back(name_of(listed_file(k)));
        return names;
    }
    static std::vector<std::string> index_names() {
        std::vector<std::string> names;
        for (int32_t i = 0; i < file_count; ++i) names.push_back(name_of(file_at(FileIndex[i])));
        return names;
    }
    // The prev_file chain from the newest record, at most a few more links
    // than there are files (a loop would never end).
    static std::vector<std::string> chain_names() {
        std::vector<std::string> names;
        for (int32_t offset = last_file; offset != 0 && names.size() <= static_cast<size_t>(file_count) + 2;
             offset = file_at(offset)->prev_file) {
            names.push_back(name_of(file_at(offset)));
        }
        return names;
    }
    // 'x' for each listed entry whose record is tagged, '.' otherwise.
    static std::string tag_bits(int32_t count) {
        std::string bits;
        for (int32_t k = 0; k < count; ++k) bits += (listed_file(k)->flags & FLAG_TAGGED) ? 'x' : '.';
        return bits;
    }
    // The same, read from the first rows of the window.
    static std::string marks_shown(int rows) {
        std::string marks;
        for (int row = 0; row < rows; ++row) marks += screen_row(row)[0] == '\x10' ? 'x' : '.';
        return marks;
    }
    static int tags_in_list() {
        int tags = 0;
        for (int32_t k = 0; k < dup_count; ++k) tags += (listed_file(k)->flags & FLAG_TAGGED) ? 1 : 0;
        return tags;
    }
    // The scan order without the given files, newest first, as the chain must read.
    std::vector<std::string> chain_without(const std::vector<std::string>& deleted) const {
        std::vector<std::string> names;
        for (auto name = scan_order_.rbegin(); name != scan_order_.rend(); ++name) {
            if (std::find(deleted.begin(), deleted.end(), *name) == deleted.end()) names.push_back(*name);
        }
        return names;
    }

    fs::path root_;
    std::vector<std::string> scan_order_;

private:
    int32_t directory_of(int32_t drive, const std::string& name) {
        size_t slash = name.find('/');
        if (slash == std::string::npos) return drive;
        std::string sub = name.substr(0, slash);
        auto known = directories_.find(sub);
        if (known != directories_.end()) return known->second;
        return directories_[sub] = add_dir_entry(drive, sub.c_str());
    }
    std::map<std::string, int32_t> directories_;
};

}  // namespace actions_test
