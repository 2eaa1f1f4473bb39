// Escape sequences of terminal keys (CSI and SS3 forms, the Linux console's
// F1-F5, Alt as a leading ESC), for input that curses does not decode: the
// plain terminal's keys, and sequences missing from a terminal's description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace plat {

struct EscapeParse {
    bool complete = false;  // false: the bytes end inside a sequence
    size_t length = 0;      // bytes the key took
    uint16_t word = 0;
};

// bytes starts with ESC.  With more_may_come, a sequence cut short is
// reported incomplete (wait for its rest); without, it is taken as it is:
// a lone ESC is Esc, ESC and one character Alt and that character, a longer
// broken sequence an extended key without a PC counterpart.
EscapeParse parse_escape_sequence(std::string_view bytes, bool more_may_come);

}  // namespace plat
