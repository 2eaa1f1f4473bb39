/*
 * Creates the program's windows, gives the palette slots their attributes and writes the text that
 * stays put. build_main_screen has to run before anything else here, since it fills in the window
 * handles that the other functions draw through. It makes the main window first, reports progress
 * on that window's status line while the rest are built, and then shows the list and the three
 * panels. The help and progress windows are built but not shown.
 */
#include "ui/main_screen.h"

#include <cstdio>
#include <cstring>

#include "core/driver_state.h"
#include "core/mask_state.h"
#include "platform/dos.h"
#include "platform/winkit.h"
#include "ui/help_text.h"
#include "ui/palette.h"
#include "ui/panel_fields.h"
#include "ui/tone.h"

int help_window, list_window, scan_stats_window, scan_style_window, selected_disk_window, progress_window;

namespace {

int main_window;
// Shared by the main window and the help window's top title, so it must be formatted before
// build_help_window runs.
char title_text[16];

const char frame_chars[] = "\xC4\xB3\xDA\xBF\xD9\xC0\xC2\xB4\xC1\xC3\xC5";

struct PaletteEntry {
    int slot;
    int attribute;
};
// The bar's slots and the marked row's depend on the adapter; the
// background keeps the kit's default.
constexpr PaletteEntry common_palette[] = {
    {SLOT_ROW_AT_REST, 0x57},  {SLOT_PANEL_VALUE, 0x5F},    {SLOT_KEY_BARS, 0x70}, {SLOT_STATUS, 0x0F},
    {SLOT_PROGRESS_BAR, 0x4D}, {SLOT_PANEL, 0x5E},          {SLOT_PROGRESS, 0x4F}, {SLOT_KEY_LETTERS, 0x74},
    {SLOT_TITLE, 0x0B},        {SLOT_TIME_REMAINING, 0x4E},
};

void set_palette() {
    bool mono = adapter_type == 1;
    // On both adapters the bar on a marked row is the plain bar with the top attribute bit added:
    // 0x1E becomes 0x9E, and 0x70 becomes 0xF0.
    win_set_palette(SLOT_CURSOR_BAR, mono ? 0x70 : 0x1E);
    win_set_palette(SLOT_BAR_ON_MARKED, mono ? 0xF0 : 0x9E);
    win_set_palette(SLOT_MARKED_AT_REST, mono ? 0xDF : 0xDE);
    for (const PaletteEntry& entry : common_palette) win_set_palette(entry.slot, entry.attribute);
}

// Framed panel of rows x cols at (row, col) with a centred top title.
int make_panel(int rows, int cols, int slot, int row, int col, const char* title) {
    int window = win_create(rows, cols, slot, 0);
    // The position is that of the first cell inside the frame, which lies one cell further out.
    // The list at (10, 1) with 14 x 78 cells thus has its frame on rows 9 and 24 and columns 0 and
    // 79, leaving row 8 to the status line.
    win_locate(window, row, col);
    win_set_border(window, slot, frame_chars);
    if (title != nullptr) win_set_title(window, WIN_TITLE_TOP, WIN_TITLE_CENTRE, slot, title);
    return window;
}

void build_help_window() {
    // Counted first because the number is the height of the window created next.
    help_line_count = count_help_lines();
    help_window = win_create(help_line_count, 78, SLOT_KEY_BARS, 0);
    // The window is as tall as the help text, but its view is 23 x 78, which with a frame around
    // it fills the 25 x 80 screen.
    win_set_view(help_window, 23, 78, 0, 0);
    win_locate(help_window, 1, 1);
    win_set_border(help_window, SLOT_PANEL, frame_chars);
    win_set_title(help_window, WIN_TITLE_TOP, WIN_TITLE_CENTRE, SLOT_PANEL, title_text);
    win_set_title(help_window, WIN_TITLE_BOTTOM, WIN_TITLE_CENTRE, SLOT_PANEL,
                  " <PgUp> <PgDn> <Home> <End> <\x18\x19> <Esc> ");
    // Ends at the null pointer that closes help_lines, not at help_line_count.
    for (int row = 0; help_lines[row] != nullptr; ++row)
        win_puts_at(help_window, row, 0, WIN_SLOT_OWN, help_lines[row]);
}

// One 0xC4, " File Name ", 17, " Path ", 19, " Size ", 3, " Date ", 2, " Time ", one: 78 cells.
void list_column_heads(char* heads) {
    struct Piece {
        int lines;
        const char* text;
    };
    const Piece pieces[] = {{1, " File Name "}, {17, " Path "}, {19, " Size "}, {3, " Date "}, {2, " Time "}, {1, ""}};
    heads[0] = '\0';
    for (const Piece& piece : pieces) {
        size_t length = std::strlen(heads);
        std::memset(heads + length, 0xC4, static_cast<size_t>(piece.lines));
        // memset has just overwritten the old terminator, and strcat needs one to find where the
        // text goes on.
        heads[length + static_cast<size_t>(piece.lines)] = '\0';
        std::strcat(heads, piece.text);
    }
}

void build_list_window() {
    // Room for the 78 cells and the terminating NUL.
    char heads[79];
    list_column_heads(heads);
    // The size has to agree with LIST_ROWS and LIST_ROW_WIDTH, by which the list code scrolls,
    // pages and formats its rows.
    list_window = make_panel(14, 78, SLOT_PANEL, 10, 1, heads);
    win_set_title(list_window, WIN_TITLE_BOTTOM, WIN_TITLE_CENTRE, SLOT_PANEL,
                  " <PgUp> <PgDn> <Home> <End> <\x18\x19\x1B\x1A> ");
}

void build_panels() {
    scan_stats_window = make_panel(4, 24, SLOT_PANEL, 3, 2, " Scan Stats ");
    const char* stats_labels[] = {"Directy's :", "Files     :", "Dup Files :", "Dup Bytes :"};
    for (int row = 0; row < 4; ++row) win_puts_at(scan_stats_window, row, 1, SLOT_PANEL, stats_labels[row]);

    scan_style_window = make_panel(2, 21, SLOT_PANEL, 5, 31, " Scan Style ");
    win_puts_at(scan_style_window, 0, 1, SLOT_PANEL, "Mask :");
    win_puts_at(scan_style_window, 1, 1, SLOT_PANEL, "Mode :");
    // Mask and mode are filled in from the current settings at once, whereas the other two panels
    // get only their labels here.
    show_mask_field(mask_text);
    show_mode_field(ScanMode == MODE_ALIAS);

    selected_disk_window = make_panel(4, 21, SLOT_PANEL, 3, 57, " Selected Disk ");
    const char* disk_labels[] = {"Letter :", "Size   :", "Free   :", "Dup's  :"};
    for (int row = 0; row < 4; ++row) win_puts_at(selected_disk_window, row, 1, SLOT_PANEL, disk_labels[row]);
}

void build_progress_window() {
    progress_window = make_panel(3, 50, SLOT_PROGRESS, 11, 14, "[ Progress ]");
    win_set_title(progress_window, WIN_TITLE_BOTTOM, WIN_TITLE_CENTRE, SLOT_PROGRESS, "[ Hit Esc to abort ]");
    win_puts_at(progress_window, 2, 12, SLOT_TIME_REMAINING, "Time remaining - ");
}

void write_key_bars() {
    win_puts_at(main_window, 0, 0, SLOT_KEY_BARS,
                " F1-Help F2-Disks F3-Mask F4-Mode F5-Go F6-Mark F7-Cmpr F8-Del F9-Write F10-View");
    // Columns of each F in the text above: F1 stands at 1, and "F1-Help " takes 8 cells, so F2
    // stands at 9. A changed label shifts all the columns after it.
    const int key_cols[] = {1, 9, 18, 26, 34, 40, 48, 56, 63, 72};
    for (int i = 0; i < 10; ++i) win_printf_at(main_window, 0, key_cols[i], SLOT_KEY_LETTERS, "F%d", i + 1);
    win_puts_at(main_window, 1, 5, SLOT_KEY_BARS, " Tt-Tag  Uu-UnTag ");
    win_puts_at(main_window, 1, 57, SLOT_KEY_BARS, " ^C-Z-Drive Esc-Exit ");
    // The letters are written over the finished labels in another slot, so they come second. The
    // label starts at column 5 with a space, which puts "Tt" at 6.
    win_puts_at(main_window, 1, 6, SLOT_KEY_LETTERS, "Tt");
    win_puts_at(main_window, 1, 14, SLOT_KEY_LETTERS, "Uu");
    win_puts_at(main_window, 1, 58, SLOT_KEY_LETTERS, "^C-Z");
    win_puts_at(main_window, 1, 69, SLOT_KEY_LETTERS, "Esc");
}

}  // namespace

