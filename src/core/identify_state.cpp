#include "core/identify_state.h"

int16_t list_by_content;

void reset_identify_state() { list_by_content = 0; }

namespace {

// The process starts from the same values.
[[maybe_unused]] const bool identify_state_started = (reset_identify_state(), true);

}  // namespace
