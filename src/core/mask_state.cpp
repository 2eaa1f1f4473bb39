/*
 * Holds the accepted mask twice, as text and as expanded name and extension parts, behind const
 * references for the readers. The reset writes all four variables together because they describe
 * one mask.
 */
#include "core/mask_state.h"

#include <cstring>

#include "core/mask_state_writes.h"

namespace writable {

char mask_text[13];
char name_mask[9];
char ext_mask[4];
int mask_matches_all;

}  // namespace writable

// A reference to the whole array keeps its size, so sizeof mask_text is still 13 for a reader.
const char (&mask_text)[13] = writable::mask_text;
const char (&name_mask)[9] = writable::name_mask;
const char (&ext_mask)[4] = writable::ext_mask;
const int& mask_matches_all = writable::mask_matches_all;

const char mask_chars[] = "!#$%&'()-0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ^_`{}~?";
const char path_chars[] = "!#$%&'()-0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ^_`{}~?.*\\:";
static_assert(sizeof mask_chars - 1 == 53 && sizeof path_chars - 1 == 57);

void reset_mask_state() {
    std::strcpy(writable::mask_text, "*.*");
    std::strcpy(writable::name_mask, "????????");
    std::strcpy(writable::ext_mask, "???");
    writable::mask_matches_all = 1;
}

namespace {

// The process starts from the same values.
[[maybe_unused]] const bool mask_state_started = (reset_mask_state(), true);

}  // namespace
