// The scan mask as a whole, for tests: set it, or check every field of it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "core/mask_state_writes.h"
#include "dialogs/scan_mask.h"

struct Mask {
    const char* text;
    const char* name;
    const char* ext;
    int matches_all;
};

inline void set_mask(const Mask& mask) {
    std::strcpy(writable::mask_text, mask.text);
    std::strcpy(writable::name_mask, mask.name);
    std::strcpy(writable::ext_mask, mask.ext);
    writable::mask_matches_all = mask.matches_all;
}

inline void expect_mask(const Mask& mask) {
    EXPECT_STREQ(mask_text, mask.text);
    EXPECT_STREQ(name_mask, mask.name);
    EXPECT_STREQ(ext_mask, mask.ext);
    EXPECT_EQ(mask_matches_all, mask.matches_all);
}
