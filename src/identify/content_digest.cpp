#include "identify/content_digest.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <numeric>
#include <span>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/driver_state.h"
#include "core/file_table_state.h"
#include "identify/drive_devices.h"
#include "identify/lockstep.h"
#include "platform/dos.h"
#include "ui/progress.h"

namespace {

constexpr unsigned prefix_bytes = FIRST_BYTES;
constexpr unsigned read_chunk = 65536;

constexpr uint64_t rotate(uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

// Two 64-bit lanes over 8-byte words, folded into one at the end: a
// collision costs only a byte comparison.  Bytes are carried across calls, so the digest does not
// depend on how the reads split the file.
class Digest {
public:
    void add(const uint8_t* bytes, size_t count) {
        total_ += count;
        while (count > 0 && carried_ > 0) {
            push_byte(*bytes++);
            --count;
        }
        for (; count >= 8; bytes += 8, count -= 8) {
            uint64_t word;
            std::memcpy(&word, bytes, 8);
            mix(word);
        }
        while (count-- > 0) push_byte(*bytes++);
    }
    // The digest of all that was added; add nothing after it.
    uint64_t finish() {
        uint64_t word = 0;
        std::memcpy(&word, carry_, carried_);
        mix(word ^ total_);
        return (a_ ^ (a_ >> 31)) ^ rotate(b_ ^ (b_ >> 29), 32);
    }

private:
    void mix(uint64_t word) {
        a_ = rotate((a_ ^ word) * 0x9e3779b97f4a7c15ULL, 29);
        b_ = rotate(b_ + word, 23) * 0xff51afd7ed558ccdULL;
    }
    void push_byte(uint8_t byte) {
        carry_[carried_++] = byte;
        if (carried_ == 8) {
            uint64_t word;
            std::memcpy(&word, carry_, 8);
            mix(word);
            carried_ = 0;
        }
    }
    uint64_t a_ = 0xcbf29ce484222325ULL;
    uint64_t b_ = 0x84222325cbf29ce4ULL;
    uint64_t total_ = 0;
    uint8_t carry_[8] = {};
    size_t carried_ = 0;
};

using Key = uint64_t;  // a collision costs a byte comparison, nothing more

// What is known of one entry of a run of equal size, found by its
// FileEntry offset: entries move in FileIndex.  Which file it is needs no
// room: an entry opened is the file its drive and file id name.
#pragma pack(push, 4)
struct Known {
    int32_t offset = 0;
    bool opened : 1 = false;
    bool second_name : 1 = false;
    bool prefix_read : 1 = false;
    bool needs_full : 1 = false;  // one or more others of the run have the same first bytes
    bool full_read : 1 = false;
    bool run_has_unread : 1 = false;  // some entry of the run could not be read
    bool exact : 1 = false;           // `key` is its class of equal contents, read in lockstep
    bool side_by_side : 1 = false;    // its run is read in lockstep from the start, first bytes and all
    // What tells it from the others of its run: the digest of its first
    // bytes, and once the whole was read, that of the whole (or its class).
    // Two entries whose first bytes differ keep keys that differ (but for a
    // collision, which costs a byte comparison).
    Key key{};
    int32_t twins_first = 0;  // its entries in twin_offsets
    int32_t twins_count = 0;
    int32_t position = -1;  // in FileIndex, as the grouping moves it
};
#pragma pack(pop)

static_assert(sizeof(Known) == 28, "one for each file of a size run");

std::vector<Known> known;           // ascending offsets
std::vector<int32_t> twin_offsets;  // by run and key, then offset
// The entries of a run that could not be read, of the few runs that have
// any: by the run's size (a run is every entry of its size), where they
// stand in unread_offsets.
std::vector<int32_t> unread_offsets;
std::unordered_map<int64_t, std::pair<int32_t, int32_t>> unread_runs;

// Where to look for an offset in `known`: by 512 bytes of the table (about
// ten records), the first of them at or past its start.  A search of the
// whole would miss the caches at each step, and the grouping asks for
// entries all over the table.
constexpr int kStretchBits = 9;
std::vector<uint32_t> known_from;

void index_known() {
    const size_t stretches = known.empty() ? 0 : (static_cast<size_t>(known.back().offset) >> kStretchBits) + 2;
    known_from.assign(stretches, 0);
    size_t k = 0;
    for (size_t stretch = 0; stretch < stretches; ++stretch) {
        while (k < known.size() && static_cast<size_t>(known[k].offset) >> kStretchBits < stretch) ++k;
        known_from[stretch] = static_cast<uint32_t>(k);
    }
}

Known* find_known(int32_t offset) {
    const size_t stretch = static_cast<size_t>(offset) >> kStretchBits;
    if (offset < 0 || stretch + 1 >= known_from.size()) return nullptr;
    const auto first = known.begin() + known_from[stretch];
    const auto end = known.begin() + known_from[stretch + 1];
    auto found = std::lower_bound(first, end, offset, [](const Known& k, int32_t value) { return k.offset < value; });
    return found != end && found->offset == offset ? &*found : nullptr;
}

// The digest of up to `limit` bytes from the start (all of them when
// limit is 0); false when a read failed.  A short read that stops where
// the file ended when it was found (`end`) is its end: a file that grew
// since fills the read, and any other end is read again to be sure.
// Each read is credited to the progress bar as it ends, and added to
// `credited`.
bool digest_of(int handle, uint64_t limit, uint64_t end, Key& out, uint8_t* buffer, int64_t& credited) {
    Digest digest;
    uint64_t done = 0;
    for (;;) {
        unsigned want = read_chunk;
        if (limit != 0) {
            if (done >= limit) break;
            want = static_cast<unsigned>(std::min<uint64_t>(want, limit - done));
        }
        int got = dos_read(handle, buffer, want);
        if (got < 0) return false;
        if (got == 0) break;
        digest.add(buffer, static_cast<size_t>(got));
        done += static_cast<uint64_t>(got);
        const int64_t work = reading_work(got);
        progress_credit(work);
        credited += work;
        if (static_cast<unsigned>(got) < want && done == end) break;
    }
    out = digest.finish();
    return true;
}

// The size the walk found.
uint64_t file_size(const Known* k) { return static_cast<uint64_t>(file_at(k->offset)->size); }

// Reads files in the order the items give, several at once: each call of
// `read` touches only its own entry, and returns the work it credited.
// Each entry's whole `work` is credited by its end, read or not.
struct ReadBatch {
    std::vector<Known*> entries;  // by directory
    int64_t (*read)(Known* k, int handle);
    int64_t (*work)(const Known* k);
};

// Esc stops the reading too: the grouping then stops at once.
void read_batch(ReadBatch& work) {
    DosFileBatch batch{};
    batch.count = work.entries.size();
    batch.files = 1;
    batch.context = &work;
    batch.path_of = [](void* context, size_t item, int, char* path, DosFileId* file_id) {
        progress_update_credited();
        const FileEntry* entry = file_at(static_cast<ReadBatch*>(context)->entries[item]->offset);
        file_path(path, entry);
        *file_id = entry->file_id;
        return abort_requested == 0;
    };
    batch.use = [](void* context, size_t item, const int* handles) {
        auto* w = static_cast<ReadBatch*>(context);
        Known* k = w->entries[item];
        const int64_t credited = handles[0] >= 0 ? w->read(k, handles[0]) : 0;
        progress_credit(std::max<int64_t>(w->work(k) - credited, 0));
    };
    batch.waiting = [](void*) { progress_update_credited(); };
    dos_read_files(batch);
}

// The order to read entries in: directory by directory, whatever their
// order in the index, so that each directory's names are looked up while
// still at hand; in the order given within a directory.
std::vector<Known*> by_directory(std::vector<Known*> entries) {
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Known* a, const Known* b) { return file_at(a->offset)->dir < file_at(b->offset)->dir; });
    return entries;
}

