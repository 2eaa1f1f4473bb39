/*
 * Turns canonical DOS directory paths into small indexes, and those back into listing keys and
 * host paths, reading no directory: names come from listings already cached. A look-up probes a
 * hash table; on a miss the path loses its last name, the same look-up finds the parent, and the
 * new way is added after it. Each way below a root points into its parent's listing, so keys and
 * paths are derived by climbing. A failure is not remembered, so the same text can succeed once
 * its listing is cached.
 */
#include "platform/hostfs/batch_ways.h"

#include <sys/stat.h>

#include <cstring>
#include <functional>

#include "platform/hostfs/dos_resolve.h"

namespace plat {

namespace {

uint32_t way_hash(std::string_view prefix) {
    const size_t hash = std::hash<std::string_view>()(prefix);
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

}  // namespace

ListingKey BatchWays::key(int32_t at) const {
    const Directory& directory = way(at);
    ListingKey key = roots_[directory.drive].key;
    // Listings show only entries on their volume, so a directory below the root differs from it in
    // the inode alone.
    if (directory.entry != nullptr) key.inode = directory.entry->inode;
    return key;
}

int32_t BatchWays::parent(int32_t at) const {
    const Directory& directory = way(at);
    // A root's parent field holds its drive number, not an index, so it must not be followed.
    return directory.entry == nullptr ? -1 : static_cast<int32_t>(directory.parent);
}

std::string_view BatchWays::host_name(int32_t at) const {
    const Directory& directory = way(at);
    if (directory.entry == nullptr) return {};
    return way(directory.parent).listing->host_name(*directory.entry);
}

// Written back to front, the way walked once, then moved to the start.
bool BatchWays::host_path(int32_t at, std::string_view name, char* out, size_t room) const {
    if (name.size() >= room) return false;
    // The last byte is left for the NUL. With room 16, "F.TXT" starts at 10, "B/" at 8 and "A/" at
    // 6; the 9 bytes of "A/B/F.TXT" then move to 0.
    size_t start = room - 1 - name.size();
    std::memcpy(out + start, name.data(), name.size());
    for (int32_t level = at; parent(level) >= 0; level = parent(level)) {
        const std::string_view step = host_name(level);
        if (step.size() + 1 > start) return false;
        out[--start] = '/';
        start -= step.size();
        std::memcpy(out + start, step.data(), step.size());
    }
    const size_t length = room - 1 - start;
    std::memmove(out, out + start, length);
    out[length] = '\0';
    return true;
}

int32_t BatchWays::find(std::string_view prefix) {
    const uint32_t hash = way_hash(prefix);
    if (!slots_.empty()) {
        const size_t mask = slots_.size() - 1;
        for (size_t slot = hash & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
            const auto at = static_cast<uint32_t>(slots_[slot]) - 1;
            // Different paths can share a hash, so the names decide; comparing hashes first spares
            // most climbs.
            if (slots_[slot] >> 32 == hash && is_path_of(at, prefix)) return static_cast<int32_t>(at);
        }
    }
    if (count_ >= kMostWays || prefix.size() < 3 || prefix[1] != ':' || prefix.back() != '\\') return -1;
    const int32_t at = prefix.size() == 3 ? add_root(prefix) : add_below(prefix);
    if (at >= 0) remember(hash, static_cast<uint32_t>(at));
    return at;
}

int32_t BatchWays::add_root(std::string_view prefix) {
    if (prefix[0] < 'A' || prefix[0] > 'Z' || prefix[2] != '\\') return -1;
    const auto drive = static_cast<uint32_t>(prefix[0] - 'A');
    Root& root = roots_[drive];
    if (root.drive == nullptr) {
        const Drive* mapped = mapped_drive(static_cast<int>(drive));
        struct stat st {};
        if (mapped == nullptr || !beneath_paths(mapped->root.get()) || fstat(mapped->root.get(), &st) != 0) return -1;
        // The drive's own descriptor, not a copy: no drive is mapped again
        // during a batch, and a batch short of descriptors has none to spare.
        root = {mapped, listing_key(st, mapped->volume), DirHandle(DirHandle(), &mapped->root), mapped->volume};
    }
    // Where this fails the root stays filled in, and a later try needs only the listing.
    ListingPtr listing = cached_listing(root.key);
    if (!listing) return -1;
    return add({std::move(listing), nullptr, drive, drive});
}

int32_t BatchWays::add_below(std::string_view prefix) {
    // In `C:\A\B\` the search starts at the B and stops before it: the parent is `C:\A\`, the name
    // "B". Without an earlier backslash, npos + 1 wraps to 0 and find refuses the empty parent.
    const size_t name_at = prefix.rfind('\\', prefix.size() - 2) + 1;
    const int32_t parent = find(prefix.substr(0, name_at));
    if (parent < 0) return -1;
    const Directory& above = way(parent);
    // The listing's DOS names are canonical: text that is one of them needs no conversion.
    const HostEntry* entry = above.listing->find(prefix.substr(name_at, prefix.size() - 1 - name_at));
    if (entry == nullptr || !entry->is_directory()) return -1;
    ListingKey key = roots_[above.drive].key;
    key.inode = entry->inode;
    ListingPtr listing = cached_listing(key);
    if (!listing) return -1;
    return add({std::move(listing), entry, static_cast<uint32_t>(parent), above.drive});
}

int32_t BatchWays::add(Directory directory) {
    std::unique_ptr<Directory[]>& block = blocks_[count_ / kBlock];
    if (!block) block = std::make_unique<Directory[]>(kBlock);
    block[count_ % kBlock] = std::move(directory);
    return static_cast<int32_t>(count_++);
}

// Whether the directory's DOS names on the way from its root spell the text.
bool BatchWays::is_path_of(uint32_t at, std::string_view prefix) const {
    // Names are stripped from the end. For a way `C:\A\`, the text `C:\XA\` also ends with "A",
    // but leaves `C:\X`, which fails the root's test.
    for (; way(at).entry != nullptr; at = way(at).parent) {
        const std::string_view name = way(at).entry->dos_name;
        if (prefix.size() < name.size() + 2 || prefix[prefix.size() - 1] != '\\') return false;
        prefix.remove_suffix(1);
        if (!prefix.ends_with(name)) return false;
        prefix.remove_suffix(name.size());
    }
    return prefix.size() == 3 && prefix[0] == static_cast<char>('A' + way(at).drive) && prefix[1] == ':' &&
           prefix[2] == '\\';
}

// Kept at most three quarters full.
void BatchWays::remember(uint32_t hash, uint32_t at) {
    // The new way is already counted: the 48th grows 64 slots to 128. Sizes stay powers of two for
    // the mask, and the calls refilling the table never grow it again.
    if ((size_t{count_} + 1) * 4 > slots_.size() * 3) {
        std::vector<uint64_t> old(std::max<size_t>(64, slots_.size() * 2), 0);
        old.swap(slots_);
        for (uint64_t slot : old) {
            if (slot != 0) remember(static_cast<uint32_t>(slot >> 32), static_cast<uint32_t>(slot) - 1);
        }
    }
    const size_t mask = slots_.size() - 1;
    size_t slot = hash & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    // Adding 1 keeps way 0 with a hash of 0 from looking like a free slot.
    slots_[slot] = (uint64_t{hash} << 32) | (at + 1);
}

}  // namespace plat
