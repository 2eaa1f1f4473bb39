// The viewer on a file that changes behind its back: between the scan and
// F10, and while it is open (its directory removed or replaced, the drive
// gone, the file cut short, grown or rewritten), and on names taken by a
// link, a FIFO, a socket or a directory.  It must carry on, show only what
// the file holds, never block, and put everything back on Esc.
#include <chrono>
#include <cstddef>

#include "core/file_table_writes.h"
#include "core/list_state_writes.h"
#include "platform/bios.h"
#include "platform/video.h"
#include "scan/file_table.h"
#include "support/file_faults.h"
#include "support/scratch_dir.h"
#include "ui/list_window.h"
#include "ui/popup_images.h"
#include "ui/popups.h"
#include "viewer/viewer_test_support.h"

namespace viewer_test {
namespace {

using file_faults::Change;
using file_faults::Plant;

constexpr const char* CANNOT_OPEN = "           The viewer couldn't open that file";
constexpr const char* EMPTY = "           Why view a file of 0 length ?";
constexpr auto TIME_LIMIT = std::chrono::seconds(5);

class ViewerFaultTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        // The message box puts back what lay beneath it; a stand-in of one
        // cell leaves its text on screen to be read.
        static const Cell stand_in[1] = {make_cell(' ', 0x4F)};
        message_popup = popup_register(9, 9, 1, 1, 0, 0x08, stand_in);
        ASSERT_GE(message_popup, 0);
        outside_ = make_scratch_dir("koz-outside");
    }
    void TearDown() override {
        headless_before_key(nullptr);
        fs::remove_all(outside_);
        ViewerTest::TearDown();
    }

    // "SUB/NAME" written and listed alone, as a scan would find it, with
    // the list's cursor on it.
    void list_one(const std::string& name, const std::string& bytes) {
        fs::remove_all(host(name));  // whatever a case planted there
        write(name, bytes);
        table_reset();
        int32_t dir = add_dir_entry(0, "C:");
        const size_t slash = name.find('/');
        if (slash != std::string::npos) dir = add_dir_entry(dir, name.substr(0, slash).c_str());
        std::string dos_path = "C:\\" + name;
        for (char& c : dos_path) c = c == '/' ? '\\' : c;
        FindRecord found{};
        ASSERT_EQ(dos_find_first(dos_path.c_str(), 0x07, &found), 0) << name;
        add_file_entry(dir, &found.attrib, dos_find_file_id(&found));
        build_index();
        writable::DupList[0] = 0;
        writable_listed_file(0)->group = 1;
        writable::dup_count = 1;
        writable::current_index = 0;
    }

    // F10 with these keys then Esc, in time; the message it left, if any.
    // screen_restored_ says whether the screen is as it was before.
    std::string press_f10(const std::vector<uint16_t>& keys, const std::function<void()>& before_esc = {}) {
        uint8_t* message_cells = video_memory(COLOR_TEXT_SEGMENT) + MESSAGE_ROW * SCREEN_ROW_BYTES;
        for (int col = 0; col < SCREEN_COLS; ++col) message_cells[col * 2] = ' ';
        const std::vector<uint8_t> before = screen_cells();
        type_keys_as_read(
            keys,
            [] {
                file_faults::Watchdog watchdog(TIME_LIMIT, "F10");
                view_selected_file();
            },
            before_esc);
        screen_restored_ = screen_cells() == before;
        while (headless_keys_left() > 0) bios_read_key();
        // The box's text area: 62 columns from column 9.
        return trimmed_end(headless_screen_row(MESSAGE_ROW).substr(9, 62));
    }

    // The viewer's key loop on these keys then Esc, in time.
    static void keys_in_time(const std::vector<uint16_t>& keys) {
        type_keys_as_read(keys, [] {
            file_faults::Watchdog watchdog(TIME_LIMIT, "the viewer's keys");
            viewer_key_loop();
        });
    }

