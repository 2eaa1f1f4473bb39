#include "identify/content_digest.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <set>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "scan/file_table.h"

namespace {

constexpr unsigned prefix_bytes = 4096;
constexpr unsigned read_chunk = 65536;

// Two independent 64-bit hashes: a collision costs only a byte comparison.
struct Digest {
    uint64_t a = 0xcbf29ce484222325ULL;
    uint64_t b = 0x9e3779b97f4a7c15ULL;
    void add(const uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            a = (a ^ bytes[i]) * 0x100000001b3ULL;
            b = (b + bytes[i] + 1) * 0xff51afd7ed558ccdULL;
            b ^= b >> 29;
        }
    }
    bool operator==(const Digest&) const = default;
};

struct Known {
    int32_t run = 0;  // the first position of its size run
    bool opened = false;
    bool prefix_read = false;
    bool needs_full = false;  // another entry of the run has the same first bytes
    bool full_read = false;
    FileIdentity identity{};
    Digest prefix;
    Digest full;
    // What tells it from the others of its run: the whole contents where
    // they were read, else the first bytes, which then no other shares.
    const Digest& key() const { return full_read ? full : prefix; }
};

std::unordered_map<int32_t, Known> known;  // by FileEntry offset: entries move in FileIndex
std::unordered_set<int32_t> second_names;
// Per run: entries that could not be read (they might equal anything), and
// how many entries share each key.
std::unordered_map<int32_t, int32_t> unread_in_run;
std::map<std::tuple<int32_t, uint64_t, uint64_t>, std::vector<int32_t>> key_members;

FILE* open_entry(int32_t offset) {
    char path[81];
    const FileEntry* entry = file_at(offset);
    dir_path(path, entry->dir);
    std::strcat(path, entry->name);
    return dos_fopen(path, "rb");
}

// The digest of up to `limit` bytes from the start (all of them when
// limit is 0); false when a read failed.
bool digest_of(int handle, uint64_t limit, Digest& out, uint8_t* buffer) {
    uint64_t done = 0;
    for (;;) {
        unsigned want = read_chunk;
        if (limit != 0) {
            if (done >= limit) return true;
            want = static_cast<unsigned>(std::min<uint64_t>(want, limit - done));
        }
        int got = dos_read(handle, buffer, want);
        if (got < 0) return false;
        if (got == 0) return true;
        out.add(buffer, static_cast<size_t>(got));
        done += static_cast<uint64_t>(got);
    }
}

// Files are read directory by directory, whatever their order in the
// index: each directory's names are then looked up while still cached.
void by_directory(std::vector<int32_t>& offsets) {
    std::sort(offsets.begin(), offsets.end(), [](int32_t a, int32_t b) {
        int32_t dir_a = file_at(a)->dir;  // copied: the record's fields are packed
        int32_t dir_b = file_at(b)->dir;
        return dir_a != dir_b ? dir_a < dir_b : a < b;
    });
}

void read_first_bytes(std::vector<int32_t> offsets, uint8_t* buffer) {
    by_directory(offsets);
    for (int32_t offset : offsets) {
        Known& k = known[offset];
        FILE* file = open_entry(offset);
        if (file == nullptr) continue;
        k.opened = dos_file_identity(fileno(file), &k.identity) == 0;
        k.prefix_read = k.opened && digest_of(fileno(file), prefix_bytes, k.prefix, buffer);
        std::fclose(file);
    }
}

// Of the entries of a run that are one physical file, only the first in
// index order takes part.
void mark_second_names(int32_t first, int32_t end) {
    std::set<std::pair<uint64_t, uint64_t>> identities;
    for (int32_t p = first; p < end; ++p) {
        const Known& k = known[FileIndex[p]];
        if (k.opened && !identities.insert({k.identity.device, k.identity.inode}).second) {
            second_names.insert(FileIndex[p]);
        }
    }
}

