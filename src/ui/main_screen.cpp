#include "ui/main_screen.h"

#include <cstdio>
#include <cstring>

#include "core/driver_state.h"
#include "core/mask_state.h"
#include "platform/dos.h"
#include "platform/winkit.h"
#include "ui/help_text.h"
#include "ui/tone.h"

int help_window, list_window, scan_stats_window, scan_style_window, selected_disk_window, progress_window;

namespace {

int main_window;
char title_text[16];

const char frame_chars[] = "\xC4\xB3\xDA\xBF\xD9\xC0\xC2\xB4\xC1\xC3\xC5";

struct PaletteEntry {
    int slot;
    int attribute;
};
// Slots 8, 11 and 16 depend on the adapter; slot 14 is the kit's default.
constexpr PaletteEntry common_palette[] = {
    {1, 0x57}, {2, 0x5F}, {4, 0x70}, {5, 0x0F}, {9, 0x4D}, {10, 0x5E}, {12, 0x4F}, {15, 0x74}, {62, 0x0B}, {63, 0x4E},
};

void set_palette() {
    bool mono = adapter_type == 1;
    win_set_palette(11, mono ? 0x70 : 0x1E);
    win_set_palette(8, mono ? 0xF0 : 0x9E);
    win_set_palette(16, mono ? 0xDF : 0xDE);
    for (const PaletteEntry& entry : common_palette) win_set_palette(entry.slot, entry.attribute);
}

// Framed panel of rows x cols at (row, col) with a centred top title.
int make_panel(int rows, int cols, int slot, int row, int col, const char* title) {
    int window = win_create(rows, cols, slot, 0);
    win_locate(window, row, col);
    win_set_border(window, slot, frame_chars);
    if (title != nullptr) win_set_title(window, WIN_TITLE_TOP, WIN_TITLE_CENTRE, slot, title);
    return window;
}

void build_help_window() {
    help_line_count = count_help_lines();
    help_window = win_create(help_line_count, 78, 4, 0);
    win_set_view(help_window, 23, 78, 0, 0);
    win_locate(help_window, 1, 1);
    win_set_border(help_window, 10, frame_chars);
    win_set_title(help_window, WIN_TITLE_TOP, WIN_TITLE_CENTRE, 10, title_text);
    win_set_title(help_window, WIN_TITLE_BOTTOM, WIN_TITLE_CENTRE, 10,
                  " <PgUp> <PgDn> <Home> <End> <\x18\x19> <Esc> ");
    for (int row = 0; help_lines[row] != nullptr; ++row) win_puts_at(help_window, row, 0, WIN_SLOT_OWN, help_lines[row]);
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
        heads[length + static_cast<size_t>(piece.lines)] = '\0';
        std::strcat(heads, piece.text);
    }
}

void build_list_window() {
    char heads[79];
    list_column_heads(heads);
    list_window = make_panel(14, 78, 10, 10, 1, heads);
    win_set_title(list_window, WIN_TITLE_BOTTOM, WIN_TITLE_CENTRE, 10, " <PgUp> <PgDn> <Home> <End> <\x18\x19\x1B\x1A> ");
}

void build_panels() {
    scan_stats_window = make_panel(4, 24, 10, 3, 2, " Scan Stats ");
    const char* stats_labels[] = {"Directy's :", "Files     :", "Dup Files :", "Dup Bytes :"};
    for (int row = 0; row < 4; ++row) win_puts_at(scan_stats_window, row, 1, 10, stats_labels[row]);

    scan_style_window = make_panel(2, 21, 10, 5, 31, " Scan Style ");
    win_puts_at(scan_style_window, 0, 1, 10, "Mask :");
    win_puts_at(scan_style_window, 1, 1, 10, "Mode :");
    win_printf_at(scan_style_window, 0, 8, 2, "%-12s", mask_text);
    win_puts_at(scan_style_window, 1, 8, 2, ScanMode == 1 ? "ALIAS" : "NAME ");

    selected_disk_window = make_panel(4, 21, 10, 3, 57, " Selected Disk ");
    const char* disk_labels[] = {"Letter :", "Size   :", "Free   :", "Dup's  :"};
    for (int row = 0; row < 4; ++row) win_puts_at(selected_disk_window, row, 1, 10, disk_labels[row]);
}

void build_progress_window() {
    progress_window = make_panel(3, 50, 12, 11, 14, "[ Progress ]");
    win_set_title(progress_window, WIN_TITLE_BOTTOM, WIN_TITLE_CENTRE, 12, "[ Hit Esc to abort ]");
    win_puts_at(progress_window, 2, 12, 63, "Time remaining - ");
}

void write_key_bars() {
    win_puts_at(main_window, 0, 0, 4,
                " F1-Help F2-Disks F3-Mask F4-Mode F5-Go F6-Mark F7-Cmpr F8-Del F9-Write F10-View");
    const int key_cols[] = {1, 9, 18, 26, 34, 40, 48, 56, 63, 72};
    for (int i = 0; i < 10; ++i) win_printf_at(main_window, 0, key_cols[i], 15, "F%d", i + 1);
    win_puts_at(main_window, 1, 5, 4, " Tt-Tag  Uu-UnTag ");
    win_puts_at(main_window, 1, 57, 4, " ^C-Z-Drive Esc-Exit ");
    win_puts_at(main_window, 1, 6, 15, "Tt");
    win_puts_at(main_window, 1, 14, 15, "Uu");
    win_puts_at(main_window, 1, 58, 15, "^C-Z");
    win_puts_at(main_window, 1, 69, 15, "Esc");
}

}  // namespace

void build_main_screen() {
    win_set_default_attr(15);
    win_set_fill_char(' ');
    main_window = win_create(25, 80, 14, 0);
    if (main_window < 0) {
        std::fputs("Window unit initialization failure.  Program aborted.\r\n", stdout);
        dos_exit(1);
    }
    set_palette();
    win_show(main_window, 1, 0);
    std::snprintf(title_text, sizeof title_text, " KOZ %d.%02d ", version_major, version_minor);
    win_puts_at(main_window, 2, 32, 62, title_text);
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
    for (int col = 0; col < 80; ++col) win_putc_at(main_window, 8, col, 5, ' ');
    if (text == nullptr || text[0] == '\0') return;
    uint16_t difference = static_cast<uint16_t>(80 - std::strlen(text));
    win_puts_at(main_window, 8, difference >> 1, 5, text);
}
