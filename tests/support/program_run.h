// The whole program run in the test's process, as main() runs it, on the
// headless platform: keys come from headless_push_key (Esc once they run
// out), and the end is the program's own dos_exit, caught.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/driver.h"
#include "core/program_state.h"
#include "platform/headless.h"
#include "support/popup_table.h"
#include "support/screen_text.h"
#include "ui/keyboard.h"

// The exit code; -1 (and a failure) when the platform would not start.
// after_start runs once the platform is fresh, before the program: the
// place to push keys and install hooks.  Each run starts as the process
// does: the program's state at its start-up values, no popup registered,
// no key queued.
inline int run_program(const HeadlessConfig& config, std::vector<std::string> args = {},
                       const std::function<void()>& after_start = {}) {
    reset_popup_table();
    forget_passed_messages();
    clear_key_queue();
    reset_program_state();
    const std::string refused = headless_start(config);
    if (!refused.empty()) {
        ADD_FAILURE() << refused;
        return -1;
    }
    if (after_start) after_start();
    args.insert(args.begin(), "KOZ");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    try {
        koz_main(static_cast<int>(argv.size()), argv.data());
    } catch (const HeadlessExit& exit) {
        return exit.code;
    }
    return -1;  // koz_main ends only through dos_exit
}

// The 80 characters of screen rows first..last, one string per row.
inline std::vector<std::string> screen_rows(int first, int last) {
    std::vector<std::string> rows;
    for (int row = first; row <= last; ++row) rows.push_back(headless_screen_row(row));
    return rows;
}

// The keys, one at a time, each just when the program reads a key: keys
// pushed ahead would be thrown away by the key loop as typed while it was
// busy.  After the last one every read gives Esc.  screens, when given,
// gets the whole screen as it was at each read; on_poll runs at every
// keyboard poll (long operations poll as they go), on_read before read
// number n (from 0) takes its key.  Installed by after_start.
inline void feed_keys_when_read(std::vector<uint16_t> keys, std::vector<std::vector<std::string>>* screens = nullptr,
                                std::function<void()> on_poll = {}, std::function<void(size_t n)> on_read = {}) {
    auto next = std::make_shared<size_t>(0);
    auto reads = std::make_shared<size_t>(0);
    headless_before_key([keys = std::move(keys), next, reads, screens, on_poll = std::move(on_poll),
                         on_read = std::move(on_read)](bool is_poll) {
        if (is_poll) {
            if (on_poll) on_poll();
            return;
        }
        if (on_read) on_read((*reads)++);
        if (screens != nullptr) screens->push_back(screen_rows(0, 24));
        if (headless_keys_left() == 0 && *next < keys.size()) headless_push_key(keys[(*next)++]);
    });
}

// The status line (row 8) without its blanks.
inline std::string status_text() { return trimmed(headless_screen_row(8)); }
