/*
 * Writes a byte count into a field of fixed width. The plain count is tried first; while the text
 * is too long, it is rewritten in the next larger binary unit, and blanks fill what is left at the
 * end.
 */
#include "ui/byte_field.h"

#include <cstdio>
#include <cstring>

namespace {

// The position gives the shift: K is 10 bits, M 20, up to E at 60. The terminating zero ends the
// search for a unit.
constexpr char unit_letters[] = "KMGTPE";
constexpr size_t field_room = 32;

void write_count(char* out, long long count, int width, ByteAlign align) {
    switch (align) {
    case ByteAlign::left: std::snprintf(out, field_room, "%-*lld", width, count); break;
    case ByteAlign::right: std::snprintf(out, field_room, "%*lld", width, count); break;
    case ByteAlign::right_blank: std::snprintf(out, field_room, "% *lld", width, count); break;
    }
}

// A unit's letter goes straight after its count; a left-aligned one is
// padded after the letter.
void write_in_unit(char* out, long long whole, char letter, int cells, ByteAlign align) {
    if (align == ByteAlign::left) {
        std::snprintf(out, field_room, "%lld%c", whole, letter);
    } else {
        // One cell is kept back for the letter, which then replaces the terminator.
        write_count(out, whole, cells - 1, align);
        const size_t length = std::strlen(out);
        out[length] = letter;
        out[length + 1] = '\0';
    }
}

void pad_to(char* out, int cells) {
    size_t length = std::strlen(out);
    while (length < static_cast<size_t>(cells)) out[length++] = ' ';
    out[length] = '\0';
}

}  // namespace

void format_byte_field(char* out, int64_t bytes, int cells, ByteAlign align) {
    write_count(out, static_cast<long long>(bytes), cells, align);
    for (int unit = 0; std::strlen(out) > static_cast<size_t>(cells) && unit_letters[unit] != '\0'; ++unit) {
        // Shifts the original count, not the previous unit's, and drops the fraction: 1000000000
        // with a leading blank needs 11 characters, so 10 cells show 976562K.
        const long long whole = static_cast<long long>(bytes >> (10 * (unit + 1)));
        write_in_unit(out, whole, unit_letters[unit], cells, align);
    }
    pad_to(out, cells);
}