void read_first_bytes(std::vector<Known*> entries) {
    ReadBatch work{by_directory(std::move(entries)),
                   [](Known* k, int handle) {
                       uint8_t buffer[prefix_bytes];
                       int64_t credited = 0;
                       Key prefix{};
                       k->opened = true;
                       k->prefix_read = digest_of(handle, prefix_bytes, file_size(k), prefix, buffer, credited);
                       k->key = prefix;
                       return credited;
                   },
                   [](const Known* k) {
                       const int64_t size = file_at(k->offset)->size;  // a copy: the record is packed
                       return reading_work(std::min<int64_t>(size, prefix_bytes));
                   }};
    read_batch(work);
}

// The entries of one run, in index order.
std::vector<Known*> run_members(int32_t first, int32_t end) {
    std::vector<Known*> members;
    for (int32_t p = first; p < end; ++p) members.push_back(find_known(FileIndex[p]));
    return members;
}

// Of the drives, asked as the digests begin.
std::array<uint64_t, 26> drive_devices{};

// Which file an entry was when the walk found it: its drive's device, its
// inode and the life of the inode.
std::tuple<uint64_t, uint64_t, uint64_t> walk_identity(const Known* k) {
    const FileEntry* entry = file_at(k->offset);
    const DosFileId id = entry->file_id;  // a copy: the record is packed
    return {drive_devices[static_cast<size_t>(drive_of(entry))], id.inode, id.version >> 32};
}

