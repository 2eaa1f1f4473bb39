/*
 * Paints the dialog boxes into static arrays of character and colour cells, then registers each
 * array as a popup and keeps the resulting handle in a global. A builder works in layers through a
 * Canvas: it fills, frames, then writes titles, rules and hints over what is there, so the later
 * step wins where two touch the same cell. The registering functions build their group's images
 * first and then register them one by one, stopping at the first negative result. A box's layout
 * constant sizes its array, its canvas and its registration, which keeps the three in agreement.
 */
#include "ui/popup_images.h"

#include <string_view>

#include "ui/palette.h"
#include "ui/popups.h"

// Not registered yet: every popup operation refuses these.
int16_t progress_popup = -1;
int16_t viewer_help_popup = -1;
int16_t viewer_screen_popup = -1;
int16_t mask_entry_popup = -1;
int16_t mask_help_popup = -1;
int16_t drive_popup = -1;
int16_t output_path_popup = -1;
int16_t message_popup = -1;
int16_t keep_popup = -1;

namespace {

constexpr uint8_t SHADOW_ATTR = 0x08;  // dark grey on black

// Position and size in character cells, counted from 0 at the screen's top left. The size takes in
// the frame: MESSAGE, 62 by 7, has columns 1 to 60 and rows 1 to 5 inside.
struct PopupLayout {
    int x, y, width, height;
    bool shadow;
};

constexpr PopupLayout PROGRESS = {24, 11, 32, 3, true};
constexpr PopupLayout VIEWER_HELP = {18, 3, 43, 18, true};
// It covers all 80 by 25 cells, which leaves no room beside it for a shadow.
constexpr PopupLayout VIEWER_SCREEN = {0, 0, 80, 25, false};
constexpr PopupLayout MASK_ENTRY = {26, 8, 28, 8, true};
constexpr PopupLayout MASK_HELP = {9, 6, 61, 12, true};
constexpr PopupLayout DRIVE = {25, 5, 29, 14, true};
constexpr PopupLayout OUTPUT_PATH = {9, 8, 62, 8, true};
constexpr PopupLayout MESSAGE = {9, 9, 62, 7, true};
constexpr PopupLayout KEEP = {18, 5, 44, 13, true};

// Has to be constexpr because the results are array bounds: PROGRESS takes 32 * 3 = 96 cells.
constexpr int cell_count(const PopupLayout& layout) { return layout.width * layout.height; }

// The images never change once built: every showing starts from them.
Cell progress_image[cell_count(PROGRESS)];
Cell viewer_help_image[cell_count(VIEWER_HELP)];
Cell viewer_screen_image[cell_count(VIEWER_SCREEN)];
Cell mask_entry_image[cell_count(MASK_ENTRY)];
Cell mask_help_image[cell_count(MASK_HELP)];
Cell drive_image[cell_count(DRIVE)];
Cell output_path_image[cell_count(OUTPUT_PATH)];
Cell message_image[cell_count(MESSAGE)];
Cell keep_image[cell_count(KEEP)];

// ---- Drawing into an image ---------------------------------------------------

struct Canvas {
    // Row after row, width * height cells. The canvas points into an image array and does not own
    // it.
    Cell* cells;
    int width, height;
};

Canvas canvas(Cell* cells, const PopupLayout& layout) { return {cells, layout.width, layout.height}; }

// Nothing is clipped, so col must stay below the width or the cell lands on a later row. In the
// 28-wide mask box, column 30 of row 2 would be cell 86, which is column 2 of row 3.
void put(const Canvas& c, int col, int row, uint8_t ch, uint8_t attr) {
    c.cells[row * c.width + col] = make_cell(ch, attr);
}

// Runs along one row without wrapping; the caller sees to it that the string fits. The cast keeps
// codes above 0x7F, such as the key line's "\xFA", from going negative where char is signed.
void text(const Canvas& c, int col, int row, const char* chars, uint8_t attr) {
    for (; *chars != '\0'; ++chars, ++col) put(c, col, row, static_cast<uint8_t>(*chars), attr);
}

void blanks(const Canvas& c, int col, int row, int count, uint8_t attr) {
    for (int i = 0; i < count; ++i) put(c, col + i, row, ' ', attr);
}

// Keeps the characters and replaces only their attribute, so the text has to be in the image
// first.
void recolor(const Canvas& c, int col, int row, int count, uint8_t attr) {
    for (int i = 0; i < count; ++i) {
        Cell& cell = c.cells[row * c.width + col + i];
        cell = make_cell(cell_char(cell), attr);
    }
}

// Overwrites the whole image, which is why a builder calls it before drawing anything else.
void fill(const Canvas& c, uint8_t attr) {
    for (int row = 0; row < c.height; ++row) blanks(c, 0, row, c.width, attr);
}

struct FrameChars {
    uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

constexpr FrameChars SINGLE_FRAME = {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3};
constexpr FrameChars DOUBLE_RULE_FRAME = {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3};  // double top and bottom
constexpr FrameChars DOUBLE_FRAME = {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA};

// The edges stop one cell short of the corners, which are put separately. Since rows 0 and bottom
// are overwritten from side to side, a title in an edge has to be written after this.
void frame(const Canvas& c, const FrameChars& chars, uint8_t attr) {
    const int right = c.width - 1;
    const int bottom = c.height - 1;
    for (int col = 1; col < right; ++col) {
        put(c, col, 0, chars.horizontal, attr);
        put(c, col, bottom, chars.horizontal, attr);
    }
    for (int row = 1; row < bottom; ++row) {
        put(c, 0, row, chars.vertical, attr);
        put(c, right, row, chars.vertical, attr);
    }
    put(c, 0, 0, chars.top_left, attr);
    put(c, right, 0, chars.top_right, attr);
    put(c, 0, bottom, chars.bottom_left, attr);
    put(c, right, bottom, chars.bottom_right, attr);
}

// A single line across a single frame, joined to its sides.
void rule(const Canvas& c, int row, uint8_t attr) {
    // Both ends replace side characters that frame has drawn, so frame must come first; the other
    // order would leave the line cut off from the sides.
    put(c, 0, row, 0xC3, attr);
    for (int col = 1; col < c.width - 1; ++col) put(c, col, row, 0xC4, attr);
    put(c, c.width - 1, row, 0xB4, attr);
}

// "<Key> - what it does": the key's name (between the angle brackets, without
// padding blanks) stands out in key_attr.
void key_hint(const Canvas& c, int col, int row, const char* hint, uint8_t attr, uint8_t key_attr) {
    text(c, col, row, hint, attr);
    // Counting starts behind the '<' and ends at the first '>' or blank, so the hint must begin
    // with '<' and contain one of them. "<F1 >" gives 2 and "<C..Z>" gives 4.
    int length = 0;
    while (hint[1 + length] != '>' && hint[1 + length] != ' ') ++length;
    recolor(c, col + 1, row, length, key_attr);
}

// ---- The images ------------------------------------------------------------------

void build_mask_entry_image() {
    const Canvas c = canvas(mask_entry_image, MASK_ENTRY);
    fill(c, 0x1F);
    frame(c, SINGLE_FRAME, 0x1F);
    text(c, 2, 0, "[ Enter file name mask ]", 0x1F);
    // The title fills columns 2 to 25. Recolouring the 22 cells from column 3 leaves the two
    // brackets in the frame's colour.
    recolor(c, 3, 0, 22, 0x1E);
    // Twelve blanks between the brackets, columns 8 to 19: room for a DOS name of 8 + 1 + 3
    // characters.
    text(c, 7, 2, "[            ]", 0x0F);
    key_hint(c, 3, 4, "<Ret> - Accept entry", 0x1E, 0x1B);
    key_hint(c, 3, 5, "<Esc> - Abort function", 0x1E, 0x1B);
    // The blank behind F1 lines the '>' up with the two hints above; key_hint leaves that blank
    // out of the highlight.
    key_hint(c, 3, 6, "<F1 > - Help", 0x1E, 0x1B);
}

void build_mask_help_image() {
    const Canvas c = canvas(mask_help_image, MASK_HELP);
    fill(c, 0x70);
    frame(c, DOUBLE_RULE_FRAME, 0x70);
    text(c, 20, 0, "[ Scan mask help ]", 0x74);
    // The doubled blanks stretch the full lines to 55 characters, columns 3 to 57. The tests
    // compare some of these rows character by character, so wording and spacing change in both
    // places together.
    text(c, 3, 2, "The filename mask is used to determine which files  KOZ", 0x70);
    text(c, 3, 3, "will remember while scanning the disk(s). The  standard", 0x70);
    text(c, 3, 4, "DOS filespec including wildcards is accepted.", 0x70);
    text(c, 3, 6, "For example, using '*.*' as the mask will force KOZ  to", 0x70);
    text(c, 3, 7, "consider  EVERY file during the duplicate  search.  Or,", 0x70);
    text(c, 3, 8, "you  may  scan every file beggining with 'A'  by  using", 0x70);
    text(c, 3, 9, "'A*.*'.", 0x70);
}

void build_drive_image() {
    const Canvas c = canvas(drive_image, DRIVE);
    fill(c, 0x1E);
    frame(c, SINGLE_FRAME, 0x1E);
    text(c, 2, 1, "Select disk(s) to process", 0x1E);
    rule(c, 2, 0x1E);
    text(c, 3, 3, "Use?", 0x1E);
    text(c, 10, 3, "Drive", 0x1E);
    text(c, 20, 3, "Size", 0x1E);
    rule(c, 4, 0x1E);
    // 27 cells from column 1 leave the frame at columns 0 and 28 in its own colour.
    for (int row = 5; row <= 8; ++row) blanks(c, 1, row, 27, 0x1B);  // the drive dialog's list rows
    rule(c, 9, 0x1E);
    key_hint(c, 4, 10, "<Spc> - Toggle on/off", 0x1E, 0x1B);
    key_hint(c, 4, 11, "<Ret> - To finish", 0x1E, 0x1B);
    key_hint(c, 4, 12, "<Esc> - To cancel", 0x1E, 0x1B);
}

void build_output_path_image() {
    const Canvas c = canvas(output_path_image, OUTPUT_PATH);
    fill(c, 0x1F);
    frame(c, SINGLE_FRAME, 0x1F);
    text(c, 11, 0, "[ Enter drive, path and list file name ]", 0x1E);
    put(c, 2, 2, '[', 0x0F);
    // The brackets stand at columns 2 and 59, so the field holds 59 - 2 - 1 = 56 characters.
    blanks(c, 3, 2, 56, 0x0F);
    put(c, 59, 2, ']', 0x0F);
    key_hint(c, 6, 6, "<Ret> - Accept entry", 0x1E, 0x1B);
    key_hint(c, 34, 6, "<Esc> - Abort function", 0x1E, 0x1B);
}

void build_message_image() {
    const Canvas c = canvas(message_image, MESSAGE);
    fill(c, 0x4F);
    frame(c, DOUBLE_FRAME, 0x4F);
    // Covers the whole inside, leaving the fill's colour on the frame alone.
    for (int row = 1; row <= 5; ++row) blanks(c, 1, row, 60, 0x0F);
    // Row 6 is the bottom edge of this 7-row box, so the prompt replaces part of the frame and
    // takes no row from the message.
    text(c, 1, 6, "[ Hit any key to continue ]", 0x4F);
}

// Alt-T's rules from row 5, one a row, by the keys actions/keep_dialog.h reads.
// clang-format off
constexpr const char* KEEP_RULE_HINTS[] = {
    "<1> - The first listed",           "<2> - The oldest (date and time)", "<3> - The newest (date and time)",
    "<4> - The shortest path",          "<C..Z> - The one on that drive",
};
// clang-format on

// In the look of the mask's help box: the rules' keys stand out as its title does.
void build_keep_image() {
    const Canvas c = canvas(keep_image, KEEP);
    fill(c, 0x70);
    frame(c, DOUBLE_RULE_FRAME, 0x70);
    text(c, 9, 0, "[ Tag every copy but one ]", 0x74);
    text(c, 3, 2, "Which copy of each group is kept?", 0x70);
    text(c, 3, 3, "Every other copy is tagged.", 0x70);
    // The five hints take rows 5 to 9, and row 10 stays blank before the Esc hint on row 11. A
    // sixth would still fit; a seventh would be overwritten by that hint.
    int row = 5;
    for (const char* hint : KEEP_RULE_HINTS) key_hint(c, 5, row++, hint, 0x70, 0x74);
    key_hint(c, 5, 11, "<Esc> - Abort function", 0x70, 0x74);
}

void build_progress_image() {
    const Canvas c = canvas(progress_image, PROGRESS);
    fill(c, 0x4F);
    frame(c, SINGLE_FRAME, 0x4F);
    text(c, 10, 0, "[ Progress ]", 0x4F);
    put(c, 1, 1, 0xB4, 0x4D);
    // Columns 2 to 30 give a track of 29 dots, ending just inside the frame at column 31.
    for (int col = 2; col <= 30; ++col) put(c, col, 1, 0xFA, 0x4F);
}

struct KeyHelp {
    const char* key;
    const char* function;
};

// One entry a row from row 3, so these twelve end on row 14. The rule on row 15 is drawn
// afterwards and would cover a thirteenth.
constexpr KeyHelp VIEWER_KEYS[] = {
    {"Esc", "Exit Viewer"},
    {"F1", "This screen"},
    {"Home", "Goto top of file"},
    {"End", "Goto bottom of file"},
    {"PgUp", "Page up one screen"},
    {"PgDn", "Page down one screen"},
    {"Arrow Keys", "Scroll one char"},
    {"Ctrl Home", "Jump to column 1"},
    {"Ctrl Right/Left", "Animated scroll"},
    {"Ctrl PgUp/PgDn", "Animated scroll"},
    {"W key", "Toggle bit 8"},
    {"T key", "Toggle 0/4/8 tab width"},
};

void build_viewer_help_image() {
    const Canvas c = canvas(viewer_help_image, VIEWER_HELP);
    // Keys start at column 2, which leaves 15 cells before the divider; "Ctrl Right/Left" uses all
    // of them.
    constexpr int divider = 17;
    fill(c, 0x70);
    frame(c, SINGLE_FRAME, 0x70);
    text(c, 19, 0, " Help ", 0x70);
    text(c, 6, 1, "Keys", 0x74);
    text(c, 24, 1, "Function", 0x74);
    rule(c, 2, 0x70);
    // Has to follow rule, which would otherwise draw a plain line through the place where the
    // divider meets it.
    put(c, divider, 2, 0xC2, 0x70);
    int row = 3;
    for (const KeyHelp& line : VIEWER_KEYS) {
        text(c, 2, row, line.key, 0x70);
        put(c, divider, row, 0xB3, 0x70);
        text(c, 19, row, line.function, 0x70);
        ++row;
    }
    rule(c, 15, 0x70);
    put(c, divider, 15, 0xC1, 0x70);
    text(c, 4, 16, "Lines over 256 characters are split", 0x70);
}

constexpr uint8_t BAR_KEY_ATTR = 0x74;

struct KeyLinePiece {
    const char* chars;
    uint8_t attr;
};

// The key line from column 15 on; "\xFA" is the small centred dot between keys.
// clang-format off
constexpr KeyLinePiece VIEWER_KEY_LINE[] = {
    {"F1", BAR_KEY_ATTR},   {"\xFA", VIEWER_BAR_ATTR}, {"\x18\x19\x1B\x1A", BAR_KEY_ATTR}, {"\xFA", VIEWER_BAR_ATTR},
    {"PgUp", BAR_KEY_ATTR}, {"\xFA", VIEWER_BAR_ATTR}, {"PgDn", BAR_KEY_ATTR},         {"\xFA", VIEWER_BAR_ATTR},
    {"Home", BAR_KEY_ATTR}, {"\xFA", VIEWER_BAR_ATTR}, {"End", BAR_KEY_ATTR},          {"\xFA", VIEWER_BAR_ATTR},
    {"Esc", BAR_KEY_ATTR},  {"\xFA", VIEWER_BAR_ATTR}, {"T", BAR_KEY_ATTR},            {"\xFA", VIEWER_BAR_ATTR},
    {"W", BAR_KEY_ATTR},    {" \xB3 ", VIEWER_BAR_ATTR},
    {"Ctrl", BAR_KEY_ATTR}, {" - ", VIEWER_BAR_ATTR},  {"PgUp", BAR_KEY_ATTR},         {"\xFA", VIEWER_BAR_ATTR},
    {"PgDn", BAR_KEY_ATTR}, {"\xFA", VIEWER_BAR_ATTR}, {"\x1B\x1A", BAR_KEY_ATTR},     {"\xFA", VIEWER_BAR_ATTR},
    {"Home", BAR_KEY_ATTR},
};
// clang-format on

void build_viewer_screen_image() {
    const Canvas c = canvas(viewer_screen_image, VIEWER_SCREEN);
    const int key_row = c.height - 1;
    fill(c, 0x1E);
    blanks(c, 0, 0, c.width, VIEWER_BAR_ATTR);
    // Seven cells for a six-character label: the label's colour begins one cell before its text.
    // The text then goes over these blanks.
    blanks(c, 1, 0, 7, BAR_KEY_ATTR);
    text(c, 2, 0, "Line :", BAR_KEY_ATTR);
    text(c, 9, 0, "1", VIEWER_BAR_ATTR);
    text(c, 18, 0, "Col :", BAR_KEY_ATTR);
    text(c, 24, 0, "1", VIEWER_BAR_ATTR);
    text(c, 31, 0, "File :", BAR_KEY_ATTR);
    // Written with put because text takes a character 0 as the end of its string.
    put(c, 36, 1, 0x00, 0x1E);  // character 0 shows as a blank
    blanks(c, 0, key_row, c.width, VIEWER_BAR_ATTR);
    int col = 15;
    for (const KeyLinePiece& piece : VIEWER_KEY_LINE) {
        text(c, col, key_row, piece.chars, piece.attr);
        // An escape such as "\xFA" is a single char, so the size equals the cells drawn. The
        // pieces add up to 61 cells and end at column 75 of the 80.
        col += static_cast<int>(std::string_view(piece.chars).size());
    }
}

// ---- Registration ------------------------------------------------------------------

// The handle, or a negative result of popup_register.
int16_t register_image(const PopupLayout& layout, const Cell* image) {
    // The image arrays have static storage, so the pointer handed over stays valid as long as the
    // program runs.
    return popup_register(layout.x, layout.y, layout.width, layout.height, layout.shadow ? 1 : 0, SHADOW_ATTR, image);
}

}  // namespace

int16_t register_viewer_popups() {
    build_progress_image();
    build_viewer_help_image();
    build_viewer_screen_image();
    // The inner parentheses make the handle take the result itself and not the outcome of the
    // comparison. On failure the handle therefore holds that negative result, and the handles
    // after it keep their earlier values.
    if ((progress_popup = register_image(PROGRESS, progress_image)) < 0) return -1;
    if ((viewer_help_popup = register_image(VIEWER_HELP, viewer_help_image)) < 0) return -1;
    if ((viewer_screen_popup = register_image(VIEWER_SCREEN, viewer_screen_image)) < 0) return -1;
    return 0;
}

// A failure part of the way through does not undo the registrations already made, here or in the
// viewer's group.
int16_t register_popups() {
    build_mask_entry_image();
    build_mask_help_image();
    build_drive_image();
    build_output_path_image();
    build_message_image();
    if ((mask_entry_popup = register_image(MASK_ENTRY, mask_entry_image)) < 0) return -1;
    if ((mask_help_popup = register_image(MASK_HELP, mask_help_image)) < 0) return -1;
    if ((drive_popup = register_image(DRIVE, drive_image)) < 0) return -1;
    if ((output_path_popup = register_image(OUTPUT_PATH, output_path_image)) < 0) return -1;
    if ((message_popup = register_image(MESSAGE, message_image)) < 0) return -1;
    return 0;
}

int16_t register_keep_popup() {
    build_keep_image();
    // Whatever negative result the handle receives, the caller sees only -1.
    return (keep_popup = register_image(KEEP, keep_image)) < 0 ? -1 : 0;
}
