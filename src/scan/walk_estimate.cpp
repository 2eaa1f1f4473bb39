#include "scan/walk_estimate.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "scan/drives.h"
#include "ui/progress.h"

namespace {

// The total for each unit done while nothing tells it yet: the bar stays
// at its tip and the time remaining shows --:--:--.
constexpr int64_t unknown_per_done = int64_t{1} << 20;

// A directory on the walk's way down, with what its listing still holds.
struct Frame {
    int64_t file_clusters_left = 0;
    int64_t dirs_left = 0;
    int64_t walked_sum = 0;  // the work below its subdirectories walked so far
    int64_t walked_count = 0;
    bool in_child = false;   // one of its subdirectories is being walked
    int64_t child_from = 0;  // work_done when that one began
};

struct Estimate {
    bool on = false;
    std::vector<Frame> frames;  // the walk's path, the drive's root first
    bool listed = false;        // the root's listing has been seen
    bool informed = false;      // a subtree with work in it has been walked
};

Estimate estimate;

// The work still to come, from the deepest directory up.  A subdirectory
// being walked holds what is estimated below it, and at least as much as
// its siblings walked before it held on average, less what it has shown.
double work_left() {
    double below = 0;
    for (auto frame = estimate.frames.rbegin(); frame != estimate.frames.rend(); ++frame) {
        auto subtrees = static_cast<double>(frame->walked_sum);
        auto count = static_cast<double>(frame->walked_count);
        if (frame->in_child) {
            const auto walked = static_cast<double>(work_done - frame->child_from);
            if (count > 0) below = std::max(below, subtrees / count - walked);
            subtrees += walked + below;
            count += 1;
        }
        const double average = count > 0 ? subtrees / count : 0;
        below += std::max(0.0, static_cast<double>(frame->file_clusters_left) +
                                   static_cast<double>(frame->dirs_left) * (1 + average));
    }
    return below;
}

// Known when no directory on the path has subdirectories left, else
// guessed from the subtrees walked, once one of them held some work.
bool estimable() {
    if (estimate.informed) return true;
    return estimate.listed && std::none_of(estimate.frames.begin(), estimate.frames.end(),
                                           [](const Frame& frame) { return frame.dirs_left > 0; });
}

// The bar never goes back: a total that would draw fewer cells than are
// drawn is lowered to the largest that draws them all.
void follow() {
    if (!estimate.on) return;
    constexpr int64_t most = std::numeric_limits<int64_t>::max() / 2;  // sparse files may claim exabytes
    if (!estimable()) {
        set_work_total(
            std::max(std::min(std::max<int64_t>(work_done, 1), most / unknown_per_done) * unknown_per_done, work_done));
        return;
    }
    const double estimated = static_cast<double>(work_done) + work_left();
    int64_t total =
        estimated < static_cast<double>(most) ? std::max(static_cast<int64_t>(estimated), int64_t{1}) : most;
    if (bar_length > 1 && work_done * PROGRESS_BAR_CELLS / total + 1 < bar_length)
        total = work_done * PROGRESS_BAR_CELLS / (bar_length - 1);
    set_work_total(std::max({total, work_done, int64_t{1}}));
}

}  // namespace

void walk_work_start() {
    set_work_total(disk_info.total_clusters - disk_info.avail_clusters);
    walk_estimate_start(logged_drive_is_directory());
}

void walk_estimate_start(bool on) {
    estimate = Estimate{};
    estimate.on = on;
    follow();
}

void walk_estimate_enter(const FindRecord* first) {
    if (!estimate.on) return;
    FindTotals totals{};
    dos_find_totals(first, cluster_bytes, &totals);
    Frame frame;
    frame.file_clusters_left = totals.file_clusters;
    frame.dirs_left = totals.directories;
    estimate.frames.push_back(frame);
    estimate.listed = true;
    follow();
}

void walk_estimate_file(int64_t clusters) {
    if (!estimate.on || estimate.frames.empty()) return;
    estimate.frames.back().file_clusters_left -= clusters;
    follow();
}

void walk_estimate_subdir_begin() {
    if (!estimate.on || estimate.frames.empty()) return;
    Frame& frame = estimate.frames.back();
    frame.dirs_left -= 1;
    frame.in_child = true;
    frame.child_from = work_done;
    follow();
}

void walk_estimate_subdir_end() {
    if (!estimate.on || estimate.frames.empty()) return;
    Frame& frame = estimate.frames.back();
    const int64_t walked = work_done - frame.child_from;
    frame.walked_sum += walked;
    frame.walked_count += 1;
    frame.in_child = false;
    if (walked > 0) estimate.informed = true;
    follow();
}

void walk_estimate_leave() {
    if (!estimate.on || estimate.frames.empty()) return;
    estimate.frames.pop_back();
    follow();
}