// The entries of a run whose first bytes another entry of it shares.
void collect_shared_prefixes(int32_t first, int32_t end, std::vector<int32_t>& need_full) {
    std::map<std::pair<uint64_t, uint64_t>, int> sharing;
    for (int32_t p = first; p < end; ++p) {
        const Known& k = known[FileIndex[p]];
        if (k.prefix_read && second_names.count(FileIndex[p]) == 0) ++sharing[{k.prefix.a, k.prefix.b}];
    }
    for (int32_t p = first; p < end; ++p) {
        Known& k = known[FileIndex[p]];
        if (!k.prefix_read || second_names.count(FileIndex[p]) != 0) continue;
        if (sharing[{k.prefix.a, k.prefix.b}] < 2) continue;
        k.needs_full = true;
        if (file_at(FileIndex[p])->size <= prefix_bytes) {  // the first bytes were all of it
            k.full = k.prefix;
            k.full_read = true;
        } else {
            need_full.push_back(FileIndex[p]);
        }
    }
}

void read_whole_files(std::vector<int32_t> offsets, uint8_t* buffer) {
    by_directory(offsets);
    for (int32_t offset : offsets) {
        Known& k = known[offset];
        if (FILE* file = open_entry(offset)) {
            k.full_read = digest_of(fileno(file), 0, k.full, buffer);
            std::fclose(file);
        }
    }
}

void count_keys(int32_t first, int32_t end) {
    for (int32_t p = first; p < end; ++p) {
        if (second_names.count(FileIndex[p]) != 0) continue;
        const Known& k = known[FileIndex[p]];
        if (!k.prefix_read || (k.needs_full && !k.full_read)) {
            ++unread_in_run[first];
        } else {
            key_members[{first, k.key().a, k.key().b}].push_back(FileIndex[p]);
        }
    }
}

// The runs of equal size with more than one entry, as [first, end).
std::vector<std::pair<int32_t, int32_t>> size_runs() {
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (int32_t run = 0; run < file_count;) {
        int32_t end = run + 1;
        while (end < file_count && file_at(FileIndex[end])->size == file_at(FileIndex[run])->size) ++end;
        if (end - run > 1) runs.emplace_back(run, end);
        run = end;
    }
    return runs;
}

}  // namespace

void digest_size_runs() {
    forget_digests();
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[read_chunk]);
    if (!buffer) return;  // every pair then counts as possibly equal
    const auto runs = size_runs();
    std::vector<int32_t> offsets;
    for (auto [first, end] : runs) {
        for (int32_t p = first; p < end; ++p) {
            offsets.push_back(FileIndex[p]);
            known[FileIndex[p]].run = first;
        }
    }
    read_first_bytes(offsets, buffer.get());
    std::vector<int32_t> need_full;
    for (auto [first, end] : runs) {
        mark_second_names(first, end);
        collect_shared_prefixes(first, end, need_full);
    }
    read_whole_files(need_full, buffer.get());
    for (auto [first, end] : runs) count_keys(first, end);
}

void forget_digests() {
    known.clear();
    second_names.clear();
    unread_in_run.clear();
    key_members.clear();
}

bool is_second_name(int32_t entry_offset) { return second_names.count(entry_offset) != 0; }

bool may_be_identical(int32_t entry_a, int32_t entry_b) {
    auto a = known.find(entry_a);
    auto b = known.find(entry_b);
    if (a == known.end() || b == known.end()) return true;  // not read: let the comparison tell
    if (!a->second.prefix_read || !b->second.prefix_read) return true;
    if (!(a->second.prefix == b->second.prefix)) return false;
    if (!a->second.full_read || !b->second.full_read) return true;
    return a->second.full == b->second.full;
}

bool may_have_twin(int32_t entry_offset) {
    const std::vector<int32_t>* twins = possible_twins(entry_offset);
    return twins == nullptr || twins->size() > 1;
}

const std::vector<int32_t>* possible_twins(int32_t entry_offset) {
    auto found = known.find(entry_offset);
    if (found == known.end() || !found->second.prefix_read) return nullptr;
    const Known& k = found->second;
    if (unread_in_run.count(k.run) != 0) return nullptr;
    auto members = key_members.find({k.run, k.key().a, k.key().b});
    return members != key_members.end() ? &members->second : nullptr;
}
