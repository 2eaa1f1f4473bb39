// What the list shown means, as the last identification made it (the
// identification alone writes it, through core/identify_state_writes.h).
#pragma once

#include <cstdint>

// 1 when the list shown was made by contents (F4 alone changes only the
// mode of the next identification, not what the list means).
extern const int16_t& list_by_content;

void reset_identify_state();
