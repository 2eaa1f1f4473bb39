// A million seeded random keys through read_key, on every screen: the
// main screen with a list, the viewer, the dialogs, help and the message
// boxes.  The program must neither crash nor get stuck: after each batch of
// keys Esc brings it back to the main key loop, and at the end Esc there
// ends it normally.  It runs on a scratch tree; a file beside the drives
// shows that nothing outside them is touched.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "scan/file_table.h"
#include "support/program_run.h"
#include "support/scratch_dir.h"
#include "ui/keyboard.h"
#include "ui/popup_images.h"
#include "ui/popups.h"

namespace {

namespace fs = std::filesystem;

// About 15 s in a debug build, 20 s under the sanitizers.
constexpr int TOTAL_KEYS = 1'000'000;
constexpr int BATCH_KEYS = 1000;
constexpr int ESC_TO_RETURN = 50;  // Esc keys that must bring it back

// Key words as the BIOS gives them: commands, cursor keys (also the
// viewer's Ctrl moves), Ctrl letters, and characters the dialogs take
// (Alt-T's box takes digits and drive letters).
const std::vector<uint16_t> KNOWN_KEYS = [] {
    // clang-format off
    std::vector<uint16_t> keys = {
        KEYWORD_F1, KEYWORD_F2, KEYWORD_F3, KEYWORD_F4, KEYWORD_F5, KEYWORD_F6, KEYWORD_F7, KEYWORD_F8, KEYWORD_F9,
        KEYWORD_F10, KEYWORD_HOME, KEYWORD_UP, KEYWORD_PGUP, KEYWORD_LEFT, KEYWORD_RIGHT, KEYWORD_END, KEYWORD_DOWN,
        KEYWORD_PGDN, KEYWORD_CTRL_LEFT, KEYWORD_CTRL_RIGHT, KEYWORD_CTRL_PGDN, KEYWORD_CTRL_HOME, KEYWORD_CTRL_PGUP,
        KEYWORD_DELETE, KEYWORD_INSERT, KEYWORD_ENTER, KEYWORD_BACKSPACE, KEYWORD_TAB, typed_key_word(' '),
        KEYWORD_ALT_T, KEYWORD_ALT_U};
    // clang-format on
    keys.push_back(0x0E7F);  // Ctrl-Backspace: DEL
    for (char c : std::string_view("tTuUyYnNaAwWrR")) keys.push_back(typed_key_word(c));
    for (char c : std::string_view("CDFSZ")) keys.push_back(ctrl_key_word(c));
    for (char c : std::string_view("10\\.:*?xei")) keys.push_back(typed_key_word(c));
    return keys;
}();

class RandomKeys : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = make_scratch_dir("koz-keys");
        fs::create_directories(root_ / "outside");
        std::ofstream(root_ / "outside" / "KEEP.TXT") << "outside every drive";
        std::string text;
        for (int line = 0; line < 8000; ++line) text += "line " + std::to_string(line) + " of a long text\r\n";
        std::string binary;
        for (int i = 0; i < 20000; ++i) binary += static_cast<char>(i * 7);
        // clang-format off
        fixture_ = {
            {"c/DOCS/README.TXT", "read me\nsecond line\n"}, {"c/OLD/README.TXT", "read me\nsecond line\n"},
            {"c/DATA/A.BIN", binary},  {"c/DATA/SUB/A.BIN", binary}, {"c/BIG.TXT", text},
            {"c/COPY/BIG.TXT", text},  {"c/Long Name.txt", "x"},      {"c/DATA/long name.txt", "x"},
            {"d/README.TXT", "read me\nsecond line\n"}, {"d/A.BIN", binary},
        };
        // clang-format on
        replenish();
        config_.drives = {{'C', (root_ / "c").string()}, {'D', (root_ / "d").string()}};
        config_.cwd = (root_ / "c").string();
    }
    void TearDown() override { fs::remove_all(root_); }

    // The fixture's files that the keys deleted come back between batches.
    void replenish() {
        for (const auto& [relative, bytes] : fixture_) {
            const fs::path path = root_ / relative;
            if (fs::exists(path)) continue;
            fs::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary) << bytes;
        }
    }

    fs::path root_;
    HeadlessConfig config_;
    std::map<std::string, std::string> fixture_;
};

