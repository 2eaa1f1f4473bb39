/*
 * Checks the popup functions by what they leave in video memory, comparing all 80 x 25 cells of a
 * headless screen with an expected copy. Before a fixture test the screen is started, the adapter
 * type set, the popup table emptied and a pattern painted; the test then registers popups with
 * digit images, takes a snapshot, makes its calls and compares. The table is global, so loops that
 * register a popup per case empty it first. put_cells is tested without the fixture, on a fresh
 * headless screen with the adapter type set by hand.
 */
#include "ui/popups.h"
#include "support/popup_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/video.h"
#include "ui/tone.h"
#include "ui/tone_writes.h"

namespace {

using ScreenCells = std::vector<Cell>;  // row by row, 80 x 25

Cell screen_cell(int col, int row) { return make_cell(headless_screen_char(row, col), headless_screen_attr(row, col)); }

ScreenCells screen_cells() {
    ScreenCells cells;
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        for (int col = 0; col < SCREEN_COLS; ++col) cells.push_back(screen_cell(col, row));
    }
    return cells;
}

// Returns a reference into the snapshot, so a test can edit its expected screen in place. Cell
// 12,7 is index 7 * 80 + 12 = 572; nothing checks the range.
Cell& at(ScreenCells& cells, int col, int row) { return cells[static_cast<size_t>(row * SCREEN_COLS + col)]; }

// Reads the global adapter type, so that must be set before a pattern is painted, or the pattern
// may land in the other segment.
uint16_t segment_of_adapter() { return adapter_type == 1 ? MONO_TEXT_SEGMENT : COLOR_TEXT_SEGMENT; }

// Neighbouring cells differ in character and attribute, and no attribute is
// below 0x10, so a cell put back in the wrong place, or shaded, shows.
void paint_pattern() {
    uint8_t* screen = video_memory(segment_of_adapter());
    // The character repeats every 26 cells and the attribute every 97, numbers with no common
    // factor, so a pair comes back only after 2522 cells. The screen has 2000, so no two of its
    // cells are alike and even a shift by a whole row is caught.
    for (int i = 0; i < SCREEN_COLS * SCREEN_ROWS; ++i) {
        screen[2 * i] = static_cast<uint8_t>('A' + i % 26);
        screen[2 * i + 1] = static_cast<uint8_t>(0x10 + i % 0x61);
    }
}

// Digits in attributes 1 to 7: unlike every cell of the pattern.
std::vector<Cell> test_image(int width, int height) {
    // Depends on the size alone, so expect_image_shown can build the same image again instead of
    // keeping a copy. A zero or negative cell count gives an empty image.
    std::vector<Cell> image;
    for (int i = 0; i < width * height; ++i) image.push_back(make_cell(static_cast<uint8_t>('0' + i % 10), 1 + i % 7));
    return image;
}

struct Placement {
    int x, y, width, height;
    bool shadow;
};

std::string describe(const Placement& p) {
    return std::to_string(p.width) + "x" + std::to_string(p.height) + " at " + std::to_string(p.x) + "," +
           std::to_string(p.y) + (p.shadow ? " with shadow" : "");
}

class PopupTest : public ::testing::TestWithParam<bool> {  // parameter: monochrome adapter
protected:
    // The adapter type must be set before paint_pattern, which picks its segment by it; 1 selects
    // the monochrome segment and 4 the colour one. A failed start ends SetUp at once, and the test
    // body is not run.
    void SetUp() override {
        HeadlessConfig config;
        config.mono = GetParam();
        ASSERT_EQ(headless_start(config), "");
        writable::adapter_type = GetParam() ? 1 : 4;
        reset_popup_table();
        paint_pattern();
    }
    // Runs before images_ is destroyed, so no table entry is left pointing at a freed image.
    void TearDown() override { reset_popup_table(); }

    // Registers a popup with its own test image, kept alive by the fixture.
    int16_t add(const Placement& p) {
        // The outer vector may move its elements as it grows, but a moved vector keeps its buffer,
        // so the image pointers given to earlier popups stay valid.
        images_.push_back(test_image(p.width, p.height));
        return popup_register(p.x, p.y, p.width, p.height, p.shadow ? 1 : 0, 0x08, images_.back().data());
    }

