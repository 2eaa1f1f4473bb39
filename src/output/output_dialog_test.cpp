/*
 * Drives list_output_dialog with prepared keys and checks the screen, the tones and the files it
 * leaves on a scratch drive C:. The fixture puts watch_and_read_key in front of the dialog's key
 * reader, so that seen holds one picture of the message line and the entry field for each key
 * waited for. Tests therefore count reads: the typed characters, Enter, then a question or
 * message, then the entry again. Keys have to be pushed before run_dialog, which returns only when
 * the dialog is over. Texts that no key read can catch are looked at on the screen afterwards,
 * with one-cell popups in place of the real ones.
 */
#include "output/output_dialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "core/driver_state_writes.h"
#include "core/file_table_writes.h"
#include "output/list_fixture.h"
#include "platform/winkit.h"
#include "ui/keyboard.h"

namespace {

using namespace listtest;

// output_path_popup stands at column 9, row 8: its message line is row 4,
// columns 1 to 60 (MESSAGE_SCREEN_ROW), and its entry field row 2, columns 3 to 58.
constexpr int MESSAGE_SCREEN_COL = 10;
constexpr int MESSAGE_CELLS = 60;
constexpr int FIELD_SCREEN_ROW = 10;
constexpr int FIELD_SCREEN_COL = 12;
constexpr int FIELD_CELLS = 56;

constexpr uint8_t MESSAGE_ATTR = 0x9F;
constexpr uint8_t FIELD_ATTR = 0x0F;

// The 60 cells of the message line showing text, centred over 62 columns
// of the popup (the line starts at popup column 1).
std::string message_line(const std::string& text) {
    std::string line(MESSAGE_CELLS, ' ');
    // Centring is over 62 columns, but the string starts at popup column 1, hence the 1 taken off.
    // A text of 56 characters starts at index 2, and one of 33 at (62 - 33) / 2 - 1 = 13, the half
    // rounded down as in the dialog. The text must not be longer than 60, or the index would wrap
    // below zero.
    line.replace((62 - text.size()) / 2 - 1, text.size(), text);
    return line;
}
// An empty text replaces nothing and leaves the 60 blanks.
const std::string CLEAR_LINE = message_line("");

std::string screen_text(int row, int col, int cells) { return headless_screen_row(row).substr(col, cells); }
// One byte for each cell, so that a stretch of attributes can be compared as a string, just like
// the text.
std::string screen_attrs(int row, int col, int cells) {
    std::string attrs;
    for (int i = 0; i < cells; ++i) attrs += static_cast<char>(headless_screen_attr(row, col + i));
    return attrs;
}

// What the dialog showed each time it waited for a key.
struct Seen {
    std::string message, message_attrs;
    std::string field, field_attrs;
};
// Index i is the screen at read i of the dialog. The fixture empties it for each test, and loops
// that count reads empty it for each case.
std::vector<Seen> seen;

uint16_t watch_and_read_key(int) {
    // The picture is taken before the key is read, so it shows what the user would have in view
    // while deciding.
    seen.push_back({screen_text(MESSAGE_SCREEN_ROW, MESSAGE_SCREEN_COL, MESSAGE_CELLS),
                    screen_attrs(MESSAGE_SCREEN_ROW, MESSAGE_SCREEN_COL, MESSAGE_CELLS),
                    screen_text(FIELD_SCREEN_ROW, FIELD_SCREEN_COL, FIELD_CELLS),
                    screen_attrs(FIELD_SCREEN_ROW, FIELD_SCREEN_COL, FIELD_CELLS)});
    // A dialog that never lets go fails the test instead of hanging it.
    if (seen.size() > 500) {
        ADD_FAILURE() << "the dialog keeps reading keys";
        // The two take turns because neither ends every wait: R answers the question about an
        // existing file, where Esc may be passed over, and Esc leaves the entry field, where R is
        // just a letter.
        return seen.size() % 2 != 0 ? 'R' : READ_KEY_ESC;
    }
    return read_key(0);
}

void expect_message_shown(const Seen& at, const std::string& text) {
    EXPECT_EQ(at.message, message_line(text));
    // Only the cells under the text are checked for colour, since the dialog writes no others when
    // it shows a message.
    const size_t from = (62 - text.size()) / 2 - 1;
    EXPECT_EQ(at.message_attrs.substr(from, text.size()), std::string(text.size(), static_cast<char>(MESSAGE_ATTR)))
        << text;
}
void expect_line_cleared(const Seen& at) {
    EXPECT_EQ(at.message, CLEAR_LINE);
    // Clearing writes blanks over all 60 cells, so here the colour must be right along the whole
    // line.
    EXPECT_EQ(at.message_attrs, std::string(MESSAGE_CELLS, static_cast<char>(MESSAGE_ATTR)));
}

void type(const std::string& text) {
    // Through uint8_t, so that a character above 127 cannot turn into a negative number and then
    // into some other 16-bit key.
    for (char c : text) headless_push_key(static_cast<uint8_t>(c));
}
void type_keys(std::initializer_list<uint16_t> keys) {
    for (uint16_t key : keys) headless_push_key(key);
}

// The count runs on through a test; loops over cases take the difference from the count before.
int tones_sounded() { return static_cast<int>(headless_tones().size()); }

// One-cell popups in place of real ones: what is written into them beyond
// that cell stays on screen after they are hidden.  Made for each case, as
// each starts from the program's own popups.
int16_t one_cell_stand_in(int x, int y) {
    // Static, so that the image outlives the call whatever popup_register keeps of it.
    static const Cell image[1] = {make_cell(' ', 0x1F)};
    const int16_t handle = popup_register(x, y, 1, 1, 0, 0x08, image);
    EXPECT_GE(handle, 0);
    return handle;
}
int16_t output_popup_stand_in() { return one_cell_stand_in(9, 8); }
int16_t message_popup_stand_in() { return one_cell_stand_in(9, 9); }

// Drive C: with the start directory C:\WORK, a list of two files in one
// group, and every key the dialog reads watched.
class OutputDialog : public ListTest {
protected:
    // The base comes first: it makes the host directory of C: in which WORK is created, and starts
    // the screen whose popups are saved below.
    void SetUp() override {
        ListTest::SetUp();
        dos_set_critical_error_hook(critical_error_handler);  // as the command line does
        std::filesystem::create_directory(host("WORK"));
        // Drives count from A: as 0, so 2 is C:.
        writable::start_drive = 2;
        std::strcpy(writable::start_directory, "C:\\WORK");
        make_list({{.name = "README.TXT"}, {.name = "README.TXT", .dir = "C:\\OLD\\"}});
        seen.clear();
        output_key_reader = watch_and_read_key;
        saved_output_popup_ = output_path_popup;
        saved_message_popup_ = message_popup;
    }
    // Runs after a failed ASSERT as well, so the globals a test changed are restored here and not
    // at the end of each test.
    void TearDown() override {
        output_key_reader = read_key;
        output_path_popup = saved_output_popup_;
        message_popup = saved_message_popup_;
        headless_fail_writes(false);
        ListTest::TearDown();
    }

