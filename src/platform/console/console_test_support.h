// Shared by the console's tests: a fresh headless platform and screen
// readers relative to the console's 1-based coordinates.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/console.h"
#include "platform/headless.h"
#include "platform/runtime/runtime.h"
#include "platform/video.h"
#include "platform/video/video_state.h"
#include "platform/winkit.h"

namespace console_test {

inline void reset_platform(bool mono) {
    HeadlessConfig config;
    config.mono = mono;
    ASSERT_EQ(headless_start(config), "");
}

// count characters from the 1-based screen cell (x, y).
inline std::string text_at(int x, int y, int count) {
    return headless_screen_row(y - 1).substr(static_cast<size_t>(x - 1), static_cast<size_t>(count));
}

inline int attr_at(int x, int y) { return headless_screen_attr(y - 1, x - 1); }

// Every cell a different character and attribute, so that any stray write
// shows.
inline void fill_screen_with_pattern() {
    uint8_t* screen = plat::active_screen();
    for (int i = 0; i < SCREEN_BYTES / 2; ++i) {
        screen[2 * i] = static_cast<uint8_t>('A' + i % 26);
        screen[2 * i + 1] = static_cast<uint8_t>(0x10 + i % 0x60);
    }
}

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override { reset_platform(false); }
    void TearDown() override { win_shutdown(); }
};

}  // namespace console_test
