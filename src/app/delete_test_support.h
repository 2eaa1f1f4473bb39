// The deletion tests' cases: groups listed as identification leaves them,
// then tags, a mark, read-only files and files changed or gone behind the
// program's back; F8 with the answers given; and afterwards the disk, the
// tables, the counters and the screen.
#pragma once

#include <chrono>

#include "app/actions_test_support.h"
#include "core/driver_state_writes.h"
#include "core/identify_state_writes.h"
#include "identify/content_identify.h"

namespace actions_test {

enum class StampChange { Size, Time, Date };

constexpr const char* KEPT_ONE = "1 tagged file kept: the last copy of its contents.";

struct DeleteCase {
    const char* what;
    std::vector<std::vector<std::string>> groups;
    int16_t mode = MODE_NAME;
    std::vector<std::string> tagged = {};
    std::vector<std::string> read_only = {};
    std::vector<std::string> gone = {};                             // removed from disk after the scan
    std::vector<std::pair<std::string, StampChange>> changed = {};  // after the scan
    // After the scan, by another file of the same bytes and time (mv new old).
    std::vector<std::string> replaced = {};
    char rule_key = 0;  // then Alt-T, answered with this key
    int32_t marked = -1;
    int32_t cursor = 0;
    std::vector<uint16_t> answers = {typed_key_word('y')};
    // Afterwards:
    std::vector<std::string> deleted = {};  // by the program
    std::vector<std::string> listed = {};
    const char* status = "";
    int32_t cursor_row = 0;
    int32_t top_index = 0;
    int32_t tags = 0;
    int keys_left = 0;  // answers not read: the question was never asked
    // Nothing was deleted and the key loop draws nothing: the row the mark
    // was dropped from, under the bar, stays at rest.
    bool bar_shown = true;
    // The message box's text: the stand-in box leaves it on its row.
    const char* told = "";
};

class DeleteTest : public ActionTest {
protected:
    void change(const std::string& name, StampChange how) const {
        const fs::file_time_type stamp = fs::last_write_time(host(name));
        switch (how) {
        case StampChange::Size:
            std::ofstream(host(name), std::ios::binary | std::ios::app) << "more";
            fs::last_write_time(host(name), stamp);
            break;
        case StampChange::Time: fs::last_write_time(host(name), stamp + std::chrono::hours(1)); break;
        case StampChange::Date: fs::last_write_time(host(name), stamp - std::chrono::hours(24 * 40)); break;
        }
    }

    void replace(const std::string& name) const {
        const fs::path alike = host(name).string() + ".new";
        fs::copy_file(host(name), alike);
        fs::last_write_time(alike, fs::last_write_time(host(name)));
        fs::rename(alike, host(name));
    }

    // Sets the case up, presses F8 as the key loop serves it and checks
    // the disk, the tables, the counters and the screen.
    void run(const DeleteCase& c) {
        SCOPED_TRACE(c.what);
        start_case();
        writable::ScanMode = c.mode;
        writable::list_by_content = c.mode == MODE_ALIAS ? 1 : 0;
        write_groups(c.groups);
        scan_and_list(c.groups);
        for (const std::string& name : c.tagged) tag(name);
        for (const std::string& name : c.read_only) make_read_only(name);
        for (const std::string& name : c.gone) fs::remove(host(name));
        for (const auto& [name, how] : c.changed) change(name, how);
        for (const std::string& name : c.replaced) replace(name);
        show_list();
        if (c.rule_key != 0) {
            headless_push_key(typed_key_word(c.rule_key));
            press(READ_KEY_ALT_T);
        }
        blank_message_row();
        if (c.marked >= 0) {
            move_to(c.marked);
            press(READ_KEY_F6);
        }
        move_to(c.cursor);
        const std::vector<std::string> index_before = index_names();
        const std::vector<std::string> scanned = scan_order_;
        for (uint16_t answer : c.answers) headless_push_key(answer);

        press(READ_KEY_F8);

        auto deleted = [&](const std::string& name) {
            return std::find(c.deleted.begin(), c.deleted.end(), name) != c.deleted.end();
        };
        auto gone = [&](const std::string& name) {
            return std::find(c.gone.begin(), c.gone.end(), name) != c.gone.end();
        };
        for (const std::string& name : scanned) EXPECT_EQ(on_disk(name), !deleted(name) && !gone(name)) << name;
        EXPECT_EQ(status_line(), c.status);
        EXPECT_EQ(listed_names(), c.listed);
        EXPECT_EQ(file_count, static_cast<int32_t>(scanned.size() - c.deleted.size()));
        std::vector<std::string> index_after;
        for (const std::string& name : index_before) {
            if (!deleted(name)) index_after.push_back(name);
        }
        EXPECT_EQ(index_names(), index_after);
        EXPECT_EQ(chain_names(), chain_without(c.deleted));
        EXPECT_EQ(tagged_count, c.tags);
        EXPECT_EQ(tags_in_list(), tagged_count);
        EXPECT_EQ(marks_on_screen(), tagged_count);
        EXPECT_EQ(marked_index, -1);
        if (dup_count > 0) {  // an empty list has no view
            EXPECT_EQ(top_index, c.top_index);
        }
        EXPECT_EQ(cursor_row, c.cursor_row);
        EXPECT_EQ(message_row().find(*c.told ? c.told : "tagged file") != std::string::npos, *c.told != '\0')
            << message_row();
        std::string colours = expected_colours(c.bar_shown);
        if (*c.told != '\0') colours[MESSAGE_ROW - LIST_SCREEN_ROW] = '?';  // the box's text over a row
        EXPECT_EQ(row_colours(LIST_ROWS), colours);
        EXPECT_EQ(headless_keys_left(), c.keys_left);
    }

    // The listed rows at rest with the bar on cursor_row, the rest blank.
    static std::string expected_colours(bool bar_shown) {
        std::string colours(LIST_ROWS, ' ');
        for (int32_t row = 0; row < LIST_ROWS && top_index + row < dup_count; ++row) colours[row] = '.';
        if (dup_count > 0 && bar_shown) colours[cursor_row] = 'B';
        return colours;
    }
};

}  // namespace actions_test