    // The list as written to path (as the header names it), without a form feed.
    static std::string list_text(const std::string& path) {
        // The path appears as the entry field accepted it, upper-cased but not made absolute.
        return expected_header(path, "3/5/1990", "14:07:28", names_sentence) +
               entry_line("README.TXT", "C:\\DOCS\\", " 6-15-1995", "09:30:00", "      1234", "    1") +
               entry_line("README.TXT", "C:\\OLD\\", " 6-15-1995", "09:30:00", "      1234", "    1");
    }

    static void run_dialog() {
        list_output_dialog();
        // Both conditions hold for every way out of the dialog, a list written, Esc or a refusal,
        // so each run checks them.
        EXPECT_FALSE(popup_table[output_path_popup].shown) << "popup hidden on return";
        EXPECT_FALSE(headless_cursor_visible()) << "cursor off on return";
    }

    // Everything the dialog may have created under the drive.
    std::vector<std::string> host_files() const {
        // Directories are included, so a run that wrote nothing still gives WORK. A temporary file
        // left behind by a failed write would show up here as well.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(drive_c())) {
            names.push_back(std::filesystem::relative(entry.path(), drive_c()).string());
        }
        // Directory iteration has no fixed order, and the tests compare whole vectors.
        std::sort(names.begin(), names.end());
        return names;
    }

