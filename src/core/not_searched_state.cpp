/*
 * Counts the directories a scan did not search, by drive and reason, and keeps the paths of the
 * first few. note_dir_not_searched feeds both stores, the other functions read them back, and a
 * reset must come between two scans or their numbers add up.
 */
#include "core/not_searched_state.h"

#include <cstdio>
#include <cstring>

#include "core/drive_state.h"

namespace {

int32_t counts[DRIVE_COUNT][NOT_SEARCHED_REASONS];
NamedDirNotSearched named[NOT_SEARCHED_NAMED];
int named_count = 0;

struct Wording {
    const char* one;
    const char* many;
};

constexpr Wording wordings[NOT_SEARCHED_REASONS] = {
    {"1 directory too deep for a DOS path was not searched.",
     "%ld directories too deep for DOS paths were not searched."},
    {"1 unreadable directory was not searched.", "%ld unreadable directories were not searched."},
    {"1 directory was gone before it was searched.", "%ld directories were gone before they were searched."},
};

}  // namespace

void reset_not_searched_state() {
    // The entries of named may stay, as named_count alone says how many of them are valid.
    std::memset(counts, 0, sizeof counts);
    named_count = 0;
}

void note_dir_not_searched(int drive, NotSearchedReason reason, const char* dos_path) {
    if (drive < 0 || drive >= DRIVE_COUNT) return;
    // Counted before the test for a full list, so the totals go on rising after the fifth path.
    counts[drive][reason] += 1;
    if (named_count == NOT_SEARCHED_NAMED) return;
    NamedDirNotSearched& dir = named[named_count++];
    dir.drive = static_cast<int8_t>(drive);
    dir.reason = reason;
    // A drive's root by its own name: "C:" alone would be C:'s working
    // directory by the time the path is told.
    const bool root = std::strlen(dos_path) == 2 && dos_path[1] == ':';
    // "C:" is stored as "C:\"; any other path is kept as given, cut to 80 characters if longer.
    std::snprintf(dir.path, sizeof dir.path, root ? "%s\\" : "%s", dos_path);
}

int32_t dirs_not_searched(int drive, NotSearchedReason reason) { return counts[drive][reason]; }

int32_t dirs_not_searched(NotSearchedReason reason) {
    int32_t total = 0;
    for (const auto& drive : counts) total += drive[reason];
    return total;
}

int named_dirs_not_searched() { return named_count; }

const NamedDirNotSearched& named_dir_not_searched(int i) { return named[i]; }

void describe_dirs_not_searched(char* out, int32_t count, NotSearchedReason reason) {
    const Wording& wording = wordings[reason];
    if (count == 1) {
        std::snprintf(out, NOT_SEARCHED_TEXT_ROOM, "%s", wording.one);
    } else {
        // The cast matches the %ld of the plural wordings; a count of 0 takes this branch too.
        std::snprintf(out, NOT_SEARCHED_TEXT_ROOM, wording.many, static_cast<long>(count));
    }
}