// The positions of members, by the walk's identity of their files, then
// in index order.
std::vector<uint32_t> by_walk_identity(const std::vector<Known*>& members, bool opened_only) {
    std::vector<uint32_t> order;  // positions in members
    for (size_t i = 0; i < members.size(); ++i) {
        if (!opened_only || members[i]->opened) order.push_back(static_cast<uint32_t>(i));
    }
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return std::pair(walk_identity(members[a]), a) < std::pair(walk_identity(members[b]), b);
    });
    return order;
}

// Of the entries of a run that are one physical file, only the first in
// index order takes part.
void mark_second_names(const std::vector<Known*>& members) {
    const std::vector<uint32_t> opened = by_walk_identity(members, true);
    for (size_t i = 1; i < opened.size(); ++i) {
        if (walk_identity(members[opened[i]]) == walk_identity(members[opened[i - 1]]))
            members[opened[i]]->second_name = true;
    }
}

// The other names of a file the walk listed are put aside before any is
// opened: only the first in index order is read.  A name that was another
// file by then cannot be opened as the walk's (its identity is checked),
// so no name of a file is left out for want of reading it, unless the
// first cannot be opened; names_left_to_others then brings the others back.
void put_second_names_aside(const std::vector<Known*>& members) {
    const std::vector<uint32_t> order = by_walk_identity(members, false);
    for (size_t i = 1; i < order.size(); ++i) {
        if (walk_identity(members[order[i]]) == walk_identity(members[order[i - 1]]))
            members[order[i]]->second_name = true;
    }
}

// The names put aside whose first could not be opened (it was changed or
// taken away since the walk): they take part again.
std::vector<Known*> names_left_to_others(const std::vector<Known*>& members) {
    std::vector<Known*> back;
    const std::vector<uint32_t> order = by_walk_identity(members, false);
    const Known* first = nullptr;
    for (uint32_t i : order) {
        Known* k = members[i];
        if (!k->second_name) {
            first = k;
        } else if (first != nullptr && !first->opened && walk_identity(first) == walk_identity(k)) {
            k->second_name = false;
            back.push_back(k);
        }
    }
    return back;
}

// Runs whose names are of fewer than two files need no reading.
size_t files_of_run(const std::vector<Known*>& members) {
    return static_cast<size_t>(
        std::count_if(members.begin(), members.end(), [](const Known* k) { return !k->second_name; }));
}

bool takes_part(const Known* k) { return k->prefix_read && !k->second_name; }

// Files sharing their first bytes with few enough others are read side by
// side once; more of them, read once each for a digest first.  A set read
// side by side holds a handle a file, on each helper: a quarter of the
// handles the program may have open at most.
constexpr size_t kMostInLockstep = DOS_BATCH_MOST_FILES;
size_t most_in_lockstep() {
    static const size_t most = std::clamp<size_t>(static_cast<size_t>(dos_handle_count()) / 4, 2, kMostInLockstep);
    return most;
}

// Sets of entries back to back: set i runs from firsts[i] to the next one's
// first.  Thousands of sets of two or three cost a vector each as much
// again as their entries.
struct EntrySets {
    std::vector<Known*> entries;
    std::vector<uint32_t> firsts;

    size_t size() const { return firsts.size(); }
    std::span<Known* const> operator[](size_t i) const {
        const size_t end = i + 1 < firsts.size() ? firsts[i + 1] : entries.size();
        return std::span<Known* const>(entries).subspan(firsts[i], end - firsts[i]);
    }
    void add(std::span<Known* const> set) {
        firsts.push_back(static_cast<uint32_t>(entries.size()));
        entries.insert(entries.end(), set.begin(), set.end());
    }
};