    // A failed ASSERT_EQ leaves only this helper: one mismatch is reported instead of hundreds,
    // and the calling test goes on.
    static void expect_image_shown(const Placement& p) {
        const std::vector<Cell> image = test_image(p.width, p.height);
        for (int row = 0; row < p.height; ++row) {
            for (int col = 0; col < p.width; ++col) {
                ASSERT_EQ(screen_cell(p.x + col, p.y + row), image[static_cast<size_t>(row * p.width + col)])
                    << "popup cell " << col << "," << row;
            }
        }
    }

private:
    std::vector<std::vector<Cell>> images_;
};

INSTANTIATE_TEST_SUITE_P(Adapters, PopupTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Mono" : "Colour"; });

void expect_screen(const ScreenCells& expected, const char* what) {
    const ScreenCells actual = screen_cells();
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        for (int col = 0; col < SCREEN_COLS; ++col) {
            const size_t i = static_cast<size_t>(row * SCREEN_COLS + col);
            ASSERT_EQ(actual[i], expected[i]) << what << ": screen cell " << col << "," << row;
        }
    }
}

// ---- Registration ------------------------------------------------------------------

TEST_P(PopupTest, FifteenPopupsGetHandlesInOrderThenTheTableIsFull) {
    for (int i = 0; i < POPUP_LIMIT; ++i) EXPECT_EQ(add({i, i, 2, 2, true}), i);
    EXPECT_EQ(add({0, 0, 2, 2, true}), POPUP_TABLE_FULL);
    EXPECT_EQ(popup_count, POPUP_LIMIT);
    EXPECT_EQ(popup_table[POPUP_LIMIT - 1].x, POPUP_LIMIT - 1);  // the last entry keeps its popup
}

// Sizes for which no buffer can be had make the first, second or third
// allocation fail; those that succeeded must be released (LeakSanitizer
// checks that) and the entry must stay free for the next registration.
TEST_P(PopupTest, FailedAllocationLeavesTheEntryFree) {
    struct Case {
        const char* failing;
        int width, height;
        bool shadow;
    };
    // The three buffers take width x height, width and 2 x (height - 1) cells. 4 x -1 asks for -4
    // at once; -2 x -3 is 6, so the first succeeds and the width of -2 fails; 2 x 0 and 2 are
    // granted, then 2 x (0 - 1) = -2 fails.
    const Case cases[] = {
        {"popup cells", 4, -1, false},
        {"bottom strip", -2, -3, true},
        {"right strip", 2, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failing);
        reset_popup_table();
        // Not null, since a null image marks a free entry; one cell is enough because no popup
        // with this image gets shown.
        static const Cell image[1] = {};
        EXPECT_EQ(popup_register(3, 3, c.width, c.height, c.shadow, 0x08, image), POPUP_NO_MEMORY);
        EXPECT_EQ(popup_count, 0);
        EXPECT_EQ(popup_show(0), POPUP_BAD_HANDLE);
        EXPECT_EQ(add({3, 3, 4, 2, true}), 0);
    }
}

// Only bit 0 of the shadow flag and the low byte of the shadow attribute count.
TEST_P(PopupTest, ShadowFlagAndAttributeAreMasked) {
    struct Case {
        int has_shadow, shadow_attr;
        bool shadowed;
        uint8_t shown_attr;
    };
    // 2 has bit 0 clear, so no shadow falls; 3 has it set. 0x108 is cut to 0x08 and 0x7F3A to
    // 0x3A.
    const Case cases[] = {{2, 0x08, false, 0}, {3, 0x108, true, 0x08}, {1, 0x7F3A, true, 0x3A}};
    for (const Case& c : cases) {
        SCOPED_TRACE("has_shadow " + std::to_string(c.has_shadow) + ", attr " + std::to_string(c.shadow_attr));
        reset_popup_table();
        paint_pattern();
        const std::vector<Cell> image = test_image(5, 3);
        const int16_t handle = popup_register(10, 4, 5, 3, c.has_shadow, c.shadow_attr, image.data());
        // The popup covers rows 4 to 6 from column 10, so its strip lies on row 7 from column 12.
        // The cell is read before showing, while it still has its own attribute.
        const Cell below = screen_cell(12, 7);  // first cell of the bottom strip
        ASSERT_EQ(popup_show(handle), POPUP_OK);
        EXPECT_EQ(screen_cell(12, 7), c.shadowed ? make_cell(cell_char(below), c.shown_attr) : below);
    }
}