    // The text rows show these display lines from line `first` (from 1) on,
    // blanks past the last, and the status line counts the same.
    static ::testing::AssertionResult page_shows(const std::vector<std::string>& lines, size_t first) {
        if (line_number != first) return ::testing::AssertionFailure() << "line_number is " << line_number;
        for (int r = 0; r < TEXT_ROWS; ++r) {
            const size_t k = first - 1 + static_cast<size_t>(r);
            const std::string expected = padded(k < lines.size() ? lines[k] : "");
            if (text_row(r) != expected) {
                return ::testing::AssertionFailure() << "row " << r << " shows \"" << text_row(r) << "\"";
            }
        }
        return ::testing::AssertionSuccess();
    }
    static size_t last_page(const std::vector<std::string>& lines) {
        return lines.size() >= TEXT_ROWS ? lines.size() - (TEXT_ROWS - 1) : 1;
    }

    fs::path outside_;
    bool screen_restored_ = false;
};

// The message centred in the box's 62 columns, as the row shows it.
std::string centred(const char* message) {
    const std::string text = message;
    return std::string((62 - text.size()) / 2, ' ') + text;
}

TEST_F(ViewerFaultTest, F10ShowsTheFileAsItIsNowOrSaysWhyItCannot) {
    struct Case {
        Change change;
        const char* message;  // nullptr: viewed
    };
    // clang-format off
    const Case cases[] = {
        {Change::deleted, CANNOT_OPEN},     {Change::emptied, EMPTY},        {Change::truncated, nullptr},
        {Change::grown, nullptr},           {Change::rewritten_in_place, nullptr},
    };
    // clang-format on
    const std::string scanned = mixed_file(40000);
    for (const Case& c : cases) {
        SCOPED_TRACE(file_faults::change_name(c.change));
        list_one("SUB/TEXT.TXT", scanned);
        file_faults::change_file(host("SUB/TEXT.TXT"), c.change);
        const std::string now = file_faults::read_bytes(host("SUB/TEXT.TXT"));
        const std::vector<std::string> lines = display_lines(now);
        const std::vector<std::string> files_open = file_faults::open_files();
        // What the last page showed, seen as the viewer waits for Esc.
        bool last_page_shown = false;
        if (c.message != nullptr) {
            EXPECT_EQ(press_f10({}), centred(c.message));  // Esc answers the box
        } else {
            EXPECT_EQ(
                press_f10({KEYWORD_PGDN, KEYWORD_END}, [&] { last_page_shown = page_shows(lines, last_page(lines)); }),
                "");
            EXPECT_EQ(view_length, static_cast<int64_t>(now.size()));
            EXPECT_TRUE(last_page_shown);
            EXPECT_TRUE(screen_restored_);
        }
        EXPECT_EQ(file_faults::open_files(), files_open);
        EXPECT_EQ(view_buffer, nullptr);
    }
}

TEST_F(ViewerFaultTest, F10OnANameTakenByALinkAFifoASocketOrADirectoryOpensNothing) {
    const fs::path target = outside_ / "TARGET";
    for (Plant plant : {Plant::symlink, Plant::fifo, Plant::socket, Plant::directory}) {
        SCOPED_TRACE(file_faults::plant_name(plant));
        list_one("TEXT.TXT", "the scanned text");
        file_faults::write_bytes(target, "the text outside the drive");
        ASSERT_TRUE(file_faults::plant_at(host("TEXT.TXT"), plant, target));
        const file_faults::Snapshot drive = file_faults::snapshot(root_);
        const file_faults::Snapshot outside = file_faults::snapshot(outside_);
        const std::vector<std::string> files_open = file_faults::open_files();
        EXPECT_EQ(press_f10({}), centred(CANNOT_OPEN));
        EXPECT_EQ(file_faults::open_files(), files_open);
        EXPECT_EQ(file_faults::snapshot(root_), drive);
        EXPECT_EQ(file_faults::snapshot(outside_), outside);
        EXPECT_TRUE(file_faults::plant_intact(host("TEXT.TXT"), plant, target));
    }
}