// The entries of a run that share their first bytes with others: sets of
// a few for the lockstep reading, and of more those that need a digest
// (those of the first bytes only are told by the first bytes' digest).
void collect_shared_prefixes(const std::vector<Known*>& members, EntrySets& lockstep, std::vector<Known*>& need_full) {
    std::vector<Known*> sharing;
    for (Known* k : members) {
        if (takes_part(k)) sharing.push_back(k);
    }
    std::stable_sort(sharing.begin(), sharing.end(), [](const Known* a, const Known* b) { return a->key < b->key; });
    for (size_t i = 0; i < sharing.size();) {
        size_t end = i + 1;
        while (end < sharing.size() && sharing[end]->key == sharing[i]->key) ++end;
        if (end - i >= 2 && end - i <= most_in_lockstep()) {
            lockstep.add(std::span<Known* const>(sharing).subspan(i, end - i));
            for (size_t j = i; j < end; ++j) sharing[j]->needs_full = true;
        }
        for (size_t j = i; end - i > most_in_lockstep() && j < end; ++j) {
            Known* k = sharing[j];
            k->needs_full = true;
            if (file_at(k->offset)->size <= prefix_bytes) {  // the first bytes were all of it
                k->full_read = true;
            } else {
                need_full.push_back(k);
            }
        }
        i = end;
    }
}

void read_whole_files(const std::vector<Known*>& entries) {
    ReadBatch work{by_directory(entries),
                   [](Known* k, int handle) {
                       std::array<uint8_t, read_chunk> buffer;
                       int64_t credited = 0;
                       Key full{};
                       k->full_read = digest_of(handle, 0, file_size(k), full, buffer.data(), credited);
                       if (k->full_read) k->key = full;
                       return credited;
                   },
                   [](const Known* k) { return reading_work(file_at(k->offset)->size); }};
    read_batch(work);
}

// The sets read side by side, one an item: every file of a set is opened at
// once, its classes noted as its entries' keys.
struct LockstepSets {
    EntrySets sets;
    std::vector<uint32_t> order;  // the items' sets, by directory of their first
    std::atomic<bool> stop{false};

    std::span<Known* const> of_item(size_t item) const { return sets[order[item]]; }
};

int64_t set_size(std::span<Known* const> set) { return file_at(set.front()->offset)->size; }

void read_set(LockstepSets& work, size_t item, const int* handles) {
    const std::span<Known* const> set = work.of_item(item);
    std::array<LockstepFile, kMostInLockstep> files;
    for (size_t i = 0; i < set.size(); ++i) files[i].handle = handles[i];
    LockstepProgress progress;
    // Files no larger than their first bytes are no part of the bar's reading in full.
    if (set_size(set) > prefix_bytes) progress.credit = [](void*, int64_t work) { progress_credit(work); };
    progress.stop = &work.stop;
    split_by_contents(std::span(files.data(), set.size()), set_size(set), progress);
    for (size_t i = 0; i < set.size(); ++i) {
        Known* k = set[i];
        if (k->side_by_side) {
            k->opened = handles[i] >= 0;
            k->prefix_read = files[i].group >= 0;  // or nothing is known of it
        }
        if (files[i].group < 0) continue;  // not known: the grouping compares it
        k->key = (Key{item} << 6) | static_cast<Key>(files[i].group);
        k->full_read = true;
        k->exact = true;
    }
}

void read_in_lockstep(EntrySets sets) {
    LockstepSets work;
    work.order.resize(sets.size());
    std::iota(work.order.begin(), work.order.end(), uint32_t{0});
    std::stable_sort(work.order.begin(), work.order.end(), [&](uint32_t a, uint32_t b) {
        return file_at(sets[a].front()->offset)->dir < file_at(sets[b].front()->offset)->dir;
    });
    work.sets = std::move(sets);
    DosFileBatch batch{};
    batch.count = work.order.size();
    batch.files = static_cast<int>(most_in_lockstep());
    batch.context = &work;
    batch.files_of = [](void* context, size_t item) {
        return static_cast<int>(static_cast<LockstepSets*>(context)->of_item(item).size());
    };
    batch.path_of = [](void* context, size_t item, int file, char* path, DosFileId* file_id) {
        if (file == 0) progress_update_credited();
        const auto& work = *static_cast<const LockstepSets*>(context);
        const FileEntry* entry = file_at(work.of_item(item)[static_cast<size_t>(file)]->offset);
        file_path(path, entry);
        *file_id = entry->file_id;
        return abort_requested == 0;
    };
    batch.use = [](void* context, size_t item, const int* handles) {
        read_set(*static_cast<LockstepSets*>(context), item, handles);
    };
    batch.waiting = [](void* context) {
        progress_update_credited();
        if (abort_requested) static_cast<LockstepSets*>(context)->stop = true;
    };
    batch.front_to_back = true;
    dos_read_files(batch);
}

