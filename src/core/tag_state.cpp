#include "core/tag_state.h"

#include "core/tag_state_writes.h"

namespace writable {

int32_t tagged_count;

}  // namespace writable

const int32_t& tagged_count = writable::tagged_count;

void reset_tag_state() { writable::tagged_count = 0; }

namespace {

// The process starts from the same values.
[[maybe_unused]] const bool tag_state_started = (reset_tag_state(), true);

}  // namespace
