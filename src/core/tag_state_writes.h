// The count of tagged entries, writable: by the identification, which
// makes a list without tags, and the tag and deletion commands.
#pragma once

#if !defined(KOZ_LIBRARY_core) && !defined(KOZ_LIBRARY_identify) && !defined(KOZ_LIBRARY_actions) && \
    !defined(KOZ_TEST_CODE)
#error "the identification and the tag and deletion commands alone count the tags"
#endif

#include <cstdint>

namespace writable {

extern int32_t tagged_count;

}  // namespace writable