// Groups the run's entries by key, for possible_twins.
void note_twins(const std::vector<Known*>& members) {
    const auto unread_first = static_cast<int32_t>(unread_offsets.size());
    std::vector<std::pair<Key, Known*>> keyed;
    keyed.reserve(members.size());
    for (Known* k : members) {
        if (k->second_name) continue;
        if (!k->prefix_read || (k->needs_full && !k->full_read)) unread_offsets.push_back(k->offset);
        else keyed.emplace_back(Key{k->key}, k);  // a copy: the record is packed
    }
    const auto unread = static_cast<int32_t>(unread_offsets.size()) - unread_first;
    const int64_t size = file_at(members.front()->offset)->size;  // a copy: the record is packed
    if (unread > 0) unread_runs[size] = {unread_first, unread};
    // Classes read in lockstep and digests are keys of two kinds.
    auto kind_and_key = [](const std::pair<Key, Known*>& x) { return std::pair(bool{x.second->exact}, x.first); };
    std::sort(keyed.begin(), keyed.end(), [&](const auto& x, const auto& y) {
        return kind_and_key(x) != kind_and_key(y) ? kind_and_key(x) < kind_and_key(y)
                                                  : x.second->offset < y.second->offset;
    });
    for (size_t i = 0; i < keyed.size();) {
        size_t end = i;
        const auto first = static_cast<int32_t>(twin_offsets.size());
        for (; end < keyed.size() && kind_and_key(keyed[end]) == kind_and_key(keyed[i]); ++end)
            twin_offsets.push_back(keyed[end].second->offset);
        for (size_t j = i; j < end; ++j) {
            keyed[j].second->twins_first = first;
            keyed[j].second->twins_count = static_cast<int32_t>(end - i);
        }
        i = end;
    }
    for (Known* k : members) k->run_has_unread = unread > 0;
}

// The runs of equal size worth signatures, as [first, end).  A pair is
// better compared at once: that reads each file at most once.
std::vector<std::pair<int32_t, int32_t>> size_runs() {
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (int32_t run = 0; run < file_count;) {
        int32_t end = run + 1;
        while (end < file_count && file_at(FileIndex[end])->size == file_at(FileIndex[run])->size) ++end;
        if (end - run > 2) runs.emplace_back(run, end);
        run = end;
    }
    return runs;
}

// One record per entry of those runs, ascending by offset.
void note_run_members(const std::vector<std::pair<int32_t, int32_t>>& runs) {
    std::vector<int32_t> offsets;
    for (auto [first, end] : runs) offsets.insert(offsets.end(), FileIndex + first, FileIndex + end);
    std::sort(offsets.begin(), offsets.end());
    known.resize(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) known[i].offset = offsets[i];
    index_known();
}

// A run of a few is read in lockstep from the start: its first step tells
// what the first bytes would, and each file is opened once, not twice.
bool read_side_by_side(std::pair<int32_t, int32_t> run) {
    return static_cast<size_t>(run.second - run.first) <= most_in_lockstep();
}

// The runs read side by side, each one set of its files' first names
// (none when they are of one file); returns the work of their first bytes,
// which no reading of first bytes will credit.
int64_t note_side_by_side(const std::vector<std::pair<int32_t, int32_t>>& runs, EntrySets& lockstep) {
    int64_t first_bytes_work = 0;
    for (auto run : runs) {
        if (!read_side_by_side(run)) continue;
        std::vector<Known*> members = run_members(run.first, run.second);
        for (Known* k : members) k->side_by_side = true;
        const int64_t size = file_at(members.front()->offset)->size;
        first_bytes_work += static_cast<int64_t>(members.size()) * reading_work(std::min<int64_t>(size, prefix_bytes));
        std::erase_if(members, [](const Known* k) { return k->second_name; });
        if (members.size() > 1) lockstep.add(members);
    }
    return first_bytes_work;
}

// The entries whose first bytes are read for a digest: those of the runs
// too large to read side by side, but for names put aside, whose work is
// credited at once.
std::vector<Known*> first_bytes_to_read() {
    std::vector<Known*> entries;
    int64_t aside = 0;
    for (Known& k : known) {
        if (k.side_by_side) continue;
        const int64_t size = file_at(k.offset)->size;  // a copy: the record is packed
        if (!k.second_name) entries.push_back(&k);
        else aside += reading_work(std::min<int64_t>(size, prefix_bytes));
    }
    progress_credit(aside);
    return entries;
}

}  // namespace

