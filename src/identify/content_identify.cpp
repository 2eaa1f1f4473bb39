#include "identify/content_identify.h"

#include <algorithm>
#include <memory>
#include <new>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/drive_state.h"
#include "core/driver_state.h"
#include "core/file_table_state.h"
#include "core/file_table_writes.h"
#include "core/identify_state_writes.h"
#include "core/tag_state.h"
#include "core/tag_state_writes.h"
#include "identify/compare_ahead.h"
#include "identify/content_digest.h"
#include "identify/gap_sort.h"
#include "platform/dos.h"
#include "platform/winkit.h"
#include "ui/main_screen.h"
#include "ui/panel_fields.h"
#include "ui/progress.h"

namespace {

FileEntry* entry_at(int32_t position) { return writable_file_at(FileIndex[position]); }
int64_t size_at(int32_t position) { return entry_at(position)->size; }

struct StreamCloser {
    void operator()(FILE* stream) const { std::fclose(stream); }
};
using Stream = std::unique_ptr<FILE, StreamCloser>;

// A file the grouping could not open or read: left out of the groups and
// not tried again in this identification.  It is counted, to be told,
// unless it is gone or another file by now (dos_last_error says which):
// then there is nothing of it to list.
std::unordered_set<int32_t> unread;  // FileEntry offsets

bool left_out(int32_t position) { return !unread.empty() && unread.contains(FileIndex[position]); }

void leave_out(int32_t position) {
    const int error = dos_last_error();
    const int32_t entry = FileIndex[position];
    if (!unread.insert(entry).second || error == DOSERR_FILE_NOT_FOUND || error == DOSERR_PATH_NOT_FOUND) return;
    note_file_not_read(entry);
}

// nullptr where the file could not be opened (dos_last_error says why);
// memory that was short for it is memory that ran out, for the driver to tell.
Stream open_at_position(int32_t position) {
    char path[81];
    const FileEntry* entry = entry_at(position);
    file_path(path, entry);
    FILE* stream = dos_fopen_read_id(path, entry->file_id);
    if (stream == nullptr && dos_last_error() == DOSERR_NO_MEMORY) throw std::bad_alloc();
    return Stream(stream);
}

// Grouped once is enough, and a second name of a file (a hard link) never
// takes part: it frees nothing and would be listed with its own file.  Nor
// does a file left out.
bool takes_no_part(int32_t position) {
    return entry_at(position)->group != 0 || is_second_name(FileIndex[position]) || left_out(position);
}

// The next base at or after p: a file not grouped yet and not a second name.
int32_t next_base(int32_t p) {
    while (p < file_count && takes_no_part(p)) ++p;
    return p;
}

// Two names of one file (a hard link) are not duplicates.  Runs long
// enough for signatures have had their second names put aside; a pair is
// told here.
bool same_file(const FileIdentity& base, bool base_known, FILE* candidate) {
    FileIdentity id{};
    return base_known && dos_file_identity(fileno(candidate), &id) == 0 && id.device == base.device &&
           id.inode == base.inode;
}

// Where each entry of the runs read before stands in FileIndex now: the
// grouping moves entries.
void note_positions() {
    for (int32_t p = 0; p < file_count; ++p) note_position(FileIndex[p], p);
}

void exchange(int32_t p, int32_t q) {
    std::swap(writable::FileIndex[p], writable::FileIndex[q]);
    note_position(FileIndex[p], p);
    note_position(FileIndex[q], q);
}

// The candidate matched the base: both join the base's group; the candidate
// moves up to the insertion point k when the file there is in no group.
void join_group(int32_t base, int32_t candidate, int32_t& k) {
    FileEntry* base_entry = entry_at(base);
    if (base_entry->group == 0) {
        writable::DupList[writable::dup_count++] = base;
        ++writable::group_count;
        base_entry->group = static_cast<uint32_t>(group_count);
    }
    entry_at(candidate)->group = static_cast<uint32_t>(group_count);
    if (candidate > k && entry_at(k)->group == 0) {
        exchange(k, candidate);
        writable::DupList[writable::dup_count++] = k;
        ++k;
    } else {
        writable::DupList[writable::dup_count++] = candidate;
    }
    show_dup_count(dup_count);
}

// The later positions of the base's run, in order, worth a comparison: the
// entries that may hold its contents, or every one when that is not known.
// Exchanges during the base's pass move entries only to positions the pass
// has already left, so the positions taken here stay right.
std::vector<int32_t> candidates_of(int32_t base) {
    std::vector<int32_t> positions;
    std::span<const int32_t> twins;
    if (possible_twins(FileIndex[base], twins)) {
        std::span<const int32_t> unread;
        unread_of_run(FileIndex[base], unread);  // any of them may hold the base's contents too
        for (std::span<const int32_t> entries : {twins, unread}) {
            for (int32_t entry : entries) {
                int32_t p = position_of(entry);
                if (p > base) positions.push_back(p);
            }
        }
        std::sort(positions.begin(), positions.end());
    } else {
        for (int32_t p = base + 1; p < file_count && size_at(p) == size_at(base); ++p) positions.push_back(p);
    }
    return positions;
}

// Between two blocks of a comparison the grouping makes: Esc stops it.
bool no_esc_yet() {
    progress_update();
    return abort_requested == 0;
}

// Where the descriptors allow one file open, not two: the pair read in
// turns.  1 the same bytes, 0 not, -1 where it was stopped or one of them
// could not be read (left out).
int compare_positions_in_turns(int32_t base, int32_t candidate) {
    char base_path[81];
    char candidate_path[81];
    file_path(base_path, entry_at(base));
    file_path(candidate_path, entry_at(candidate));
    const int same =
        compare_in_turns(base_path, entry_at(base)->file_id, candidate_path, entry_at(candidate)->file_id, no_esc_yet);
    if (same == -1) throw std::bad_alloc();  // told apart for want of memory, they would not be listed
    if (same == -3) leave_out(base);
    if (same == -4) leave_out(candidate);
    return same < 0 ? -1 : same;
}

// A comparison of the base, open as base_file, with a later file: 1 the
// same bytes, 0 not, -1 where it was stopped or either could not be read
// (left out).  Where the candidate cannot be opened for want of
// descriptors, the base is closed and the two are read in turns.
int compare_with_base(int32_t base, Stream& base_file, int32_t candidate) {
    if (base_file) {
        const Stream candidate_file = open_at_position(candidate);
        if (!candidate_file && dos_last_error() != DOSERR_TOO_MANY_FILES) {
            leave_out(candidate);
            return -1;
        }
        if (candidate_file) {
            FileIdentity base_identity{};
            const bool base_known = dos_file_identity(fileno(base_file.get()), &base_identity) == 0;
            if (same_file(base_identity, base_known, candidate_file.get())) return 0;
            const bool same = compare_files(base_file.get(), candidate_file.get(), no_esc_yet) == 1;
            // Told apart for want of buffers, they would not be listed.
            if (compare_status == COMPARE_NO_MEMORY) throw std::bad_alloc();
            std::rewind(base_file.get());             // the stream's state, end of file included
            dos_seek(fileno(base_file.get()), 0, 0);  // the handle the comparison reads through
            if (compare_status == COMPARE_STOPPED) return -1;
            if (compare_status == COMPARE_FIRST_UNREADABLE) leave_out(base);
            if (compare_status == COMPARE_SECOND_UNREADABLE) leave_out(candidate);
            if (compare_status != COMPARE_DONE) return -1;
            return same ? 1 : 0;
        }
        base_file.reset();  // from here on this base's pairs are read in turns
    }
    return compare_positions_in_turns(base, candidate);
}

// Compares the base with the later files of its size run.  Pairs whose
// signatures differ are different without reading; the base is opened at
// the first pair that may be equal.  After Esc nothing more is read: the
// matches the reading so far confirmed join the group, and false says a
// comparison of the base was left unmade.  A file that cannot be opened or
// read is left out, and told: it is never taken for a different one.
bool compare_run(int32_t base) {
    Stream base_file;
    bool opened = false;
    bool complete = true;
    int32_t k = base + 1;
    for (int32_t candidate : candidates_of(base)) {
        if (takes_no_part(candidate)) continue;  // grouped once is enough
        if (!may_be_identical(FileIndex[base], FileIndex[candidate])) continue;
        int ahead = known_identical(FileIndex[base], FileIndex[candidate]);
        if (ahead < 0) ahead = compared_ahead(FileIndex[base], FileIndex[candidate]);
        if (ahead >= 0) {
            if (ahead == 1) join_group(base, candidate, k);
            continue;
        }
        if (abort_requested) {
            complete = false;
            continue;
        }
        if (!opened) {
            opened = true;
            if (!(base_file = open_at_position(base))) {
                leave_out(base);  // it cannot be read even alone
                break;
            }
        }
        const int same = compare_with_base(base, base_file, candidate);
        if (left_out(base)) break;
        if (same == 1) join_group(base, candidate, k);
        complete = complete && (same >= 0 || left_out(candidate));
    }
    return complete;
}

// The comparisons the grouping is expected to make: the two of every run
// of two, and each set of possible twins' first with the others.  Which
// entry of a set comes first can change as the grouping moves entries;
// a pair it then meets that was not foreseen is compared when met.
std::vector<std::pair<int32_t, int32_t>> expected_pairs() {
    std::vector<std::pair<int32_t, int32_t>> pairs;
    std::unordered_set<const int32_t*> seen;  // the sets of twins paired, by their first
    for (int32_t run = 0; run < file_count;) {
        int32_t end = run + 1;
        while (end < file_count && size_at(end) == size_at(run)) ++end;
        if (end - run == 2) pairs.emplace_back(FileIndex[run], FileIndex[run + 1]);
        for (int32_t p = run; end - run > 2 && p < end; ++p) {
            std::span<const int32_t> twins;
            if (!possible_twins(FileIndex[p], twins) || twins.size() < 2 || !seen.insert(twins.data()).second) continue;
            for (int32_t twin : twins) {
                if (twin != FileIndex[p] && known_identical(FileIndex[p], twin) < 0)
                    pairs.emplace_back(FileIndex[p], twin);
            }
        }
        run = end;
    }
    return pairs;
}

// What the reads before the grouping loop may cost, in the bar's clusters:
// the first bytes of every file of a run of three or more, the whole of
// those larger than that (side by side or for a digest), and the expected
// comparisons (every file of a run of two, and again those larger ones).
// Counted in the same bar, so that it moves from the first file read.
ReadWork read_work_estimate() {
    ReadWork work;
    for (int32_t run = 0; run < file_count;) {
        int32_t end = run + 1;
        while (end < file_count && size_at(end) == size_at(run)) ++end;
        const int64_t files = end - run;
        const int64_t size = size_at(run);
        if (files == 2) work.comparisons += 2 * reading_work(size);
        if (files > 2) {
            work.first_bytes += files * reading_work(std::min<int64_t>(size, FIRST_BYTES));
            if (size > FIRST_BYTES) {
                work.digests += files * reading_work(size);
                work.comparisons += files * reading_work(size);
            }
        }
        run = end;
    }
    return work;
}

int64_t expected_pairs_work(const std::vector<std::pair<int32_t, int32_t>>& pairs) {
    int64_t work = 0;
    for (auto [a, b] : pairs) work += reading_work(file_at(a)->size) + reading_work(file_at(b)->size);
    return work;
}

// Reading every file once, the bar's share of the work before the reads.
int64_t whole_table_work() {
    int64_t work = 0;
    for (int32_t i = 0; i < file_count; ++i) work += reading_work(size_at(i));
    return work;
}

}  // namespace

