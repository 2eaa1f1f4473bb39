#include "core/key_loop_state.h"

#include "core/key_loop_state_writes.h"

namespace writable {

int16_t first_key_loop;

}  // namespace writable

const int16_t& first_key_loop = writable::first_key_loop;

void reset_key_loop_state() { writable::first_key_loop = 1; }

namespace {

// The process starts from the same values.
[[maybe_unused]] const bool key_loop_state_started = (reset_key_loop_state(), true);

}  // namespace
