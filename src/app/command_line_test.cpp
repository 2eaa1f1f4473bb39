/*
 * Runs parse_command_line on a headless machine with scratch drives and checks what it leaves
 * behind: exit code, printed text, queued keys, selected drives and mask. The fixture builds the
 * directories and starts the machine, and run() turns program end into a value and copies the
 * results out. Key queue, drive table and mask are program globals, so a test with several cases
 * puts them back with again() between runs. Anything that sets up one case, such as typed keys or
 * host options, goes between again() and run(), while keyboard_ has to be set before again().
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/mask_state_writes.h"
#include "dialogs/scan_mask.h"
#include "scan/drives.h"
#include "support/program_fixture.h"
#include "support/scratch_dir.h"
#include "support/usage_text.h"

namespace {

// A copy of one run's results, so that a later reset of the globals cannot change what is
// compared.
struct Outcome {
    std::optional<int> exit_code;  // none: parse_command_line returned
    std::string out;               // standard output
    std::string console;           // the plain console: banner and message
    // Keys not yet taken from the queue, in the order the program would read them.
    std::vector<uint16_t> queued;
};

// Drives C: and D: on two directories; C: holds a plain, a read-only and a
// hidden file and a directory, and is current.
class CommandLine : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = make_scratch_dir("koz-cmdline");
        mkdir((root_ + "/c").c_str(), 0755);
        mkdir((root_ + "/d").c_str(), 0755);
        mkdir((root_ + "/c/adir").c_str(), 0755);
        std::ofstream(root_ + "/c/old.log") << "old";
        std::ofstream(root_ + "/c/ro.log") << "ro";
        // Without write permission the file is reported with the Read-only attribute, which the
        // output name check refuses.
        chmod((root_ + "/c/ro.log").c_str(), 0444);
        // The leading dot makes the file Hidden; its DOS name is HID~1.
        std::ofstream(root_ + "/c/.hid") << "h";
        HeadlessConfig config{{{'C', root_ + "/c"}, {'D', root_ + "/d"}}, root_ + "/c", false};
        // keyboard_ is read only here, so changing it in a test has no effect until the next
        // again().
        config.console_keyboard = keyboard_;
        ASSERT_EQ(headless_start(config), "");
        // These globals outlive a run: keys, drive choices or a mask left from one case would
        // otherwise be counted as results of the next.
        clear_key_queue();
        reset_drive_state();
        std::strcpy(writable::mask_text, "*.*");
    }
    void TearDown() override { std::system(("rm -rf " + root_).c_str()); }

    // args is taken by value because the parser upper-cases the argument strings in place; the
    // caller's table keeps its own spelling for the trace messages.
    Outcome run(std::vector<std::string> args) {
        args.insert(args.begin(), "KOZ");
        std::vector<char*> argv;
        // Pointers are taken only after the program name is inserted, since the insertion may move
        // the strings.
        for (std::string& arg : args) argv.push_back(arg.data());
        Outcome outcome;
        testing::internal::CaptureStdout();
        try {
            parse_command_line(static_cast<int>(argv.size()), argv.data());
        } catch (const HeadlessExit& exit) {
            // In the headless program an exit arrives as this exception, so the test goes on; a
            // plain return leaves exit_code empty.
            outcome.exit_code = exit.code;
        }
        // Reached on both paths, so the capture is closed even when the program ended.
        outcome.out = testing::internal::GetCapturedStdout();
        outcome.console = headless_console_text();
        // The queue is read without taking keys from it.
        for (int i = key_queue_next; i < key_queue_count; ++i) outcome.queued.push_back(key_queue[i]);
        return outcome;
    }
    static std::vector<uint16_t> keys_of(std::initializer_list<uint16_t> before, const std::string& name,
                                         std::initializer_list<uint16_t> after) {
        std::vector<uint16_t> keys(before);
        // Goes through unsigned char, as push_text does, so that a byte above 127 is not
        // sign-extended into another key code.
        for (char c : name) keys.push_back(static_cast<unsigned char>(c));
        keys.insert(keys.end(), after);
        return keys;
    }
    // Takes an upper-case letter; A is entry 0 of the table.
    bool selected(char letter) { return (DriveTable[letter - 'A'].flags & DRIVE_SELECTED) != 0; }
    // A fresh start for the next case of a table.
    void again() {
        // The old directory goes first because SetUp overwrites root_ and its path would be lost.
        // The framework has already called SetUp once, so the first again() of a test discards an
        // unused setup.
        TearDown();
        SetUp();
    }
    std::string root_;
    bool keyboard_ = false;  // someone at a keyboard, or no keyboard (cron)
};

TEST_F(CommandLine, ErrorsShowTheUsageScreenWithTheirMessage) {
    struct Case {
        std::vector<std::string> args;
        std::string message;  // "" for none
    };
    // An unknown or absent option letter gives no message, a known one without '=' names the
    // option. "/dd" fails although /d was seen, because '=' is checked before a repeat is skipped.
    // ABCDEFGH.TXTX has 8 + 1 + 4 = 13 characters, one too many.
    const Case cases[] = {
        {{"x"}, ""},
        {{"/x=1"}, ""},
        {{"/"}, ""},
        {{"/m=a"}, "Syntax error in '/m=' option."},
        {{"/mALIAS"}, "Syntax error in '/m=' option."},
        {{"/d=c", "/dd"}, "Syntax error in '/d=' option."},
        {{"/f"}, "Syntax error in '/f=' option."},
        {{"/l"}, "Syntax error in '/l=' option."},
        {{"/f=C:*.*"}, "Bad filename mask in '/f=' option."},
        {{"/f=ABCDEFGH.TXTX"}, "Bad filename mask in '/f=' option."},  // longer than 12
        {{"/l=A:"}, "Bad output filename."},
    };
    for (const Case& c : cases) {
        again();
        Outcome outcome = run(c.args);
        SCOPED_TRACE(c.args.back());
        EXPECT_EQ(outcome.exit_code, 1);
        EXPECT_EQ(outcome.out, expected_usage_text) << "the usage text on standard output";
        EXPECT_EQ(outcome.console, std::string(expected_banner) + c.message) << "banner and message on the console";
    }
}

// A list by names has no copies for --keep to mark: an unattended run is
// refused before it starts; an interactive one may yet list by contents.
TEST_F(CommandLine, KeepGoesWithAnUnattendedRunByContentsOnly) {
    // The mode is compared with --keep after all arguments are read, so /m=alias counts on either
    // side of /l. Naming the default mode is refused just like leaving it out.
    const struct {
        std::vector<std::string> args;
        std::optional<int> exit_code;
    } cases[] = {
        {{"/l=new.lst"}, 1},
        {{"/m=name", "/l=new.lst"}, 1},
        {{"/m=alias", "/l=new.lst"}, std::nullopt},
        {{"/l=new.lst", "/m=alias"}, std::nullopt},
        {{"/d=c"}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        again();
        // Set after again(), because a new start drops it; the last check of this test relies on
        // that.
        headless_host_list(root_ + "/dupes.jsonl", false, "oldest");
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.exit_code, c.exit_code);
        // Asks whether an exit code is expected, not whether it is nonzero.
        if (c.exit_code) {
            EXPECT_EQ(outcome.console, std::string(expected_banner) + "The --keep option needs /m=alias.");
        }
    }
    again();
    EXPECT_EQ(run({"/l=new.lst"}).exit_code, std::nullopt) << "without --keep";
}

TEST_F(CommandLine, DriveListsReplaceTheDefaultSelection) {
    struct Case {
        std::vector<std::string> args;
        std::string selected;  // of C, D, A, B
    };
    // clang-format off
    const Case cases[] = {
        {{}, "C"},
        {{"/d=c,d"}, "CD"},
        {{"/D=D"}, "D"},
        {{"/d=12"}, "C"},
        {{"/d=ab"}, "AB"},
        {{"/d=c", "/d=d"}, "C"},
    };
    // clang-format on
    for (const Case& c : cases) {
        again();
        Outcome outcome = run(c.args);
        EXPECT_FALSE(outcome.exit_code.has_value());
        std::string shown;
        // Letters are gathered in alphabetical order, so the expected strings must be written that
        // way too.
        for (char letter : {'A', 'B', 'C', 'D'}) {
            if (selected(letter)) shown += letter;
        }
        EXPECT_EQ(shown, c.selected) << (c.args.empty() ? "no option" : c.args.back());
    }
}

TEST_F(CommandLine, ModeAndMask) {
    // Alias mode is chosen by queueing F4 for the user interface; name mode is the default and
    // queues nothing.
    EXPECT_EQ(run({"/m=alias"}).queued, std::vector<uint16_t>{READ_KEY_F4});
    again();
    EXPECT_EQ(run({"/M=Alias", "/m=name"}).queued, std::vector<uint16_t>{READ_KEY_F4}) << "only the first counts";
    again();
    Outcome name = run({"/m=NAME", "/f=read*.*"});
    EXPECT_TRUE(name.queued.empty());
    EXPECT_STREQ(mask_text, "READ*.*");
    // The star fills the rest of the eight name positions: READ and four question marks.
    EXPECT_STREQ(name_mask, "READ????");
}

TEST_F(CommandLine, AnOutputFileQueuesTheUnattendedRun) {
    Outcome fresh = run({"/m=alias", "/l=dupes.lst"});
    EXPECT_FALSE(fresh.exit_code.has_value());
    // DUPES.LST does not exist, so no answer stands between Enter and the first Esc. F4 precedes
    // F5 because /l is acted on only after the argument loop.
    EXPECT_EQ(fresh.queued, keys_of({READ_KEY_F4, READ_KEY_F5, READ_KEY_F9}, "DUPES.LST",
                                    {READ_KEY_ENTER, READ_KEY_ESC, READ_KEY_ESC, READ_KEY_ESC}));
    again();
    EXPECT_EQ(run({"/l="}).queued,
              keys_of({READ_KEY_F5, READ_KEY_F9}, "", {READ_KEY_ENTER, READ_KEY_ESC, READ_KEY_ESC, READ_KEY_ESC}))
        << "an empty name keeps the dialog's own";
}

// The name is typed into the list dialog's field of 56: what the field
// would cut or drop is refused, or the list would go to another file.
TEST_F(CommandLine, AnOutputNameIsTakenOnlyWhenTheListFieldTakesItWhole) {
    // Five directories of 9 characters with their backslashes make 45, and the last part with its
    // backslash 13, together 58. Without the first two characters the path is relative and fits
    // exactly.
    const std::string deep = "\\DDDDDDD1\\DDDDDDD2\\DDDDDDD3\\DDDDDDD4\\DDDDDDD5\\ABCDEFGH.LOG";  // 58
    const struct {
        std::string name;
        bool taken;
        // clang-format off
    } cases[] = {
        {deep.substr(2), true},       // 56 characters
        {deep, false},
        {"/srv/x/out.log", false},    // '/' is no DOS path character
        {"out list.log", false},      // nor a blank
        {"caf\xC3\xA9.log", false},
        {"a\x1B" "b.log", false},      // a key the field would obey
        {"d:\\lists\\out?.*", true},  // the dialog judges wildcards itself
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        again();
        Outcome outcome = run({"/l=" + c.name});
        if (c.taken) {
            // The whole argument is upper-cased before the name is typed, so the queued keys are
            // too.
            std::string upper = c.name;
            for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            EXPECT_FALSE(outcome.exit_code.has_value());
            EXPECT_EQ(outcome.queued, keys_of({READ_KEY_F5, READ_KEY_F9}, upper,
                                              {READ_KEY_ENTER, READ_KEY_ESC, READ_KEY_ESC, READ_KEY_ESC}));
        } else {
            EXPECT_EQ(outcome.exit_code, 1);
            EXPECT_EQ(outcome.console, std::string(expected_banner) + "Bad output filename.");
        }
    }
}

TEST_F(CommandLine, AnExistingFileIsAnsweredFromTheKeyboard) {
    keyboard_ = true;
    struct Case {
        // Keyboard words as the BIOS would return them, not the read-key codes found in the queue.
        std::vector<uint16_t> typed;
        std::optional<uint16_t> answer;  // none: aborted
    };
    // Other letters and codes from 128 up keep the question waiting; 27, 3 and 0 end the program.
    const Case cases[] = {
        {{typed_key_word('a')}, 'A'},                                                // a
        {{typed_key_word('W')}, 'W'},                                                // W
        {{typed_key_word('b'), KEYWORD_UP, KEYWORD_F11, typed_key_word('w')}, 'W'},  // b, Up, F11: ignored
        {{KEYWORD_ESC}, std::nullopt},                                               // Esc
        {{ctrl_key_word('C')}, std::nullopt},                                        // Ctrl-C
        {{0x0000}, std::nullopt},                                                    // Ctrl-Break
    };
    for (const Case& c : cases) {
        again();
        for (uint16_t word : c.typed) headless_push_key(word);
        Outcome outcome = run({"/l=old.log"});
        EXPECT_NE(outcome.out.find("OLD.LOG already exists.\nEnter 'A' or 'W' to append to or write over the file. "),
                  std::string::npos);
        if (c.answer) {
            EXPECT_FALSE(outcome.exit_code.has_value());
            // The answer is queued in upper case and directly after Enter, where the list dialog
            // asks about the existing file.
            EXPECT_EQ(outcome.queued, keys_of({READ_KEY_F5, READ_KEY_F9}, "OLD.LOG",
                                              {READ_KEY_ENTER, *c.answer, READ_KEY_ESC, READ_KEY_ESC, READ_KEY_ESC}));
        } else {
            EXPECT_EQ(outcome.exit_code, 1);
            EXPECT_EQ(outcome.console, std::string(expected_banner) + "User aborted.");
        }
    }
}

// --list-exists answers before the question is asked, keyboard or not;
// with neither, the question is printed and the run ends with 4: the
// command line was right, the list is what is missing.
TEST_F(CommandLine, AnExistingFileIsAnsweredByTheOptionOrEndsTheRunWithFour) {
    const std::string question = "OLD.LOG already exists.\nEnter 'A' or 'W' to append to or write over the file. ";
    const struct {
        bool keyboard;
        char given;  // --list-exists: 'A', 'W' or none
        std::vector<uint16_t> typed;
        char queued;  // the answer queued; 0: the run ended
        std::string out;
        // clang-format off
    } cases[] = {
        {false, 'A', {}, 'A', ""},
        {false, 'W', {}, 'W', ""},
        {true, 'W', {typed_key_word('a')}, 'W', ""},  // not asked: the key stays unread
        {false, 0, {typed_key_word('a')}, 0, question + "\n"},  // no one typed it: no keyboard
        {false, 0, {}, 0, question + "\n"},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.keyboard ? "keyboard" : "no keyboard") + ", given " + (c.given ? c.given : '-'));
        keyboard_ = c.keyboard;
        again();
        headless_list_exists(c.given);
        // Without a keyboard these words stay unread: the program looks for a console before its
        // first read.
        for (uint16_t word : c.typed) headless_push_key(word);
        Outcome outcome = run({"/l=old.log"});
        // Compared whole, so an empty expectation proves that the question was not printed.
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.console, "") << "no usage screen";
        if (c.queued != 0) {
            EXPECT_FALSE(outcome.exit_code.has_value());
            EXPECT_EQ(outcome.queued, keys_of({READ_KEY_F5, READ_KEY_F9}, "OLD.LOG",
                                              {READ_KEY_ENTER, static_cast<uint16_t>(c.queued), READ_KEY_ESC,
                                               READ_KEY_ESC, READ_KEY_ESC}));
            EXPECT_EQ(headless_exit_notes(), "");
        } else {
            EXPECT_EQ(outcome.exit_code, 4);
            // The note is kept for the end of the program and comes back with a newline added.
            EXPECT_EQ(headless_exit_notes(),
                      "koz: there is no keyboard to answer from: give the answer with "
                      "--list-exists=append or --list-exists=write.\n");
        }
    }
}

TEST_F(CommandLine, ForbiddenOutputFilesAreNamedWithoutTheUsageScreen) {
    struct Case {
        const char* arg;
        const char* printed;
    };
    const Case cases[] = {
        {"/l=ro.log", "RO.LOG is a Read-only File."},
        {"/l=adir", "ADIR is a Directory."},
        {"/l=hid~1", "HID~1 is a Hidden File."},
    };
    for (const Case& c : cases) {
        // Attributes are tested before the given answer is looked up, so 'W' cannot get past them.
        for (char given : {'\0', 'W'}) {  // an answer given for a file that exists does not open these
            again();
            headless_list_exists(given);
            Outcome outcome = run({c.arg});
            EXPECT_EQ(outcome.exit_code, 1) << c.arg;
            // The sentence is the entire output: this path exits directly with 1 instead of going
            // through show_usage.
            EXPECT_EQ(outcome.out, c.printed) << c.arg;
            EXPECT_EQ(outcome.console, "") << "no usage screen";
        }
    }
}

}  // namespace