// ---- Show and hide -------------------------------------------------------------------

TEST_P(PopupTest, ShadowFallsOneRowBelowAndTwoColumnsRight) {
    // The body covers columns 9 to 70 and rows 9 to 15. The bottom strip is as wide as the body
    // but moved two columns, 11 to 72 on row 16, and takes in the corner; the right strip starts
    // one row down and has 2 x 6 cells. Shaded cells keep their characters.
    const Placement message{9, 9, 62, 7, true};
    const int16_t handle = add(message);
    const std::vector<Cell> image = test_image(62, 7);
    ScreenCells expected = screen_cells();
    for (int col = 11; col <= 72; ++col) at(expected, col, 16) = make_cell(cell_char(at(expected, col, 16)), 0x08);
    for (int row = 10; row <= 15; ++row) {
        for (int col = 71; col <= 72; ++col) {
            at(expected, col, row) = make_cell(cell_char(at(expected, col, row)), 0x08);
        }
    }
    for (int row = 0; row < 7; ++row) {
        for (int col = 0; col < 62; ++col) at(expected, 9 + col, 9 + row) = image[static_cast<size_t>(row * 62 + col)];
    }
    ASSERT_EQ(popup_show(handle), POPUP_OK);
    expect_screen(expected, "shown");
}

TEST_P(PopupTest, HideRestoresThePopupAndItsShadowExactly) {
    // clang-format off
    const Placement placements[] = {
        {9, 9, 62, 7, true},    {0, 0, 80, 25, false}, {26, 8, 28, 8, true},
        {70, 21, 8, 3, true},   // shadow reaching column 79 and row 24
        {5, 5, 10, 1, true},    // one row: no right strip
        {0, 0, 1, 1, false},
    };
    // clang-format on
    for (const Placement& p : placements) {
        SCOPED_TRACE(describe(p));
        reset_popup_table();
        paint_pattern();
        const ScreenCells before = screen_cells();
        const int16_t handle = add(p);
        ASSERT_EQ(popup_show(handle), POPUP_OK);
        expect_image_shown(p);
        ASSERT_EQ(popup_hide(handle), POPUP_OK);
        expect_screen(before, "after hiding");
    }
}

TEST_P(PopupTest, OverlappingPopupsHiddenInReverseOrderRestoreTheScreen) {
    const ScreenCells original = screen_cells();
    // This one covers columns 10 to 49 and rows 5 to 14, with its shadow reaching column 51 and
    // row 15. The next starts at 30,8, so it saves cells of this popup and must give them back
    // before this one is hidden.
    const int16_t under = add({10, 5, 40, 10, true});
    const int16_t over = add({30, 8, 30, 10, true});  // over the first one's body and shadow
    ASSERT_EQ(popup_show(under), POPUP_OK);
    const ScreenCells with_under = screen_cells();
    ASSERT_EQ(popup_show(over), POPUP_OK);
    expect_image_shown({30, 8, 30, 10, true});
    ASSERT_EQ(popup_hide(over), POPUP_OK);
    expect_screen(with_under, "after hiding the top popup");
    ASSERT_EQ(popup_hide(under), POPUP_OK);
    expect_screen(original, "after hiding both");
}

// A second show must neither redraw nor save again, or the hide would put
// the popup's own cells back.
TEST_P(PopupTest, ShowingTwiceOrHidingTwiceIsRefusedWithoutTouchingTheScreen) {
    const ScreenCells original = screen_cells();
    const int16_t handle = add({20, 6, 12, 5, true});
    ASSERT_EQ(popup_show(handle), POPUP_OK);
    // The text makes the shown popup differ from its image, so a redraw by the second show would
    // be noticed.
    ASSERT_EQ(popup_write_text(handle, 1, 1, 0x4E, "written"), POPUP_OK);
    const ScreenCells written = screen_cells();
    EXPECT_EQ(popup_show(handle), POPUP_WRONG_STATE);
    expect_screen(written, "after the second show");
    ASSERT_EQ(popup_hide(handle), POPUP_OK);
    expect_screen(original, "after hiding");
    EXPECT_EQ(popup_hide(handle), POPUP_WRONG_STATE);
    expect_screen(original, "after the second hide");
}