    int16_t saved_output_popup_ = -1;
    int16_t saved_message_popup_ = -1;
};

// ---- Writing ------------------------------------------------------------------------

// The rows of output_path_popup and its shadow, text and attributes.
std::string popup_rows() {
    std::string cells;
    // All 80 columns of rows 8 to 16, so that a shadow or text left outside the popup's own cells
    // is noticed too.
    for (int row = 8; row <= 16; ++row) cells += headless_screen_row(row) + screen_attrs(row, 0, 80);
    return cells;
}

TEST_F(OutputDialog, EnterOnTheShownPathWritesTheListInTheStartDirectory) {
    const std::string rows_before = popup_rows();
    type_keys({READ_KEY_ENTER});
    run_dialog();

    // One read, the Enter: a list that is written ends the dialog without another key.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].field, padded("KOZLIST.LOG", FIELD_CELLS));
    EXPECT_EQ(seen[0].field_attrs, std::string(FIELD_CELLS, static_cast<char>(FIELD_ATTR)));
    EXPECT_EQ(read_host_file(host("WORK/KOZLIST.LOG")), list_text("KOZLIST.LOG"));
    // The program starts in the root of C:, so a file there would mean that the dialog did not
    // change to C:\WORK first.
    EXPECT_FALSE(std::filesystem::exists(host("KOZLIST.LOG")));
    EXPECT_EQ(tones_sounded(), 0);
    EXPECT_EQ(popup_rows(), rows_before) << "the popup leaves the screen as it found it";
    char cwd[80];
    ASSERT_EQ(dos_getcwd(cwd, sizeof cwd), 0);
    EXPECT_STREQ(cwd, "C:\\WORK") << "the start directory stays current";
}

TEST_F(OutputDialog, TypedPathsAreTakenInUpperCaseOnTheDrive) {
    std::filesystem::create_directories(host("OUT"));
    std::filesystem::create_directories(host("WORK/SUB"));
    struct Case {
        const char* typed;
        const char* accepted;
        const char* host_file;
    };
    const Case cases[] = {
        {"c:\\out\\dupes.lst", "C:\\OUT\\DUPES.LST", "OUT/DUPES.LST"},
        {"sub\\x.lst", "SUB\\X.LST", "WORK/SUB/X.LST"},
        {"\\top.lst", "\\TOP.LST", "TOP.LST"},
        {"..\\out\\up", "..\\OUT\\UP", "OUT/UP"},
    };
    // Each run goes to C:\WORK again before it asks, so relative paths count from there in every
    // case. The path left by the case before is offered first, and typing replaces it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        type(c.typed);
        type_keys({READ_KEY_ENTER});
        run_dialog();
        EXPECT_STREQ(list_file_path, c.accepted);
        // The header must name the path as entered: ..\OUT\UP stays that way, though the file
        // lands in C:\OUT.
        EXPECT_EQ(read_host_file(host(c.host_file)), list_text(c.accepted));
    }
}

TEST_F(OutputDialog, ListBeingWrittenIsShownOnTheMessageLine) {
    output_path_popup = output_popup_stand_in();
    type_keys({READ_KEY_ENTER});
    run_dialog();
    EXPECT_EQ(screen_text(MESSAGE_SCREEN_ROW, MESSAGE_SCREEN_COL, MESSAGE_CELLS), message_line(BEING_WRITTEN_TEXT));
    const std::string attrs = screen_attrs(MESSAGE_SCREEN_ROW, MESSAGE_SCREEN_COL, MESSAGE_CELLS);
    // The text has 38 characters, so it starts at (62 - 38) / 2 - 1 = 11 within the 60 cells.
    EXPECT_EQ(attrs.substr((62 - 38) / 2 - 1, 38), std::string(38, static_cast<char>(MESSAGE_ATTR)));
    EXPECT_EQ(read_host_file(host("WORK/KOZLIST.LOG")), list_text("KOZLIST.LOG"));
}

