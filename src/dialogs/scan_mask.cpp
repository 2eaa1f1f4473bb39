#include "dialogs/scan_mask.h"

char mask_text[13] = "*.*";
char name_mask[9] = "????????";
char ext_mask[4] = "???";
int mask_matches_all = 1;
