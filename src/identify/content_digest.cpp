#include "identify/content_digest.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#include "app/driver.h"
#include "identify/progress.h"
#include "platform/dos.h"
#include "scan/file_table.h"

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
// FileEntry offset: entries move in FileIndex.
struct Known {
    int32_t offset = 0;
    bool opened : 1 = false;
    bool second_name : 1 = false;
    bool prefix_read : 1 = false;
    bool needs_full : 1 = false;  // two or more others of the run have the same first bytes
    bool full_read : 1 = false;
    bool run_has_unread : 1 = false;  // some entry of the run could not be read
    Key prefix{};
    // The file's identity is needed only until its run's second names are
    // told; what is found out after takes its place.
    struct Later {
        Key full;
        int32_t twins_first;  // its entries in twin_offsets
        int32_t twins_count;
    };
    union {
        FileIdentity identity;
        Later later;
    } tail{.identity = {}};
    // What tells it from the others of its run: the whole contents where
    // they were read, else the first bytes, which then no other shares.
    Key key() const { return full_read ? tail.later.full : prefix; }
};

static_assert(sizeof(Known) == 32, "one for each file of a size run");

std::vector<Known> known;           // ascending offsets
std::vector<int32_t> twin_offsets;  // by run and key, then offset

Known* find_known(int32_t offset) {
    auto found = std::lower_bound(known.begin(), known.end(), offset,
                                  [](const Known& k, int32_t value) { return k.offset < value; });
    return found != known.end() && found->offset == offset ? &*found : nullptr;
}

// The digest of up to `limit` bytes from the start (all of them when
// limit is 0); false when a read failed.  Each read is credited to the
// progress bar as it ends, and added to `credited`.
bool digest_of(int handle, uint64_t limit, Key& out, uint8_t* buffer, int64_t& credited) {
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
    }
    out = digest.finish();
    return true;
}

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
    batch.path_of = [](void* context, size_t item, int, char* path, uint64_t* file_id) {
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

void read_first_bytes() {
    std::vector<Known*> all;
    all.reserve(known.size());
    for (Known& k : known) all.push_back(&k);
    ReadBatch work{by_directory(std::move(all)),
                   [](Known* k, int handle) {
                       uint8_t buffer[prefix_bytes];
                       int64_t credited = 0;
                       k->opened = dos_file_identity(handle, &k->tail.identity) == 0;
                       k->prefix_read = k->opened && digest_of(handle, prefix_bytes, k->prefix, buffer, credited);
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

// Of the entries of a run that are one physical file, only the first in
// index order takes part.
void mark_second_names(const std::vector<Known*>& members) {
    std::vector<uint32_t> opened;  // positions in members
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i]->opened) opened.push_back(static_cast<uint32_t>(i));
    }
    auto same_file = [&](uint32_t a, uint32_t b) {
        const FileIdentity& x = members[a]->tail.identity;
        const FileIdentity& y = members[b]->tail.identity;
        return x.device == y.device && x.inode == y.inode;
    };
    std::sort(opened.begin(), opened.end(), [&](uint32_t a, uint32_t b) {
        const FileIdentity& x = members[a]->tail.identity;
        const FileIdentity& y = members[b]->tail.identity;
        return std::tie(x.device, x.inode, a) < std::tie(y.device, y.inode, b);
    });
    for (size_t i = 1; i < opened.size(); ++i) {
        if (same_file(opened[i], opened[i - 1])) members[opened[i]]->second_name = true;
    }
}

bool takes_part(const Known* k) { return k->prefix_read && !k->second_name; }

// The entries of a run whose first bytes two or more others share.  Two
// alone that share them are compared at once instead: digests of both
// would read each file once more than the comparison does.
void collect_shared_prefixes(const std::vector<Known*>& members, std::vector<Known*>& need_full) {
    std::vector<Key> prefixes;
    for (const Known* k : members) {
        if (takes_part(k)) prefixes.push_back(k->prefix);
    }
    std::sort(prefixes.begin(), prefixes.end());
    for (Known* k : members) {
        if (!takes_part(k)) continue;
        auto [low, high] = std::equal_range(prefixes.begin(), prefixes.end(), k->prefix);
        if (high - low < 3) continue;
        k->needs_full = true;
        if (file_at(k->offset)->size <= prefix_bytes) {  // the first bytes were all of it
            k->tail.later.full = k->prefix;
            k->full_read = true;
        } else {
            need_full.push_back(k);
        }
    }
}

void read_whole_files(const std::vector<Known*>& entries) {
    ReadBatch work{by_directory(entries),
                   [](Known* k, int handle) {
                       std::array<uint8_t, read_chunk> buffer;
                       int64_t credited = 0;
                       k->full_read = digest_of(handle, 0, k->tail.later.full, buffer.data(), credited);
                       return credited;
                   },
                   [](const Known* k) { return reading_work(file_at(k->offset)->size); }};
    read_batch(work);
}

// Groups the run's entries by key, for possible_twins.
void note_twins(const std::vector<Known*>& members) {
    bool unread = false;
    std::vector<std::pair<Key, Known*>> keyed;
    keyed.reserve(members.size());
    for (Known* k : members) {
        if (k->second_name) continue;
        if (!k->prefix_read || (k->needs_full && !k->full_read)) unread = true;
        else keyed.emplace_back(k->key(), k);
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
        return x.first != y.first ? x.first < y.first : x.second->offset < y.second->offset;
    });
    for (size_t i = 0; i < keyed.size();) {
        size_t end = i;
        const auto first = static_cast<int32_t>(twin_offsets.size());
        for (; end < keyed.size() && keyed[end].first == keyed[i].first; ++end)
            twin_offsets.push_back(keyed[end].second->offset);
        for (size_t j = i; j < end; ++j) {
            keyed[j].second->tail.later.twins_first = first;
            keyed[j].second->tail.later.twins_count = static_cast<int32_t>(end - i);
        }
        i = end;
    }
    for (Known* k : members) k->run_has_unread = unread;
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
}

}  // namespace

void digest_size_runs(int64_t digest_work) {
    forget_digests();
    const auto runs = size_runs();
    note_run_members(runs);
    read_first_bytes();
    std::vector<Known*> need_full;
    for (auto [first, end] : runs) {
        const std::vector<Known*> members = run_members(first, end);
        mark_second_names(members);
        for (Known* k : members) k->tail.later = Known::Later{};
        collect_shared_prefixes(members, need_full);
    }
    int64_t needed = 0;
    for (const Known* k : need_full) needed += reading_work(file_at(k->offset)->size);
    progress_credit(digest_work - needed);  // what turned out to need no digest
    read_whole_files(need_full);
    for (auto [first, end] : runs) note_twins(run_members(first, end));
}

void forget_digests() {
    known = std::vector<Known>();  // `= {}` would keep the capacity
    twin_offsets = std::vector<int32_t>();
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
    if (a->prefix != b->prefix) return false;
    if (!a->full_read || !b->full_read) return true;
    return a->tail.later.full == b->tail.later.full;
}

bool may_have_twin(int32_t entry_offset) {
    std::span<const int32_t> twins;
    return !possible_twins(entry_offset, twins) || twins.size() > 1;
}

bool possible_twins(int32_t entry_offset, std::span<const int32_t>& twins) {
    const Known* k = find_known(entry_offset);
    if (k == nullptr || !k->prefix_read || k->run_has_unread || k->tail.later.twins_count == 0) return false;
    twins = std::span<const int32_t>(twin_offsets).subspan(static_cast<size_t>(k->tail.later.twins_first),
                                                           static_cast<size_t>(k->tail.later.twins_count));
    return true;
}