// ---- An existing file -----------------------------------------------------------------

TEST_F(OutputDialog, AnExistingFileIsAppendedToWrittenOverOrLeftAlone) {
    // With no line end in the old text, an added or lost byte before the form feed would show.
    const std::string old_text = "old list without a line end";
    struct Case {
        const char* what;
        std::vector<uint16_t> answer;  // keys after Enter
        size_t asked;                  // of them, read while the question stands
        std::string result;
        int tones;
    };
    const std::string list = list_text("KOZLIST.LOG");
    // The keys come from the headless keyboard, which is no console in this fixture. That is why
    // Esc counts as R here; the second Esc in those cases leaves the entry that opens again.
    const Case cases[] = {
        {"a appends after the last old byte", {'a'}, 1, old_text + "\x0C" + list, 0},
        {"W writes over", {'W'}, 1, list, 0},
        {"R goes back to the entry", {'R', READ_KEY_ESC}, 1, old_text, 0},
        {"other keys are passed over in silence", {'x', '1', READ_KEY_ENTER, ' ', READ_KEY_BACKSPACE, 'w'}, 6, list, 0},
        {"Esc re-types, so that a run without keys cannot wait forever", {READ_KEY_ESC, READ_KEY_ESC}, 1, old_text, 0},
        {"extended keys beep", {READ_KEY_F1, READ_KEY_UP, READ_KEY_F9, 'A'}, 4, old_text + "\x0C" + list, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written afresh for each case, as the one before may have appended to it or replaced it.
        write_host(host("WORK/KOZLIST.LOG"), old_text);
        seen.clear();
        const int tones_before = tones_sounded();
        type_keys({READ_KEY_ENTER});
        for (uint16_t key : c.answer) headless_push_key(key);
        run_dialog();

        EXPECT_EQ(read_host_file(host("WORK/KOZLIST.LOG")), c.result);
        EXPECT_EQ(tones_sounded() - tones_before, c.tones);
        EXPECT_EQ(headless_keys_left(), 0);
        // One read for the Enter and one for each key of the answer, so no key was skipped or
        // asked for twice.
        ASSERT_EQ(seen.size(), 1 + c.answer.size());
        // seen[0] is the entry field before Enter. Reads after the asked ones belong to the entry
        // again, where the question must be gone.
        for (size_t i = 1; i <= c.asked; ++i) expect_message_shown(seen[i], EXISTS_TEXT);
    }
}

// At a terminal: Esc pressed at the question is passed over like any
// other key that is not an answer; a scripted Esc still re-types.
class OutputDialogAtATerminal : public OutputDialog {
protected:
    // Set in the constructor, because SetUp copies it into the platform's configuration and runs
    // later.
    OutputDialogAtATerminal() { console_keyboard_ = true; }
};

TEST_F(OutputDialogAtATerminal, EscPressedAtTheQuestionIsPassedOverAndAScriptedOneReTypes) {
    const std::string old_text = "old";
    const std::string list = list_text("KOZLIST.LOG");
    struct Case {
        const char* what;
        std::vector<uint16_t> pressed;  // keys after Enter
        bool scripted_esc;              // Enter and Esc queued instead
        std::string result;
        size_t asked;  // keys read while the question stands
    };
    const Case cases[] = {
        {"Esc pressed, then W", {READ_KEY_ESC, READ_KEY_ESC, 'W'}, false, list, 3},
        {"Esc pressed, then R and Esc", {READ_KEY_ESC, 'r', READ_KEY_ESC}, false, old_text, 2},
        {"a scripted Esc re-types", {READ_KEY_ESC}, true, old_text, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_host(host("WORK/KOZLIST.LOG"), old_text);
        seen.clear();
        clear_key_queue();
        if (c.scripted_esc) {
            push_key(READ_KEY_ENTER);  // queued keys come before the keyboard's
            // This Esc is the last queued key. The dialog notes whether keys are queued before it
            // reads, so it still counts as scripted; the Esc in pressed is then left for the entry
            // that opens again.
            push_key(READ_KEY_ESC);
        } else {
            type_keys({READ_KEY_ENTER});
        }
        for (uint16_t key : c.pressed) headless_push_key(key);
        run_dialog();

        EXPECT_EQ(read_host_file(host("WORK/KOZLIST.LOG")), c.result);
        EXPECT_EQ(headless_keys_left(), 0);
        // Makes sure that the entries the loop below looks at exist.
        ASSERT_GE(seen.size(), 1 + c.asked);
        for (size_t i = 1; i <= c.asked; ++i) expect_message_shown(seen[i], EXISTS_TEXT);
        // Old contents left in place mean the answer was R, which costs one more read: the Esc
        // that leaves the entry. With W the dialog ends at the answer.
        EXPECT_EQ(seen.size(), 1 + c.asked + (c.result == old_text ? 1 : 0)) << "then the entry again";
    }
}

TEST_F(OutputDialog, ReTypeOffersTheSamePathWithTheQuestionCleared) {
    write_host(host("WORK/KEEP.LST"), "keep");
    type("keep.lst");
    type_keys({READ_KEY_ENTER, 'r', READ_KEY_ESC});
    run_dialog();
    // Eight characters and Enter are reads 0 to 8, the question is read 9, and the entry again is
    // read 10.
    ASSERT_EQ(seen.size(), 11u);
    expect_message_shown(seen[9], EXISTS_TEXT);
    expect_line_cleared(seen[10]);
    EXPECT_EQ(seen[10].field, padded("KEEP.LST", FIELD_CELLS));
    EXPECT_EQ(read_host_file(host("WORK/KEEP.LST")), "keep");
}

// ---- Refusals -------------------------------------------------------------------------

// The DOS name of the one entry of C:\WORK with exactly these attribute bits.
std::string dos_name_with(uint8_t attrib) {
    FindRecord found{};
    // Hidden, system and directory entries are found only when asked for. The platform makes up
    // DOS names for host names such as .secret, so the tests look them up by attribute instead of
    // assuming them.
    for (int result = dos_find_first("C:\\WORK\\*.*", FA_HIDDEN | FA_SYSTEM | FA_DIREC, &found); result == 0;
         result = dos_find_next(&found)) {
        // The archive and system bits are left out of the comparison, so only hidden, read-only
        // and directory have to match exactly.
        if ((found.attrib & (FA_HIDDEN | FA_RDONLY | FA_DIREC)) == attrib) return found.name;
    }
    return "";
}

TEST_F(OutputDialog, DirectoriesReadOnlyAndHiddenFilesAreRefused) {
    std::filesystem::create_directory(host("WORK/DATA"));
    std::filesystem::create_directory(host("WORK/LOCKDIR"));
    // The directory stays empty, so TearDown can still remove it: that takes write permission on
    // its parent, not on the directory itself.
    chmod(host("WORK/LOCKDIR").c_str(), 0555);
    write_host(host("WORK/LOCKED.TXT"), "locked");
    chmod(host("WORK/LOCKED.TXT").c_str(), 0444);
    write_host(host("WORK/.secret"), "secret");
    write_host(host("WORK/.sealed"), "sealed");
    chmod(host("WORK/.sealed").c_str(), 0444);
    const std::string hidden = dos_name_with(FA_HIDDEN);
    const std::string hidden_read_only = dos_name_with(FA_HIDDEN | FA_RDONLY);
    // An empty name would be typed as an empty entry and test something else, so the test stops
    // here.
    ASSERT_NE(hidden, "");
    ASSERT_NE(hidden_read_only, "");

    struct Case {
        std::string typed;
        const char* message;
    };
    const Case cases[] = {
        {"DATA", DIRECTORY_TEXT},
        {"LOCKDIR", DIRECTORY_TEXT},  // read-only too: the directory comes first
        {"C:\\WORK", DIRECTORY_TEXT},
        {"LOCKED.TXT", READ_ONLY_TEXT},
        {hidden_read_only, READ_ONLY_TEXT},  // hidden too: read-only comes first
        {hidden, HIDDEN_TEXT},
    };
    const std::vector<std::string> files_before = host_files();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        seen.clear();
        type(c.typed);
        // x dismisses the message and Esc leaves the entry that opens again.
        type_keys({READ_KEY_ENTER, 'x', READ_KEY_ESC});
        run_dialog();

        const size_t wait = c.typed.size() + 1;  // the reads before: the typed keys and Enter
        ASSERT_EQ(seen.size(), wait + 2);
        expect_message_shown(seen[wait], c.message);
        expect_line_cleared(seen[wait + 1]);
        EXPECT_EQ(seen[wait + 1].field, padded(c.typed, FIELD_CELLS)) << "the entry starts again with the path";
        // The path is stored before the disk is asked about it, so a refused one is kept too.
        EXPECT_STREQ(list_file_path, c.typed.c_str());
        EXPECT_EQ(tones_sounded(), 0);
    }
    EXPECT_EQ(host_files(), files_before);
    EXPECT_EQ(read_host_file(host("WORK/LOCKED.TXT")), "locked");

    // The refused path is what the next F9 offers.
    seen.clear();
    type_keys({READ_KEY_ESC});
    run_dialog();
    ASSERT_EQ(seen.size(), 1u);
    // hidden was the last case, so its path is the one kept.
    EXPECT_EQ(seen[0].field, padded(hidden, FIELD_CELLS));
}

TEST_F(OutputDialog, APathThatCannotBeOpenedIsToldAndTypedAgain) {
    std::filesystem::remove(drive_d());  // D:'s root is gone: a critical error
    const std::vector<std::string> files_before = host_files();
    // A directory that does not exist, a drive whose root is gone, and a drive letter that is not
    // mapped.
    const std::string paths[] = {"NOPE\\X.LOG", "D:\\X.LOG", "Q:\\X.LOG"};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        seen.clear();
        type(path);
        type_keys({READ_KEY_ENTER, 'x', READ_KEY_ESC});
        run_dialog();
        // The typed characters, Enter, the message and the entry again: three more than the path
        // is long.
        ASSERT_EQ(seen.size(), path.size() + 3);
        expect_message_shown(seen[path.size() + 1], OPEN_FAILED_TEXT);
        expect_line_cleared(seen[path.size() + 2]);
        EXPECT_EQ(seen[path.size() + 2].field, padded(path, FIELD_CELLS));
        // Q: comes after D: on purpose: the dialog clears the flag before each attempt, so the
        // error of D: must not still be set.
        EXPECT_EQ(critical_error, path[0] == 'D' ? 1 : 0);
    }
    EXPECT_EQ(host_files(), files_before);
}