void build_main_screen() {
    win_set_default_attr(SLOT_KEY_LETTERS);
    win_set_fill_char(' ');
    main_window = win_create(25, 80, SLOT_BACKGROUND, 0);
    // Without a main window there is no status line to report on, so the message goes to standard
    // output and the program ends with code 1.
    if (main_window < 0) {
        std::fputs("Window unit initialization failure.  Program aborted.\r\n", stdout);
        dos_exit(1);
    }
    set_palette();
    win_show(main_window, 1, 0);
    std::snprintf(title_text, sizeof title_text, " KOZ %d.%02d ", version_major, version_minor);
    win_puts_at(main_window, 2, 32, SLOT_TITLE, title_text);
    // Usable from here on, as it draws only in the main window.
    show_status("Now making internal preparations.  Please wait a moment.");
    build_help_window();
    build_list_window();
    build_panels();
    build_progress_window();
    show_status("");
    write_key_bars();
    win_show(list_window, 1, 0);
    win_show(scan_stats_window, 1, 0);
    win_show(scan_style_window, 1, 0);
    win_show(selected_disk_window, 1, 0);
}

void show_status(const char* text) {
    // Blanks the full row first, so a shorter message leaves nothing of a longer one behind.
    for (int col = 0; col < 80; ++col) win_putc_at(main_window, 8, col, SLOT_STATUS, ' ');
    if (text == nullptr || text[0] == '\0') return;
    // An odd remainder rounds down: 57 characters leave 23 and start at column 11. At 81
    // characters the difference of -1 wraps to 65535, and the resulting column 32767 is far
    // outside the window, so the line stays blank.
    uint16_t difference = static_cast<uint16_t>(80 - std::strlen(text));
    win_puts_at(main_window, 8, difference >> 1, SLOT_STATUS, text);
}
