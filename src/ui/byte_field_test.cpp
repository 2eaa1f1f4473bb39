/*
 * Runs format_byte_field over a table of counts for a field of 10 cells, in the three alignments,
 * around the points where the unit changes.
 */
#include "ui/byte_field.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

TEST(ByteFields, CountsThatDoNotFitShowWholeUnits) {
    struct Case {
        int64_t bytes;
        ByteAlign align;
        const char* shown;
    };
    // The leading blank costs a cell, so right_blank leaves plain digits after 999999999, right
    // and left after 9999999999. INT64_MAX in G still has ten digits, eleven characters with the
    // letter, and so moves on to T.
    const Case table[] = {
        {0, ByteAlign::right_blank, "         0"},
        {999999999, ByteAlign::right_blank, " 999999999"},
        {1000000000, ByteAlign::right_blank, "   976562K"},
        {1024LL * 99999999, ByteAlign::right_blank, " 99999999K"},
        {1024LL * 100000000, ByteAlign::right_blank, "    97656M"},
        {5LL << 50, ByteAlign::right_blank, "  5242880G"},
        {0, ByteAlign::right, "         0"},
        {9999999999LL, ByteAlign::right, "9999999999"},
        {10000000000LL, ByteAlign::right, "  9765625K"},
        {1LL << 40, ByteAlign::right, "  1048576M"},
        {INT64_MAX, ByteAlign::right, "  8388607T"},
        {0, ByteAlign::left, "0         "},
        {9999999999LL, ByteAlign::left, "9999999999"},
        {12345678901LL, ByteAlign::left, "12056327K "},
        {INT64_MAX, ByteAlign::left, "8388607T  "},
    };
    for (const Case& c : table) {
        char text[32];
        format_byte_field(text, c.bytes, 10, c.align);
        EXPECT_STREQ(text, c.shown) << c.bytes;
        // States the width rule apart from the expected text, so a table entry of the wrong length
        // shows up too.
        EXPECT_EQ(std::strlen(text), 10u) << c.bytes;
    }
}

}  // namespace
