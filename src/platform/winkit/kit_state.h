// The text-window kit's own state: its windows, their stacking order, the
// palette, and the screen as it was when the kit started.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/video.h"
#include "platform/video/video_state.h"
#include "platform/winkit.h"

namespace plat {

constexpr int kMaxWindowRows = 1000;  // the help text is a few hundred rows
constexpr int kMaxWindowCols = 256;
constexpr int kMaxWindows = 64;
// A window may stand partly off the screen, but not absurdly far.
constexpr int kMaxPlacement = 1000;

struct KitCell {
    uint8_t ch = ' ';
    uint8_t slot = 1;
};

struct Title {
    std::string text;  // empty: no title on this edge
    int position = 0;  // WIN_TITLE_* or an offset from the corner
    uint8_t slot = 1;
};

enum FrameChar { kHorizontal, kVertical, kTopLeft, kTopRight, kBottomRight, kBottomLeft, kFrameChars };

struct Window {
    int rows = 0;
    int cols = 0;
    uint8_t slot = 1;            // the window's own slot: blanks and WIN_SLOT_OWN
    std::vector<KitCell> cells;  // rows x cols, row by row

    int view_rows = 0;
    int view_cols = 0;
    int origin_row = 0;  // the view's first cell inside the virtual screen
    int origin_col = 0;

    int screen_row = 0;  // where the view's first cell stands on screen
    int screen_col = 0;

    bool framed = false;
    uint8_t frame_slot = 1;
    std::array<uint8_t, kFrameChars> frame{};
    Title top_title;
    Title bottom_title;

    bool shown = false;

    KitCell& cell(int row, int col) { return cells[static_cast<size_t>(row * cols + col)]; }
    const KitCell& cell(int row, int col) const { return cells[static_cast<size_t>(row * cols + col)]; }
};

// Which window is topmost at each screen cell (its view or its frame);
// 0 where no window is shown, so the desktop shows through.
using OwnerMap = std::array<uint8_t, SCREEN_ROWS * SCREEN_COLS>;

struct Kit {
    bool started = false;
    bool took_screen = false;  // win_init started the terminal's screen
    int max_windows = 0;
    std::vector<Window> windows;  // handle h is windows[h - 1]
    std::vector<int> order;       // every handle, bottom of the stack first
    std::array<uint8_t, WIN_PALETTE_SLOTS> palette{};
    uint8_t default_slot = 1;
    uint8_t fill_char = ' ';
    std::array<uint8_t, SCREEN_BYTES> desktop{};
    OwnerMap owner{};
    CursorState cursor_at_start;
};

Kit& kit();

// The window of a handle, or nullptr.
Window* find_window(int handle);
// Checks that the kit runs and the handle names a window: 0 or a WIN_ERR_*.
int check_window(int handle, Window** window);
// A drawing call's slot argument as a palette slot 1..64 (WIN_SLOT_OWN the
// window's own, 0 the default slot); 0 when the argument is invalid.
int resolve_slot(const Window* window, int slot);

void reset_palette();

// No windows, default palette, kit not started.
void winkit_reset();

}  // namespace plat
