// The exchange sort both identifications use: gaps halved from n/2 down to
// 1, passes with one gap repeated until one exchanges nothing.  The order it
// leaves among equal keys is part of what the list shows, so it is exactly
// this algorithm, not a library sort.
#pragma once

#include <cstdint>

// The work estimate: the sum over the gaps of (n - gap)^2, in 64 bits so
// it cannot wrap.
uint64_t sort_work_estimate(uint32_t n);
// The share of the estimate up to and including this gap.
uint64_t sort_work_through(uint32_t n, uint32_t gap);
// Sorts FileIndex by key (keys[i] belongs to FileIndex[i] and moves with it)
// under the progress window, with the status text shown; Esc stops it at
// once with abort_requested set.
void gap_sort(int64_t* keys, const char* status_text);
// The duplicate list emptied, its tags no longer counted: as a sort
// begins, since it moves the entries the list pointed at.
void forget_dup_list();