// The open file stays readable when its name goes: every page still shows
// the bytes that were opened, far enough on that blocks are read again.
TEST_F(ViewerFaultTest, TheFilesDirectoryOrDriveTakenAwayWhileViewingChangesNothingShown) {
    struct Case {
        const char* what;
        std::function<void()> fault;
    };
    const Case cases[] = {
        {"SUB removed", [this] { fs::remove_all(host("SUB")); }},
        {"SUB replaced by a file",
         [this] {
             fs::remove_all(host("SUB"));
             file_faults::write_bytes(host("SUB"), "a file where SUB was");
         }},
        {"SUB replaced by a link to another SUB outside",
         [this] {
             fs::create_directories(outside_ / "SUB");
             file_faults::write_bytes(outside_ / "SUB" / "TEXT.TXT", mixed_file(50000).substr(100));
             fs::remove_all(host("SUB"));
             fs::create_directory_symlink(outside_ / "SUB", host("SUB"));
         }},
        {"the drive's root removed", [this] { fs::remove_all(root_); }},
    };
    const std::string file = mixed_file(100000);
    const std::vector<std::string> lines = display_lines(file);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(root_);
        start_screen(false);
        const std::string path = write("SUB/TEXT.TXT", file);
        const std::vector<std::string> files_open = file_faults::open_files();
        const std::vector<uint8_t> before = screen_cells();
        ASSERT_EQ(open_viewer(path.c_str()), VIEW_DONE);
        keys_in_time({KEYWORD_PGDN, KEYWORD_PGDN});
        ASSERT_TRUE(page_shows(lines, 47));
        c.fault();
        const file_faults::Snapshot outside = file_faults::snapshot(outside_);
        keys_in_time({KEYWORD_END});
        EXPECT_TRUE(page_shows(lines, last_page(lines)));
        keys_in_time({KEYWORD_CTRL_PGUP, KEYWORD_PGUP});
        EXPECT_TRUE(page_shows(lines, last_page(lines) - 45));
        keys_in_time({KEYWORD_HOME, KEYWORD_PGDN});
        EXPECT_TRUE(page_shows(lines, 24));
        close_viewer();
        EXPECT_TRUE(screen_cells() == before);
        EXPECT_EQ(file_faults::open_files(), files_open);
        EXPECT_EQ(file_faults::snapshot(outside_), outside);
        fs::remove_all(root_);
    }
}

// What the viewer shows after the file changed under it comes only from
// what the reads deliver: after Home and End every row is a line of the
// file as it is now.
TEST_F(ViewerFaultTest, AFileChangedWhileViewingShowsWhatItHoldsNow) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
    };
    // clang-format off
    const Case cases[] = {
        {"cut inside the first block", [](const fs::path& file) { fs::resize_file(file, 9000); }},
        {"cut inside the block shown", [](const fs::path& file) { fs::resize_file(file, 60000); }},
        {"cut to nothing", [](const fs::path& file) { fs::resize_file(file, 0); }},
        {"grown to twice its size",
         [](const fs::path& file) { std::ofstream(file, std::ios::binary | std::ios::app) << mixed_file(100000); }},
        {"rewritten in place", [](const fs::path& file) { file_faults::change_file(file, Change::rewritten_in_place); }},
    };
    // clang-format on
    const std::string file = mixed_file(100000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write("TEXT.TXT", file);
        ASSERT_EQ(open_viewer(path.c_str()), VIEW_DONE);
        keys_in_time({KEYWORD_PGDN, KEYWORD_PGDN, KEYWORD_CTRL_PGDN, KEYWORD_PGDN});
        ASSERT_TRUE(page_shows(display_lines(file), 92));
        c.change(host("TEXT.TXT"));
        const std::vector<std::string> now = display_lines(file_faults::read_bytes(host("TEXT.TXT")));
        // Moves that read blocks which are no longer there, or other now.
        keys_in_time({KEYWORD_PGDN, KEYWORD_PGUP, KEYWORD_PGUP, KEYWORD_PGUP, KEYWORD_DOWN, KEYWORD_UP, KEYWORD_PGDN});
        ASSERT_LE(line_count, LINE_TABLE_SIZE);
        for (int i = 0; i < line_count; ++i) {
            ASSERT_LE(LineTable[i].start + LineTable[i].length, buffer_len) << "entry " << i;
        }
        keys_in_time({KEYWORD_HOME});
        EXPECT_TRUE(page_shows(now, 1));
        keys_in_time({KEYWORD_END});
        EXPECT_TRUE(page_shows(now, last_page(now)));
        close_viewer();
        EXPECT_EQ(view_buffer, nullptr);
    }
}

}  // namespace
}  // namespace viewer_test