void digest_size_runs(int64_t digest_work) {
    forget_digests();
    drive_devices = devices_of_drives();
    const auto runs = size_runs();
    note_run_members(runs);
    for (auto run : runs) put_second_names_aside(run_members(run.first, run.second));
    EntrySets lockstep;
    progress_credit(note_side_by_side(runs, lockstep));
    read_first_bytes(first_bytes_to_read());
    std::vector<Known*> need_full, left_to_others;
    for (auto run : runs) {
        if (read_side_by_side(run)) continue;
        const std::vector<Known*> back = names_left_to_others(run_members(run.first, run.second));
        left_to_others.insert(left_to_others.end(), back.begin(), back.end());
    }
    if (!left_to_others.empty()) read_first_bytes(std::move(left_to_others));
    for (auto run : runs) {
        if (read_side_by_side(run)) continue;
        const std::vector<Known*> members = run_members(run.first, run.second);
        mark_second_names(members);
        collect_shared_prefixes(members, lockstep, need_full);
    }
    int64_t needed = 0;
    for (const Known* k : need_full) needed += reading_work(file_at(k->offset)->size);
    for (size_t i = 0; i < lockstep.size(); ++i) {
        const std::span<Known* const> set = lockstep[i];
        if (set_size(set) > prefix_bytes) needed += static_cast<int64_t>(set.size()) * reading_work(set_size(set));
    }
    progress_credit(digest_work - needed);  // what turned out to need no reading in full
    read_in_lockstep(std::move(lockstep));
    read_whole_files(need_full);
    for (auto run : runs) {
        const std::vector<Known*> members = run_members(run.first, run.second);
        if (read_side_by_side(run)) {
            // Known once its files were opened; names brought back are
            // compared by the grouping.
            if (files_of_run(members) > 1) names_left_to_others(members);
            mark_second_names(members);
        }
        note_twins(members);
    }
}

void forget_digests() {
    known = std::vector<Known>();  // `= {}` would keep the capacity
    known_from = std::vector<uint32_t>();
    twin_offsets = std::vector<int32_t>();
    unread_offsets = std::vector<int32_t>();
    unread_runs = {};
}

bool is_second_name(int32_t entry_offset) {
    const Known* k = find_known(entry_offset);
    return k != nullptr && k->second_name;
}

bool may_be_identical(int32_t entry_a, int32_t entry_b) {
    const Known* a = find_known(entry_a);
    const Known* b = find_known(entry_b);
    if (a == nullptr || b == nullptr) return true;  // not read: let the comparison tell
    if (!a->prefix_read || !b->prefix_read) return true;
    // Keys of the first bytes, or of the whole (or its class) once read.
    // One read whole and one not: the other's first bytes are its own (it
    // shares them with no other), unless its own reading failed.
    if (a->full_read != b->full_read) return (a->full_read ? b : a)->needs_full;
    return a->key == b->key;
}

int known_identical(int32_t entry_a, int32_t entry_b) {
    const Known* a = find_known(entry_a);
    const Known* b = find_known(entry_b);
    if (a == nullptr || b == nullptr || !a->exact || !b->exact) return -1;
    return a->key == b->key ? 1 : 0;
}

void note_position(int32_t entry_offset, int32_t position) {
    if (Known* k = find_known(entry_offset)) k->position = position;
}

int32_t position_of(int32_t entry_offset) {
    const Known* k = find_known(entry_offset);
    return k != nullptr ? k->position : -1;
}

bool may_have_twin(int32_t entry_offset) {
    std::span<const int32_t> twins;
    std::span<const int32_t> unread;
    return !possible_twins(entry_offset, twins) || twins.size() > 1 || unread_of_run(entry_offset, unread);
}

bool possible_twins(int32_t entry_offset, std::span<const int32_t>& twins) {
    const Known* k = find_known(entry_offset);
    if (k == nullptr || !k->prefix_read || k->twins_count == 0) return false;
    twins = std::span<const int32_t>(twin_offsets)
                .subspan(static_cast<size_t>(k->twins_first), static_cast<size_t>(k->twins_count));
    return true;
}

bool unread_of_run(int32_t entry_offset, std::span<const int32_t>& unread) {
    const Known* k = find_known(entry_offset);
    if (k == nullptr || !k->run_has_unread) return false;
    const int64_t size = file_at(entry_offset)->size;  // a copy: the record is packed
    const auto [first, count] = unread_runs.at(size);
    unread = std::span<const int32_t>(unread_offsets).subspan(static_cast<size_t>(first), static_cast<size_t>(count));
    return true;
}
