// The scan mask: the filename mask as accepted and its expanded parts, the
// check that expands a mask text, and the F3 dialog that asks for one.
#pragma once

extern char mask_text[13];  // as last accepted, upper case ("*.*" at start)
extern char name_mask[9];   // expanded name part: literals and '?'
extern char ext_mask[4];    // expanded extension part
extern int mask_matches_all;  // "????????" and "???": the walk skips the name test

// The characters a mask part may hold, and those every entry field takes.
extern const char mask_chars[];
extern const char path_chars[];

// 1 and the whole mask updated when text (upper case) is a valid mask; 0 and
// nothing changed otherwise.  '*' fills the rest of its part with '?', a part
// longer than its field is cut, a shorter one gets no '?' added.
int parse_mask(const char* text);

// F3: the entry popup with its 12-character field.  1 when a mask was
// accepted (the same one counts), 0 when the user left with Esc.
int mask_dialog();
// The field's F1 hook: the help box until the next key.
void mask_help();
