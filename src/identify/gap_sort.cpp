/*
 * Sorts FileIndex by a parallel array of keys, in passes over halving gaps, and reports progress
 * against a worst-case estimate. Each exchange moves a key and its index entry together, so they
 * still match when Esc ends the sort midway. gap_sort leaves the duplicate counts alone;
 * forget_dup_list resets them separately.
 */
#include "identify/gap_sort.h"

#include <utility>

#include "core/driver_state.h"
#include "core/file_table_state.h"
#include "core/file_table_writes.h"
#include "core/tag_state_writes.h"
#include "platform/winkit.h"
#include "ui/main_screen.h"
#include "ui/progress.h"

namespace {

// 2^32 / 100: keeps work_total small enough for the progress arithmetic.
constexpr uint64_t divisor_step = 42949672;

uint64_t square(uint64_t x) { return x * x; }

void feed_progress(uint64_t count, uint64_t divisor) {
    set_work_done(static_cast<int64_t>(count / divisor));
    progress_update();
}

// One pass with one gap; false when Esc stopped it.
bool sort_pass(int64_t* keys, uint32_t n, uint32_t gap, uint64_t& count, bool& exchanged) {
    for (uint32_t i = 0, j = gap; j < n; ++i, ++j) {
        // Strictly greater: exchanging equal keys would keep the passes repeating forever.
        if (keys[i] > keys[j]) {
            std::swap(keys[i], keys[j]);
            std::swap(writable::FileIndex[i], writable::FileIndex[j]);
            exchanged = true;
        }
        ++count;
        if (abort_requested) return false;
    }
    return true;
}

}  // namespace

void forget_dup_list() {
    writable::dup_count = 0;
    writable::tagged_count = 0;
}

uint64_t sort_work_estimate(uint32_t n) { return sort_work_through(n, 1); }

uint64_t sort_work_through(uint32_t n, uint32_t last_gap) {
    uint64_t sum = 0;
    // With n below 2 the sum is 0; gap > 0 also ends the loop if last_gap is 0.
    for (uint32_t gap = n / 2; gap >= last_gap && gap > 0; gap /= 2) sum += square(n - gap);
    return sum;
}

void gap_sort(int64_t* keys, const char* status_text) {
    if (FileIndex == nullptr) return;
    auto n = static_cast<uint32_t>(file_count);
    show_status(status_text);
    progress_open();
    uint64_t estimate = sort_work_estimate(n);
    // The 1 avoids dividing by zero and keeps the total below divisor_step.
    uint64_t divisor = 1 + estimate / divisor_step;
    set_work_total(static_cast<int64_t>(estimate / divisor));
    uint64_t count = 0;
    for (uint32_t gap = n / 2; gap > 0; gap /= 2) {
        bool exchanged = true;
        while (exchanged) {
            exchanged = false;
            if (!sort_pass(keys, n, gap, count, exchanged)) {
                win_hide(progress_window);
                return;
            }
            feed_progress(count, divisor);
        }
        // Passes may end early, so count jumps to the planned share: for n = 8, 16 after gap 4,
        // then 52, then 101.
        count = sort_work_through(n, gap);
        feed_progress(count, divisor);
    }
    win_hide(progress_window);
}
