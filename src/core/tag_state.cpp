#include "core/tag_state.h"

int32_t tagged_count;

void reset_tag_state() { tagged_count = 0; }

namespace {

// The process starts from the same values.
[[maybe_unused]] const bool tag_state_started = (reset_tag_state(), true);

}  // namespace
