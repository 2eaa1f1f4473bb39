// The key loop's own state, writable: by the key loop (app).
#pragma once

#if !defined(KOZ_LIBRARY_core) && !defined(KOZ_LIBRARY_app) && !defined(KOZ_TEST_CODE)
#error "the key loop alone keeps its state"
#endif

#include <cstdint>

namespace writable {

extern int16_t first_key_loop;

}  // namespace writable
