// The scan mask: the filename mask as accepted and its expanded parts.
#pragma once

extern char mask_text[13];  // as last accepted, upper case ("*.*" at start)
extern char name_mask[9];   // expanded name part: literals and '?'
extern char ext_mask[4];    // expanded extension part
extern int mask_matches_all;  // "????????" and "???": the walk skips the name test

// The characters a mask part may hold, and those every entry field takes.
extern const char mask_chars[];
extern const char path_chars[];
