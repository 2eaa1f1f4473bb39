#include "platform/hostfs/alias_table.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <random>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/hostfs/dos_names.h"

namespace plat {

namespace {

// Listings are made on the threads reading ahead too; directories are
// spread over several locks so that they seldom wait for each other.
constexpr size_t kShards = 16;

// A host name is kept as a hash of its bytes: a million names would cost
// their own length again.  The hash is seeded per process, so names made
// to collide cannot be prepared; were two to collide, each action still
// checks that it reaches the file that was scanned.
#pragma pack(push, 1)
struct Given {
    uint64_t host_hash = 0;
    DosName dos_name;
};
#pragma pack(pop)
static_assert(sizeof(Given) == 21, "a million names take 21 MB");

struct DirectoryIdHash {
    size_t operator()(const DirectoryId& dir) const {
        return std::hash<uint64_t>()(dir.inode) ^ (std::hash<uint64_t>()(dir.device) << 1);
    }
};

struct Shard {
    std::mutex mutex;
    // Each directory's names, ascending by host_hash.
    std::unordered_map<DirectoryId, std::vector<Given>, DirectoryIdHash> directories;
};

// Never destroyed: a thread reading ahead may still list while the
// process exits.
std::array<Shard, kShards>& shards() {
    static auto* instance = new std::array<Shard, kShards>;
    return *instance;
}

uint64_t process_seed() {
    static const uint64_t seed = (uint64_t{std::random_device{}()} << 32) | std::random_device{}();
    return seed;
}

// FNV-1a from a seeded start, then mixed so that every bit counts.
uint64_t hash_of(std::string_view name) {
    uint64_t hash = 0xcbf29ce484222325ULL ^ process_seed();
    for (unsigned char c : name) hash = (hash ^ c) * 0x100000001b3ULL;
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdULL;
    hash ^= hash >> 33;
    return hash;
}

const Given* find_given(const std::vector<Given>& names, uint64_t host_hash) {
    auto found = std::lower_bound(names.begin(), names.end(), host_hash,
                                  [](const Given& given, uint64_t hash) { return given.host_hash < hash; });
    return found != names.end() && found->host_hash == host_hash ? &*found : nullptr;
}

bool by_hash(const Given& a, const Given& b) { return a.host_hash < b.host_hash; }

// Names for the host names seen for the first time, kept from now on.
std::vector<std::string> give_new_names(std::vector<Given>& known, const std::vector<std::string>& host_names,
                                        const std::vector<uint64_t>& hashes, const std::vector<std::string>& given) {
    std::unordered_set<std::string> held;
    held.reserve(known.size());
    for (const Given& name : known) held.emplace(std::string_view(name.dos_name));
    std::vector<std::string> names = short_names(host_names, given, held);
    const size_t old_size = known.size();
    std::vector<size_t> fresh;
    for (size_t i = 0; i < names.size(); ++i) {
        if (given[i].empty() && !names[i].empty()) fresh.push_back(i);
    }
    known.reserve(old_size + fresh.size());  // exactly: most directories are listed once
    for (size_t i : fresh) known.push_back({hashes[i], DosName(names[i])});
    std::sort(known.begin() + static_cast<std::ptrdiff_t>(old_size), known.end(), by_hash);
    std::inplace_merge(known.begin(), known.begin() + static_cast<std::ptrdiff_t>(old_size), known.end(), by_hash);
    return names;
}

}  // namespace

std::vector<std::string> stable_short_names(const DirectoryId& dir, const std::vector<std::string>& host_names) {
    std::vector<uint64_t> hashes(host_names.size());
    for (size_t i = 0; i < host_names.size(); ++i) hashes[i] = hash_of(host_names[i]);

    Shard& shard = shards()[DirectoryIdHash()(dir) % kShards];
    std::lock_guard lock(shard.mutex);
    std::vector<Given>& known = shard.directories[dir];
    std::vector<std::string> given(host_names.size());
    bool any_new = false;
    for (size_t i = 0; i < host_names.size(); ++i) {
        if (const Given* name = find_given(known, hashes[i])) given[i] = std::string_view(name->dos_name);
        else any_new = true;
    }
    if (!any_new) return given;
    return give_new_names(known, host_names, hashes, given);
}

void forget_given_names() {
    for (Shard& shard : shards()) {
        std::lock_guard lock(shard.mutex);
        shard.directories.clear();
    }
}

}  // namespace plat
