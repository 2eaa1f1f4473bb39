#include "core/identify_state.h"

#include "core/identify_state_writes.h"

namespace writable {

int16_t list_by_content;

}  // namespace writable

const int16_t& list_by_content = writable::list_by_content;

void reset_identify_state() { writable::list_by_content = 0; }

namespace {

// The process starts from the same values.
[[maybe_unused]] const bool identify_state_started = (reset_identify_state(), true);

}  // namespace