TEST_F(OutputDialog, WildcardsBeepAndAStarIsRefused) {
    write_host(host("WORK/AXBY.LOG"), "axby");
    struct Case {
        const char* typed;
        int tones;
        bool looked_up;  // a '?' is used as typed: find-first matches AXBY.LOG
    };
    const Case cases[] = {
        {"A?B?.LOG", 2, true},
        {"AXB?.*", 2, false},
        {"*.LOG", 1, false},
        {"*.*", 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        seen.clear();
        const int tones_before = tones_sounded();
        type(c.typed);
        type_keys({READ_KEY_ENTER});
        // AXBY.LOG exists and matches, so the question comes up and needs an answer. With a star
        // the dialog goes back to the entry before it looks at the disk.
        if (c.looked_up) type_keys({'R'});
        type_keys({READ_KEY_ESC});
        run_dialog();

        EXPECT_EQ(tones_sounded() - tones_before, c.tones);
        EXPECT_STREQ(list_file_path, c.typed);
        const size_t after_enter = std::strlen(c.typed) + 1;
        // Reads after Enter: the question and the entry again, or just the entry again.
        ASSERT_EQ(seen.size(), after_enter + (c.looked_up ? 2 : 1));
        if (c.looked_up) expect_message_shown(seen[after_enter], EXISTS_TEXT);
        EXPECT_EQ(seen.back().field, padded(c.typed, FIELD_CELLS)) << "the entry starts again with the path";
        EXPECT_EQ(seen.back().message.find_first_not_of(' '), std::string::npos);
        EXPECT_EQ(read_host_file(host("WORK/AXBY.LOG")), "axby");
    }
    EXPECT_EQ(host_files(), (std::vector<std::string>{"WORK", "WORK/AXBY.LOG"}));
}

TEST_F(OutputDialog, AnEmptyEntryBeepsAndStartsAgain) {
    // x replaces the offered path and Backspace takes it away, so that Enter meets an empty field.
    // The entry is refused before it is stored, which is why the old path is still offered.
    type_keys({'x', READ_KEY_BACKSPACE, READ_KEY_ENTER, READ_KEY_ESC});
    run_dialog();
    EXPECT_EQ(tones_sounded(), 1);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3].field, padded("KOZLIST.LOG", FIELD_CELLS)) << "the entry starts from the last path";
    EXPECT_STREQ(list_file_path, "KOZLIST.LOG");
    EXPECT_EQ(host_files(), std::vector<std::string>{"WORK"});
}

