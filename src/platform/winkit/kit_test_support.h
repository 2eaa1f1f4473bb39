// Shared by the kit's tests: a freshly started headless kit, and readers of
// the screen of the adapter in use.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/runtime/runtime.h"
#include "platform/video.h"
#include "platform/video/video_state.h"
#include "platform/winkit.h"

namespace kit_test {

// The program's frame set: horizontal, vertical, TL, TR, BR, BL, then five
// the kit does not use.
inline const char* const kBoxFrame = "\xC4\xB3\xDA\xBF\xD9\xC0\xC2\xB4\xC1\xC3\xC5";
// A frame whose six characters are told apart at a glance.
inline const char* const kMarkedFrame = "-|<>)(xxxxx";

inline void reset_platform(bool mono) {
    HeadlessConfig config;
    config.mono = mono;
    ASSERT_EQ(headless_start(config), "");
}

// count characters of a screen row from col.
inline std::string screen_text(int row, int col, int count) {
    return headless_screen_row(row).substr(static_cast<size_t>(col), static_cast<size_t>(count));
}

inline std::vector<uint8_t> screen_copy() {
    const uint8_t* screen = plat::active_screen();
    return {screen, screen + SCREEN_BYTES};
}

inline void poke_cell(int row, int col, uint8_t ch, uint8_t attribute) {
    uint8_t* cell = plat::active_screen() + row * SCREEN_ROW_BYTES + col * 2;
    cell[0] = ch;
    cell[1] = attribute;
}

// A started kit, with slots 1 to 6 set to attributes that tell them apart.
class KitTest : public ::testing::Test {
protected:
    static constexpr int kSlotAttr[] = {0, 0x17, 0x2A, 0x3B, 0x4C, 0x5D, 0x6E};

    void SetUp() override {
        reset_platform(mono());
        ASSERT_EQ(win_init(-1, 3, 10, 1), 0);
        for (int slot = 1; slot <= 6; ++slot) ASSERT_EQ(win_set_palette(slot, kSlotAttr[slot]), 0);
    }
    void TearDown() override { win_shutdown(); }
    virtual bool mono() const { return false; }

    // A shown window of rows x cols in the slot at (row, col), framed in
    // frame_slot unless that is 0.
    static int shown_window(int rows, int cols, int slot, int row, int col, int frame_slot = 0) {
        const int window = win_create(rows, cols, slot, 0);
        EXPECT_GT(window, 0);
        EXPECT_EQ(win_locate(window, row, col), 0);
        if (frame_slot) {
            EXPECT_EQ(win_set_border(window, frame_slot, kMarkedFrame), 0);
        }
        EXPECT_EQ(win_show(window, 1, 0), 0);
        return window;
    }
};

}  // namespace kit_test