void sort_by_size() {
    if (FileIndex == nullptr) return;
    std::vector<int64_t> sizes(static_cast<size_t>(file_count));
    for (int32_t i = 0; i < file_count; ++i) sizes[static_cast<size_t>(i)] = size_at(i);
    gap_sort(sizes.data(), "Sorting by file size");
}

namespace {

// What the reads before the grouping learned is let go however it ends:
// memory that ran out, too.
struct ReadsForgotten {
    ReadsForgotten() = default;
    ReadsForgotten(const ReadsForgotten&) = delete;
    ReadsForgotten& operator=(const ReadsForgotten&) = delete;
    ~ReadsForgotten() {
        forget_digests();
        forget_compared();
        unread = {};
    }
};

}  // namespace

void identify_by_content() {
    writable::dup_count = 0;
    writable::list_by_content = 1;
    if (FileIndex == nullptr) return;
    const ReadsForgotten forgotten;
    show_status("Identifying duplicates by file contents");
    progress_open();
    clear_groups_and_tags();
    add_work_total(whole_table_work());
    writable::tagged_count = 0;
    writable::group_count = 0;
    const ReadWork reads = read_work_estimate();
    add_work_total(reads.first_bytes + reads.digests + reads.comparisons);
    digest_size_runs(reads.digests);
    note_positions();
    auto pairs = expected_pairs();
    const int64_t share = std::min(reads.comparisons, expected_pairs_work(pairs));
    progress_credit(reads.comparisons - share);  // what the reading side by side told
    compare_ahead(std::move(pairs), share);
    int64_t work_through_base = reads.first_bytes + reads.digests + reads.comparisons;  // and positions 0 .. base
    int32_t counted = 0;                                                                // positions counted in it
    // Esc keeps what was found: the groups, in this order, of every base
    // whose comparisons were all made before it, and of the first base
    // with one left unmade the matches made; nothing more is read.
    for (int32_t base = next_base(0); base + 1 < file_count;) {
        // Positions at or below the base never move again: sum them once.
        for (; counted <= base; ++counted) work_through_base += reading_work(size_at(counted));
        set_work_done(work_through_base);
        progress_update();
        if (size_at(base) == size_at(base + 1) && may_have_twin(FileIndex[base]) && !compare_run(base)) break;
        base = next_base(base + 1);
    }
    win_hide(progress_window);
}