TEST_F(OutputDialog, APathLongerThanTheFieldCannotBeTyped) {
    const std::string longest(FIELD_CELLS, 'A');
    // 57 characters for a field of 56: the last one is refused with a tone and the A's before it
    // stay.
    type(longest + "B");
    type_keys({READ_KEY_ENTER, 'x', READ_KEY_ESC});
    run_dialog();
    EXPECT_STREQ(list_file_path, longest.c_str());
    EXPECT_EQ(tones_sounded(), 1) << "the 57th character";
}

TEST_F(OutputDialog, EscWritesNothingAndKeepsTheLastPath) {
    struct Case {
        const char* what;
        std::vector<uint16_t> keys;
    };
    const Case cases[] = {
        {"at once", {READ_KEY_ESC}},
        {"after typing", {'N', 'E', 'W', READ_KEY_ESC}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (uint16_t key : c.keys) headless_push_key(key);
        run_dialog();
        // The field edits a copy, and list_file_path is set only after Enter, so typed letters are
        // lost with Esc.
        EXPECT_STREQ(list_file_path, "KOZLIST.LOG");
        EXPECT_EQ(host_files(), std::vector<std::string>{"WORK"});
        EXPECT_EQ(headless_keys_left(), 0);
    }
}

// ---- Before the popup opens -------------------------------------------------------------

TEST_F(OutputDialog, AnEmptyListIsToldInTheMessageBoxAndNothingOpens) {
    message_popup = message_popup_stand_in();
    writable::dup_count = 0;
    type_keys({'x', READ_KEY_ENTER});
    run_dialog();
    const std::string text = "No duplicate files in list.  Function cancelled.";
    // The box stands at column 9 and centres over 62 columns too, so 48 characters start at 9 + 7
    // = 16.
    EXPECT_EQ(screen_text(12, 9 + (62 - 48) / 2, 48), text);
    EXPECT_EQ(tones_sounded(), 1);
    EXPECT_EQ(headless_keys_left(), 1) << "the message box took one key";
    // The message box reads its key on its own and not through output_key_reader, so nothing is
    // recorded.
    EXPECT_TRUE(seen.empty()) << "the entry never opened";
    EXPECT_EQ(host_files(), std::vector<std::string>{"WORK"});
}

TEST_F(OutputDialog, AnUnusableStartDriveIsWarnedAboutAndTheCurrentDirectoryServes) {
    message_popup = message_popup_stand_in();
    writable::start_drive = 5;  // F: is not mapped
    // One key for each of the two message boxes, then Enter for the entry. None of them is a
    // queued key, so the dialog goes on to ask for a path; an unattended run that typed a name
    // without a drive would be stopped here.
    type_keys({'x', 'y', READ_KEY_ENTER});
    run_dialog();
    const std::string text = "Use caution in selecting an output path";
    // Only these 39 cells are compared, as the first box's text may still show beside them on the
    // same row.
    EXPECT_EQ(screen_text(12, 9 + (62 - 39) / 2, 39), text);
    EXPECT_EQ(tones_sounded(), 2) << "two message boxes";
    ASSERT_EQ(seen.size(), 1u) << "the entry opened after both";
    EXPECT_EQ(read_host_file(host("KOZLIST.LOG")), list_text("KOZLIST.LOG")) << "C:'s current directory, its root";
}

// ---- A write that fails -----------------------------------------------------------------

TEST_F(OutputDialog, AFailedWriteIsToldAndTheEntryStartsAgain) {
    struct Case {
        const char* what;
        bool existing;
        std::vector<uint16_t> answer;
    };
    // A list not written whole changes nothing: a new file is not there, an
    // old one keeps its contents.
    const std::string old_text = "old list\r\n";
    const Case cases[] = {
        {"a new file", false, {}},
        {"an appended file", true, {'A'}},
        {"a file written over", true, {'W'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removing a file that is not there is no error, so the first case may do it as well.
        std::filesystem::remove(host("WORK/KOZLIST.LOG"));
        if (c.existing) write_host(host("WORK/KOZLIST.LOG"), old_text);
        seen.clear();
        headless_fail_writes(true);
        type_keys({READ_KEY_ENTER});
        for (uint16_t key : c.answer) headless_push_key(key);
        type_keys({'x', READ_KEY_ESC});
        run_dialog();
        // Off again before the checks, so that a failed ASSERT cannot leave the loop with the disk
        // still failing.
        headless_fail_writes(false);

        const size_t wait = 1 + c.answer.size();
        // One read for the message and one for the entry again, after Enter and the answer, if
        // there was one.
        ASSERT_EQ(seen.size(), wait + 2);
        expect_message_shown(seen[wait], WRITE_FAILED_TEXT);
        expect_line_cleared(seen[wait + 1]);
        EXPECT_EQ(seen[wait + 1].field, padded("KOZLIST.LOG", FIELD_CELLS));
        // The list goes to the file only once it is complete, so a failure must neither create a
        // new file nor touch an old one.
        EXPECT_EQ(std::filesystem::exists(host("WORK/KOZLIST.LOG")), c.existing);
        if (c.existing) {
            EXPECT_EQ(read_host_file(host("WORK/KOZLIST.LOG")), old_text);
        }
    }
}

// ---- Keys queued for an unattended run ----------------------------------------------------

TEST_F(OutputDialog, QueuedKeysAnswerTheDialogAndLeaveTheRestToTheKeyLoop) {
    std::filesystem::create_directory(host("WORK/DATA"));
    struct Case {
        const char* what;
        const char* path;
        const char* old_text;  // nullptr: no such file
        uint16_t answer;       // 0: none queued
        std::string result;
        int escapes_left;
    };
    const Case cases[] = {
        {"a new file", "dupes.lst", nullptr, 0, list_text("DUPES.LST"), 3},
        {"written over", "dupes.lst", "old", 'W', list_text("DUPES.LST"), 3},
        {"appended", "dupes.lst", "old", 'A', "old\x0C" + list_text("DUPES.LST"), 3},
        {"refused", "data", nullptr, 0, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(host("WORK/DUPES.LST"));
        if (c.old_text != nullptr) write_host(host("WORK/DUPES.LST"), c.old_text);
        // Whatever the case before left unread, its Esc keys above all, would otherwise come
        // first.
        clear_key_queue();
        for (const char* ch = c.path; *ch != '\0'; ++ch) push_key(*ch);
        push_key(READ_KEY_ENTER);
        if (c.answer != 0) push_key(static_cast<int16_t>(c.answer));
        // Three Esc keys, as an unattended run ends with. A written list uses none of them. A
        // refused path uses one to dismiss the message and one to leave the entry, so 1 is left
        // for the key loop.
        for (int i = 0; i < 3; ++i) push_key(READ_KEY_ESC);
        run_dialog();

        EXPECT_EQ(key_queue_count - key_queue_next, c.escapes_left);
        // An empty result stands for a file that must not have been made.
        if (!c.result.empty()) EXPECT_EQ(read_host_file(host("WORK/DUPES.LST")), c.result);
        else EXPECT_FALSE(std::filesystem::exists(host("WORK/DUPES.LST")));
    }
}

}  // namespace
