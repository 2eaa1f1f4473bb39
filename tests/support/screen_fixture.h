// Unit tests of the program's screen and dialogs start from what start-up
// leaves: the platform without a terminal, the popups registered, the
// program's state at its start-up values and the main screen built,
// whatever a test before them in the process left.
#pragma once

#include <gtest/gtest.h>

#include "core/program_state.h"
#include "platform/headless.h"
#include "platform/winkit.h"
#include "support/popup_table.h"
#include "ui/keyboard.h"
#include "ui/main_screen.h"
#include "ui/popup_images.h"
#include "ui/popups.h"
#include "ui/tone.h"
#include "ui/tone_writes.h"

inline void start_screen(const HeadlessConfig& config = {}) {
    // A box a test left up belongs to its screen, and a popup a test put in
    // place of one of the program's (a stand-in message box) to its case.
    reset_popup_table();
    forget_passed_messages();
    ASSERT_EQ(headless_start(config), "");
    writable::adapter_type = config.mono ? 1 : 4;
    ASSERT_EQ(register_viewer_popups(), 0);
    ASSERT_EQ(register_popups(), 0);
    ASSERT_EQ(register_keep_popup(), 0);
    reset_program_state();
    ASSERT_EQ(win_init(-1, 3, 10, 1), 0);
    build_main_screen();
    clear_key_queue();
}
