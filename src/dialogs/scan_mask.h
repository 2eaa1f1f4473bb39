// The scan mask: the check that expands a mask text, and the F3 dialog
// that asks for one.  The mask as accepted is in core/mask_state.h.
#pragma once

#include "core/mask_state.h"

// 1 and the whole mask updated when text (upper case) is a valid mask; 0 and
// nothing changed otherwise.  '*' fills the rest of its part with '?', a part
// longer than its field is cut, a shorter one gets no '?' added.
int parse_mask(const char* text);

// F3: the entry popup with its 12-character field.  1 when a mask was
// accepted (the same one counts), 0 when the user left with Esc.
int mask_dialog();
// The field's F1 hook: the help box until the next key.
void mask_help();
