// The simple upper-case mapping of Unicode for the letters host names are
// shown by: Latin, Greek and Cyrillic, and whatever has a capital in code
// page 437 or is a small letter there.
#pragma once

#include <cstddef>

namespace plat {

struct CasePair {
    char32_t small;
    char32_t capital;
};
// Ascending by the small letter.
extern const CasePair upper_cases[];
extern const size_t upper_case_count;

}  // namespace plat
