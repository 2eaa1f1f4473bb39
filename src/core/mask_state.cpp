/*
 * Stores the accepted mask with its expanded parts, and the character sets for entry.
 */
#include "core/mask_state.h"

#include <cstring>

char mask_text[13];
char name_mask[9];
char ext_mask[4];
int mask_matches_all;

const char mask_chars[] = "!#$%&'()-0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ^_`{}~?";
const char path_chars[] = "!#$%&'()-0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ^_`{}~?.*\\:";
// The sizes leave out the NUL: path_chars is the 53 mask characters plus the four in ".*\:".
static_assert(sizeof mask_chars - 1 == 53 && sizeof path_chars - 1 == 57);

void reset_mask_state() {
    std::strcpy(mask_text, "*.*");
    std::strcpy(name_mask, "????????");
    std::strcpy(ext_mask, "???");
    // Has to agree with the two all-'?' parts set above.
    mask_matches_all = 1;
}

namespace {

// The process starts from the same values.
[[maybe_unused]] const bool mask_state_started = (reset_mask_state(), true);

}  // namespace
