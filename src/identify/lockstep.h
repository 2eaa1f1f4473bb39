// Files of one size told apart by reading them side by side, block by
// block, each byte once: every pair's "are these two identical?" answered
// without a digest and without reading a file twice.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

// One file of a run read in lockstep.
struct LockstepFile {
    int handle = -1;  // -1: it could not be opened
    // Out: files of the same class hold the same bytes and end together,
    // and files of different classes do not; -1 when that is not known (not
    // opened, a read failed, the reading was stopped, or memory ran out).
    int32_t group = -1;
};

// How the reading is reported and stopped.
struct LockstepProgress {
    // The work (the bar's clusters) of the bytes read, as they are read,
    // and of what was left unread once a file's class is known: by the end,
    // each file's whole work of reading `size` bytes.  Any thread.
    void (*credit)(void* context, int64_t work) = nullptr;
    void* context = nullptr;
    const std::atomic<bool>* stop = nullptr;  // set: stop between blocks
};

// Splits the files (all of `size` bytes when found) into classes of equal
// contents.  Each file is read from its start to its end, or until no
// other file has had the same bytes; a file that grew or shrank since is
// read as it is now.  Large steps go through dos_share_work: within a
// batch's `use`, idle helper threads read and compare some of the blocks.
void split_by_contents(std::span<LockstepFile> files, int64_t size, const LockstepProgress& progress);
