// The canonical compositions of Unicode for Latin, Greek and Cyrillic
// letters: a letter and a combining mark after it that NFC makes one.
#pragma once

#include <cstddef>

namespace plat {

struct Composition {
    char32_t base;
    char32_t mark;
    char32_t composed;
};
// Ascending by base, then mark.
extern const Composition compositions[];
extern const size_t composition_count;

}  // namespace plat