// Which screens the keys reached: the popups that wait for keys (viewer,
// its help, the mask field and its help, the drives, the list output, the
// message box) and help.
struct Reached {
    std::map<int16_t, bool> popups;
    bool help = false;
    bool main_with_list = false;
    void note(bool main_loop) {
        main_with_list = main_with_list || (main_loop && dup_count > 0);
        for (int16_t handle : {viewer_screen_popup, viewer_help_popup, mask_entry_popup, mask_help_popup, drive_popup,
                               output_path_popup, message_popup}) {
            if (popup_table[handle].shown) popups[handle] = true;
        }
        for (int row = 0; row < 25 && !help; ++row)
            help = headless_screen_row(row).find("INTRODUCTION") != std::string::npos;
    }
};

TEST_F(RandomKeys, EveryScreenTakesThemAndTheProgramComesBack) {
    std::mt19937 random(20261220);
    std::uniform_int_distribution<size_t> known(0, KNOWN_KEYS.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    std::uniform_int_distribution<int> any_word(0, 0xFFFF);
    auto random_key = [&](bool escape_allowed) -> uint16_t {
        const int p = percent(random);
        if (escape_allowed && p < 12) return KEYWORD_ESC;
        if (p < 20) {
            // Any word, but one that reads as Esc only where Esc may come.
            const auto word = static_cast<uint16_t>(any_word(random));
            return escape_allowed || (word & 0xFF) != 27 ? word : KEYWORD_ESC + 1;
        }
        return KNOWN_KEYS[known(random)];
    };

    Reached reached;
    int keys_sent = 0, batch_keys = 0, escapes = 0, batches = 0;
    bool draining = false, last_was_poll = false;
    const int code = run_program(config_, {}, [&] {
        headless_instant_delays(true);
        headless_before_key([&](bool is_poll) {
            if (is_poll) {
                // Now and then a key typed while the program is busy (Esc aborts).
                if (headless_keys_left() == 0 && percent(random) == 0) headless_push_key(random_key(true));
                last_was_poll = true;
                return;
            }
            // The main key loop asks for a key right after it polled for
            // keys typed ahead; nothing else reads just after a poll but the
            // odd message box, which takes any key.
            const bool main_loop = last_was_poll;
            last_was_poll = false;
            if (headless_keys_left() != 0) return;
            reached.note(main_loop);
            if (main_loop && (draining || batch_keys == BATCH_KEYS)) {
                ++batches;
                replenish();
                draining = false;
                batch_keys = escapes = 0;
                if (keys_sent >= TOTAL_KEYS) return;  // Esc: the end
            }
            if (draining || batch_keys == BATCH_KEYS) {
                draining = true;
                if (++escapes > ESC_TO_RETURN) {
                    ADD_FAILURE() << "stuck after " << keys_sent << " keys: " << headless_screen_row(8);
                    throw HeadlessExit{-2};
                }
                headless_push_key(KEYWORD_ESC);
                return;
            }
            headless_push_key(random_key(!main_loop));
            ++keys_sent;
            ++batch_keys;
        });
    });

    EXPECT_EQ(code, 0) << "the program ended with Esc in its key loop";
    EXPECT_EQ(keys_sent, TOTAL_KEYS);
    EXPECT_EQ(batches, TOTAL_KEYS / BATCH_KEYS) << "each batch ended in the main key loop";
    EXPECT_EQ(reached.popups.size(), 7u) << "every popup that waits for keys was on screen at some key";
    EXPECT_TRUE(reached.help);
    EXPECT_TRUE(reached.main_with_list);
    std::ifstream in(root_ / "outside" / "KEEP.TXT");
    std::ostringstream outside;
    outside << in.rdbuf();
    EXPECT_EQ(outside.str(), "outside every drive");
    EXPECT_EQ(std::distance(fs::directory_iterator(root_ / "outside"), fs::directory_iterator{}), 1);
}

}  // namespace
