// The adapter's class, writable: the tone module detects it; the tests
// give the one their screen has.
#pragma once

#if !defined(KOZ_LIBRARY_ui) && !defined(KOZ_TEST_CODE)
#error "the adapter's class is detected, never set"
#endif

#include <cstdint>

namespace writable {

extern int16_t adapter_type;

}  // namespace writable
