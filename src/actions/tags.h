// Tags on listed files.
#pragma once

#include <cstdint>

// The number of listed entries that are tagged.
extern int32_t tagged_count;
