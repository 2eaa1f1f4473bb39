// Cheap answers to "may these two files be identical?" for the content
// grouping: the files of a run of a few of one size are read whole side by
// side, which tells exactly which of them are identical; in a larger run a
// signature of the first bytes of every file, then the files whose
// signature others share read whole: side by side where they are a few,
// and for a digest where they are more.  Different answers mean different
// contents; equal digests still need the byte comparison.
#pragma once

#include <cstdint>
#include <span>

// Reads the files of every run of three or more of equal size in FileIndex,
// several at a time, noting their identities: a run of a few side by side
// from the start; of a larger one the first bytes of each once, then the
// files that share their first bytes with others: sets of a few side by
// side, the rest for a digest.  Entries of those runs that are another name
// of a file met earlier in index order (hard links) are marked as second
// names; the two of a pair are told apart when they are compared.  Polls
// the progress window's keyboard: Esc stops the reading, and
// abort_requested is then set.  The reads are credited to the progress bar
// as they end (progress_credit): each file's first bytes (at once for a run
// read side by side from the start), and of `digest_work` (the work of
// reading in full every file of those runs larger than the first bytes)
// what is read in full, the rest once it is known to need no reading.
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
// What the byte comparison of two entries of a run would answer, where the
// reading side by side told it (1 the same bytes, 0 not); -1 where not.
int known_identical(int32_t entry_a, int32_t entry_b);
// Where an entry of those runs stands in FileIndex, as the grouping tells
// it; -1 for one it was not told of, or one of no such run.
void note_position(int32_t entry_offset, int32_t position);
int32_t position_of(int32_t entry_offset);
// False only when no other entry of its size can hold the same contents:
// a base that needs no pass over its run at all.
bool may_have_twin(int32_t entry_offset);
// The entries of its size run (itself included) that may hold the same
// contents, ascending by offset, but for those of the run that could not
// be read (unread_of_run); false when that is not known (a run too short
// to be worth signatures, or the entry itself could not be read): then any
// entry of the run may.
bool possible_twins(int32_t entry_offset, std::span<const int32_t>& twins);
// The entries of its size run that could not be read before the grouping,
// ascending by offset: any of them may hold the same contents.  False
// when there are none.
bool unread_of_run(int32_t entry_offset, std::span<const int32_t>& unread);
