// The progress window every long operation runs under: a 50-cell bar, the
// time remaining, and Esc to abort.
#pragma once

#include <cstdint>

constexpr int64_t PROGRESS_BAR_CELLS = 50;

// 64-bit, so that a drive of billions of clusters cannot overflow the
// bar's arithmetic; within 32 bits every figure is the same.
// The figures are this module's: the operations feed them through the
// functions below.
extern const int64_t& work_total;       // amount of work of the running operation; 0 = not fed
extern const int64_t& work_done;        // done so far, in the same unit
extern const int64_t& projected_ticks;  // smoothed projection of the whole duration; 0 = none yet
extern const int16_t& bar_length;       // cells drawn, -1 after opening

void set_work_total(int64_t total);
void add_work_total(int64_t more);
void set_work_done(int64_t done);
void add_work_done(int64_t more);

void progress_open();
// Polls the keyboard (Esc sets abort_requested), projects the time remaining
// and redraws the bar when its length changes.
void progress_update();

// Work that helper threads finish (reading files), credited as it ends, on
// any thread; progress_update_credited, on the program's thread, makes the
// credited work work_done and updates.  progress_open forgets it.
void progress_credit(int64_t work);
void progress_update_credited();
// The work of reading a file of that size: the clusters it takes on the
// drive logged last (0 for an empty one).
int64_t reading_work(int64_t size);
