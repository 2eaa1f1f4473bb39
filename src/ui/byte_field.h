// Byte counts in the fixed fields of the screen: the list rows' size
// column and the panels' figures.  A count too wide for its field shows
// in whole binary units instead.
#pragma once

#include <cstdint>

enum class ByteAlign {
    left,         // "%-10ld"
    right,        // "%10ld"
    right_blank,  // "% 10ld": a blank where a sign would go
};

// The count in exactly `cells` characters (out holds at least 32): as the
// alignment's format writes it when that fits, else as whole KiB, MiB,
// GiB, ... with K, M, G, T, P or E after it, the first unit that fits.
void format_byte_field(char* out, int64_t bytes, int cells, ByteAlign align);