TEST_P(PopupTest, EveryShowingStartsFromTheStoredImage) {
    const Placement p{20, 6, 12, 5, true};
    const int16_t handle = add(p);
    ASSERT_EQ(popup_show(handle), POPUP_OK);
    ASSERT_EQ(popup_write_text(handle, 0, 2, 0x4E, "changed text"), POPUP_OK);
    ASSERT_EQ(popup_put_cell(handle, 3, 4, 0x4E, '*'), POPUP_OK);
    ASSERT_EQ(popup_hide(handle), POPUP_OK);
    ASSERT_EQ(popup_show(handle), POPUP_OK);
    expect_image_shown(p);
}

TEST_P(PopupTest, BadHandlesAndFreeEntriesAreRefused) {
    ASSERT_EQ(add({4, 4, 6, 3, true}), 0);
    const ScreenCells original = screen_cells();
    // Handles 1 and 14 are inside the table but free, the others outside it; entry 0 is registered
    // so that the table is not empty.
    for (int handle : {-1, 1, POPUP_LIMIT - 1, POPUP_LIMIT, 1000}) {
        SCOPED_TRACE("handle " + std::to_string(handle));
        EXPECT_EQ(popup_show(handle), POPUP_BAD_HANDLE);
        EXPECT_EQ(popup_hide(handle), POPUP_BAD_HANDLE);
        EXPECT_EQ(popup_write_text(handle, 0, 0, 0x0F, "x"), POPUP_BAD_HANDLE);
        EXPECT_EQ(popup_put_cell(handle, 0, 0, 0x0F, 'x'), POPUP_BAD_HANDLE);
        expect_screen(original, "after the refused calls");
    }
}

// ---- Writing into a popup ------------------------------------------------------------

TEST_P(PopupTest, TextGoesOnOneRowFromItsColumnUnclipped) {
    const int16_t handle = add({20, 6, 4, 3, false});
    ASSERT_EQ(popup_show(handle), POPUP_OK);
    ScreenCells expected = screen_cells();
    // Twenty-one characters from column 22 reach column 42, though the popup ends at column 23.
    const std::string text = "longer than the popup";
    for (size_t i = 0; i < text.size(); ++i) at(expected, 22 + static_cast<int>(i), 7) = make_cell(text[i], 0x1A);
    ASSERT_EQ(popup_write_text(handle, 2, 1, 0x1A, text.c_str()), POPUP_OK);
    expect_screen(expected, "after writing");
}

TEST_P(PopupTest, OneCellGoesToItsPlace) {
    const int16_t handle = add({20, 6, 4, 3, false});
    ASSERT_EQ(popup_show(handle), POPUP_OK);
    ScreenCells expected = screen_cells();
    at(expected, 23, 8) = make_cell(0xC4, 0x4D);
    ASSERT_EQ(popup_put_cell(handle, 3, 2, 0x4D, 0xC4), POPUP_OK);
    expect_screen(expected, "after putting the cell");
}

// The state is checked before the text: an empty text into a hidden popup
// is a wrong state.
TEST_P(PopupTest, WritingIsRefusedWhenHiddenOrEmptyAndWritesNothing) {
    struct Case {
        bool shown;
        const char* text;
        int16_t text_result, cell_result;
    };
    // An empty and a null text count alike. Where the cell result is POPUP_OK the cell call is
    // left out below, as it would succeed and draw.
    const Case cases[] = {
        {true, "", POPUP_EMPTY_TEXT, POPUP_OK},
        {true, nullptr, POPUP_EMPTY_TEXT, POPUP_OK},
        {false, "text", POPUP_WRONG_STATE, POPUP_WRONG_STATE},
        {false, "", POPUP_WRONG_STATE, POPUP_WRONG_STATE},
    };
    for (const Case& c : cases) {
        const std::string text = c.text ? "\"" + std::string(c.text) + "\"" : "null";
        SCOPED_TRACE(std::string(c.shown ? "shown, " : "hidden, ") + text);
        reset_popup_table();
        paint_pattern();
        const int16_t handle = add({20, 6, 12, 5, true});
        if (c.shown) {
            ASSERT_EQ(popup_show(handle), POPUP_OK);
        }
        const ScreenCells before = screen_cells();
        EXPECT_EQ(popup_write_text(handle, 1, 1, 0x0F, c.text), c.text_result);
        expect_screen(before, "after the refused text");
        if (c.cell_result != POPUP_OK) {
            EXPECT_EQ(popup_put_cell(handle, 1, 1, 0x0F, 'x'), c.cell_result);
            expect_screen(before, "after the refused cell");
        }
    }
}

