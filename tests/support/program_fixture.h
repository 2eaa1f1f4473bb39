// Unit tests of the program's parts start from what start-up leaves: the
// platform without a terminal, the popups registered, the main screen built
// and an empty file table.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>

#include "app/driver.h"
#include "platform/headless.h"
#include "platform/winkit.h"
#include "scan/file_table.h"
#include "ui/keyboard.h"
#include "ui/main_screen.h"
#include "ui/popup_images.h"
#include "ui/popups.h"
#include "ui/tone.h"

inline void start_program_screen(const HeadlessConfig& config = {}) {
    popup_take_down_left();  // a box a test left up belongs to its screen
    forget_passed_messages();
    ASSERT_EQ(headless_start(config), "");
    adapter_type = config.mono ? 1 : 4;
    // Popups live as long as the process, as in the program.
    if (popup_count == 0) {
        ASSERT_EQ(register_viewer_popups(), 0);
        ASSERT_EQ(register_popups(), 0);
    }
    ASSERT_EQ(win_init(-1, 3, 10, 1), 0);
    build_main_screen();
    clear_key_queue();
    if (file_table == nullptr) {
        ASSERT_TRUE(table_allocate());
    }
    table_capacity_limit = INT32_MAX - TABLE_STEP;
    table_reset();
    keep_running = 1;
    abort_requested = 0;
    ScanMode = MODE_NAME;
    critical_error = 0;
}
