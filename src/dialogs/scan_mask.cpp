#include "dialogs/scan_mask.h"

char mask_text[13] = "*.*";
char name_mask[9] = "????????";
char ext_mask[4] = "???";
int mask_matches_all = 1;

const char mask_chars[] = "!#$%&'()-0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ^_`{}~?";
const char path_chars[] = "!#$%&'()-0123456789@ABCDEFGHIJKLMNOPQRSTUVWXYZ^_`{}~?.*\\:";
static_assert(sizeof mask_chars - 1 == 53 && sizeof path_chars - 1 == 57);
