// Just enough of Unicode for host names: UTF-8 decoded with the combining
// marks after a letter composed into it (as NFC composes them, for Latin,
// Greek and Cyrillic), and the simple upper-case mapping of the letters.
#pragma once

#include <string>
#include <string_view>

namespace plat {

// Stands for a byte that is no part of a valid UTF-8 character.
constexpr char32_t kNotUtf8 = 0xFFFFFFFF;

// The characters of a host name, each byte that is not valid UTF-8 as
// kNotUtf8.  A mark is composed with the letter before it where Unicode
// has the pair (marks in canonical order compose one after another).
std::u32string decode_composed(std::string_view bytes);

// The capital of a letter (its simple upper-case mapping) for the Latin,
// Greek and Cyrillic alphabets and every letter whose capital code page 437
// has (charset/upper_case.cpp, made from Unicode's data); any other
// character as it is.  The sharp s stays itself, as it has no single capital.
char32_t simple_upper(char32_t c);

}  // namespace plat
