// The scan mask as last accepted, and its expanded parts that the walk
// tests each name against.  The check that expands a mask text and the F3
// dialog are in dialogs/scan_mask.h; that check alone writes them
// (core/mask_state_writes.h).
#pragma once

extern const char (&mask_text)[13];  // as last accepted, upper case ("*.*" at start)
extern const char (&name_mask)[9];   // expanded name part: literals and '?'
extern const char (&ext_mask)[4];    // expanded extension part
extern const int& mask_matches_all;  // "????????" and "???": the walk skips the name test

// The characters a mask part may hold, and those every entry field takes.
extern const char mask_chars[];
extern const char path_chars[];

// "*.*", which every name passes.
void reset_mask_state();
