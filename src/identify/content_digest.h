// Cheap answers to "may these two files be identical?" for the content
// grouping: a signature of the first bytes of every file that shares its
// size with another, and a digest of the whole file for those whose
// signature another shares.  Different answers mean different contents;
// equal ones still need the byte comparison.
#pragma once

#include <cstdint>
#include <span>

// Reads the first bytes of the files of every run of three or more of equal
// size in FileIndex once (and again in full only where three or more share
// their first bytes), several files at a time, noting their identities.
// Entries of those runs that are another name of a file met earlier in
// index order (hard links) are marked as second names; the two of a pair
// are told apart when they are compared.  Polls the progress window's
// keyboard: Esc stops the reading, and abort_requested is then set.  The
// reads are credited to the progress bar as they end (progress_credit):
// each file's first bytes, and of `digest_work` (the work of reading
// every file of those runs larger than the first bytes) what is read in
// full, the rest once it is known to need no reading.
constexpr int64_t FIRST_BYTES = 4096;

// The reads before the grouping loop, in the progress bar's work.
struct ReadWork {
    int64_t first_bytes = 0;
    int64_t digests = 0;
    int64_t comparisons = 0;
};

void digest_size_runs(int64_t digest_work);
void forget_digests();
bool is_second_name(int32_t entry_offset);
// False only when the two entries' contents are known to differ.
bool may_be_identical(int32_t entry_a, int32_t entry_b);
// False only when no other entry of its size can hold the same contents:
// a base that needs no pass over its run at all.
bool may_have_twin(int32_t entry_offset);
// The entries of its size run (itself included) that may hold the same
// contents, ascending by offset; false when that is not known (a run too
// short to be worth signatures, or some entry could not be read): then any
// entry of the run may.
bool possible_twins(int32_t entry_offset, std::span<const int32_t>& twins);