// ---- Video memory ------------------------------------------------------------------------

TEST(PutCellsTest, CellsGoToTheSegmentOfTheAdapterInUse) {
    struct Case {
        int16_t adapter;
        uint16_t segment, other;
    };
    const Case cases[] = {
        {1, MONO_TEXT_SEGMENT, COLOR_TEXT_SEGMENT},
        {2, COLOR_TEXT_SEGMENT, MONO_TEXT_SEGMENT},
        {3, COLOR_TEXT_SEGMENT, MONO_TEXT_SEGMENT},
        {4, COLOR_TEXT_SEGMENT, MONO_TEXT_SEGMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("adapter " + std::to_string(c.adapter));
        HeadlessConfig config;
        config.mono = c.adapter == 1;
        // A fresh start in each pass: the first case leaves its Q in the monochrome segment, which
        // the later ones expect blank.
        ASSERT_EQ(headless_start(config), "");
        writable::adapter_type = c.adapter;
        const Cell cell = make_cell('Q', 0x5B);
        put_cells(10, 10, 10, 10, &cell);
        // Column 10, row 10 counted from 1 is cell 9 * 80 + 9 = 729, at byte 1458 with its
        // attribute after it.
        EXPECT_EQ(video_memory(c.segment)[1458], 'Q');
        EXPECT_EQ(video_memory(c.segment)[1459], 0x5B);
        EXPECT_EQ(video_memory(c.other)[1458], ' ');
        EXPECT_EQ(video_memory(c.other)[1459], 0x07);
    }
}

TEST(PutCellsTest, RectangleIsCopiedRowByRowUpToTheLastCell) {
    ASSERT_EQ(headless_start(HeadlessConfig{}), "");
    writable::adapter_type = 4;
    const Cell cells[6] = {make_cell('a', 0x11), make_cell('b', 0x12), make_cell('c', 0x13),
                           make_cell('d', 0x14), make_cell('e', 0x15), make_cell('f', 0x16)};
    // Counted from 0 this is columns 77 to 79 on rows 23 and 24. The checks below start at column
    // 76 to show that the cell to the left is untouched.
    put_cells(78, 24, 80, 25, cells);  // the bottom-right corner of the screen
    EXPECT_EQ(headless_screen_row(23).substr(76), " abc");
    EXPECT_EQ(headless_screen_row(24).substr(76), " def");
    EXPECT_EQ(headless_screen_attr(23, 79), 0x13);
    EXPECT_EQ(headless_screen_attr(24, 77), 0x14);
    EXPECT_EQ(headless_screen_attr(24, 76), 0x07);
}

TEST_P(PopupTest, ShadeCellsRecoloursExactlyTheRectangle) {
    struct Rect {
        int left, top, cols, rows;
    };
    // clang-format off
    const Rect rects[] = {
        {11, 16, 62, 1}, {71, 10, 2, 6}, {79, 24, 1, 1},
        {5, 3, 30, 4},   // more cells than one pass holds
        {0, 0, 80, 25},
    };
    // clang-format on
    for (const Rect& r : rects) {
        SCOPED_TRACE(std::to_string(r.cols) + "x" + std::to_string(r.rows) + " at " + std::to_string(r.left) + "," +
                     std::to_string(r.top));
        // Painted anew for each rectangle, since the one before left cells at 0x08. The fresh
        // pattern has no such attribute, so a cell shaded or missed by mistake is seen.
        paint_pattern();
        ScreenCells expected = screen_cells();
        for (int row = r.top; row < r.top + r.rows; ++row) {
            for (int col = r.left; col < r.left + r.cols; ++col) {
                at(expected, col, row) = make_cell(cell_char(at(expected, col, row)), 0x08);
            }
        }
        shade_cells(r.left, r.top, r.cols, r.rows, 0x08);
        expect_screen(expected, "after shading");
    }
}

}  // namespace
