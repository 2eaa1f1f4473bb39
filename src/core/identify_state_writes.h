// What the list shown means, writable: by the identification that made it.
#pragma once

#if !defined(KOZ_LIBRARY_core) && !defined(KOZ_LIBRARY_identify) && !defined(KOZ_TEST_CODE)
#error "the identification alone says what its list means"
#endif

#include <cstdint>

namespace writable {

extern int16_t list_by_content;

}  // namespace writable
