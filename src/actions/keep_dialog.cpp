/*
 * Shows the popup and reads keys until one gives a choice or Esc comes, taking digits through a
 * table of rules and letters as drives checked against the list.
 */
#include "actions/keep_dialog.h"

#include "core/file_table_state.h"
#include "ui/keyboard.h"
#include "ui/popup_images.h"
#include "ui/popups.h"
#include "ui/tone.h"

namespace {

// Keys 1 to 4, in the order the popup shows them.
constexpr KeepRule numbered_rules[] = {KeepRule::first, KeepRule::oldest, KeepRule::newest, KeepRule::shortest};

bool holds_listed_file(int drive) {
    for (int32_t k = 0; k < dup_count; ++k) {
        if (drive_of(listed_file(k)) == drive) return true;
    }
    return false;
}

// A drive without a listed file would keep every group whole: no choice.
std::optional<KeepChoice> choice_of_key(uint16_t key) {
    if (key >= '1' && key <= '4') return KeepChoice{numbered_rules[key - '1'], 0};
    // Lower case is folded first, so 'd' and 'D' both give drive 3, the letter less 'A'.
    const int letter = key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key;
    if (letter >= 'C' && letter <= 'Z' && holds_listed_file(letter - 'A')) {
        return KeepChoice{KeepRule::on_drive, letter - 'A'};
    }
    return std::nullopt;
}

}  // namespace

std::optional<KeepChoice> ask_keep_choice() {
    popup_show(keep_popup);
    // Stays empty when Esc ends the loop, so both ways out share the hiding of the popup.
    std::optional<KeepChoice> choice;
    for (uint16_t key = read_key(); key != READ_KEY_ESC; key = read_key()) {
        choice = choice_of_key(key);
        if (choice) break;
        error_beep();
    }
    popup_hide(keep_popup);
    return choice;
}
