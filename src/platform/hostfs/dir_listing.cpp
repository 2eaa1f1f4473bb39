#include "platform/hostfs/dir_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <deque>
#include <string>
#include <unordered_map>

#include "platform/hostfs/alias_table.h"
#include "platform/hostfs/dos_codes.h"
#include "platform/hostfs/dos_names.h"
#include "platform/hostfs/drives.h"
#include "platform/hostfs/exclusions.h"
#include "platform/hostfs/file_version.h"
#include "platform/hostfs/listing_prefetch.h"
#include "platform/hostfs/unique_fd.h"
#include "platform/runtime/clock.h"

namespace plat {

namespace {

// A scan opens its files in size order, all over the tree: a cache that
// cannot hold the tree's listings reads directories again and again.  So
// the listings a search read (the walk's) stay, however many, until their
// directory changes or the cache is cleared; the others, read to find a
// path, are bounded.  A million entries take about 50 MB, their names
// included.
constexpr size_t kMaxCachedDirectories = 65536;
constexpr size_t kMaxCachedEntries = 1'000'000;
constexpr int64_t kRacyWindowNs = 2'000'000'000;
constexpr unsigned kEntryFields =
    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_INO | STATX_MNT_ID | kVersionFields;

std::atomic<uint64_t> reads{0};  // worker threads read too

using CacheKey = ListingKey;
using CacheKeyHash = ListingKeyHash;

// Least recently used listings, bounded in directories and in entries,
// but for those a search read, which the identification that follows a
// walk opens its files through.
// A look-up only stamps its listing (the walk and the batch reads look up
// a directory's listing again and again); the order of use is put right
// when the oldest is to go: one used since it was queued is queued again.
class ListingCache {
public:
    ListingPtr get(const CacheKey& key) {
        auto found = map_.find(key);
        if (found == map_.end()) return nullptr;
        found->second.used = ++clock_;
        return found->second.listing;
    }

    // A directory a search listed stays kept when read again for another use.
    void put(const CacheKey& key, ListingPtr listing, bool searched) {
        auto found = map_.find(key);
        const bool kept = searched || (found != map_.end() && found->second.kept);
        erase(key);
        ++clock_;
        if (!kept) {
            entries_ += listing->entries.size();
            ++bounded_;
            order_.push_back({key, clock_});
        }
        map_.emplace(key, Slot{std::move(listing), clock_, kept ? 0 : clock_, kept});
        while (bounded_ > kMaxCachedDirectories || (entries_ > kMaxCachedEntries && bounded_ > 1)) erase_oldest();
        if (order_.size() > 2 * bounded_ + 64) requeue_all();  // what was erased, left behind
    }

    void erase(const CacheKey& key) {
        auto found = map_.find(key);
        if (found == map_.end()) return;
        if (!found->second.kept) {
            entries_ -= found->second.listing->entries.size();
            --bounded_;
        }
        map_.erase(found);  // its place in the queue is dropped when met
    }

    void clear() {
        map_.clear();
        order_.clear();
        entries_ = 0;
        bounded_ = 0;
    }

private:
    struct Slot {
        ListingPtr listing;
        uint64_t used = 0;    // stamp of the last put or look-up
        uint64_t queued = 0;  // stamp of its place in the queue; 0 when kept
        bool kept = false;    // read for a search: not bounded
    };
    struct Queued {
        CacheKey key;
        uint64_t stamp = 0;
    };

    void erase_oldest() {
        while (!order_.empty()) {
            const Queued oldest = order_.front();
            order_.pop_front();
            auto found = map_.find(oldest.key);
            if (found == map_.end() || found->second.queued != oldest.stamp) continue;  // erased, or queued again
            if (found->second.used != oldest.stamp) {                                   // used since
                found->second.queued = found->second.used;
                order_.push_back({oldest.key, found->second.used});
                continue;
            }
            erase(oldest.key);
            return;
        }
    }

    void requeue_all() {
        order_.clear();
        for (auto& [key, slot] : map_) {
            if (!slot.kept) order_.push_back({key, slot.queued = slot.used});
        }
        std::sort(order_.begin(), order_.end(), [](const Queued& a, const Queued& b) { return a.stamp < b.stamp; });
    }

    std::deque<Queued> order_;  // oldest first, but for those used since they were queued
    std::unordered_map<CacheKey, Slot, CacheKeyHash> map_;
    size_t entries_ = 0;  // of the bounded ones
    size_t bounded_ = 0;
    uint64_t clock_ = 0;
};

// Never destroyed: freeing a million entries one by one would only hold
// up the exit.
ListingCache& cache() {
    static auto* instance = new ListingCache;
    return *instance;
}

bool skip_by_type(unsigned char d_type) {
    return d_type == DT_LNK || d_type == DT_FIFO || d_type == DT_SOCK || d_type == DT_CHR || d_type == DT_BLK;
}

EntryDetails details_from(const struct statx& st) {
    return {S_ISDIR(st.stx_mode) ? 0 : static_cast<int64_t>(st.stx_size), pack_mtime(st.stx_mtime.tv_sec),
            file_version(st)};
}

HostEntry entry_from(std::string_view name, const struct statx& st, std::string& names) {
    HostEntry entry;
    entry.attrib = dos_attributes(S_ISDIR(st.stx_mode), st.stx_mode, name);
    entry.inode = st.stx_ino;
    entry.name_at = static_cast<uint32_t>(names.size());
    entry.name_length = static_cast<uint16_t>(name.size());
    names.append(name);
    names.push_back('\0');
    return entry;
}

// What a thread reads a listing into: the same room for each, so that a
// listing is made once at its size, not grown entry by entry and shrunk
// again.  A room grown for a huge directory is let go after it.
struct ReadingRoom {
    std::vector<HostEntry> entries;
    std::vector<EntryDetails> details;
    std::string names;
    std::vector<std::string> host_names;
    std::vector<uint32_t> order;

    void clear() {
        entries.clear();
        details.clear();
        names.clear();
        host_names.clear();
        order.clear();
    }
    void let_go_if_large() {
        if (entries.capacity() > kKeptRoom) *this = ReadingRoom();
    }
    static constexpr size_t kKeptRoom = 1024;
};

ReadingRoom& reading_room() {
    thread_local ReadingRoom room;
    return room;
}

// The absolute host path the kernel keeps for a directory.
std::string path_of_descriptor(int fd) {
    char link[PATH_MAX];
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = readlink(proc.c_str(), link, sizeof link);
    return length > 0 ? std::string(link, static_cast<size_t>(length)) : std::string();
}

// Reads the visible entries; failure is set only for errors that matter
// (an entry that vanished while being read is simply not there).
void read_entries(int dir_fd, const Volume& volume, ReadingRoom& room, bool details, Failure& failure,
                  std::vector<uint64_t>* large) {
    UniqueFd fd(openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        failure = errno_failure(errno, Missing::path, Intent::read);
        return;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(fd.get()), closedir);
    if (!dir) {
        failure = errno_failure(errno, Missing::path, Intent::read);
        return;
    }
    fd.release();
    const bool excluding = has_exclusions();
    const std::string dir_path = exclusions_need_paths() ? path_of_descriptor(dir_fd) : std::string();

    for (;;) {
        errno = 0;
        const dirent* found = readdir(dir.get());
        if (found == nullptr) break;
        const std::string_view name = found->d_name;
        if (name == "." || name == ".." || skip_by_type(found->d_type)) continue;
        if (excluding && is_excluded(dir_path, found->d_name)) continue;
        struct statx st {};
        if (statx(dir_fd, found->d_name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kEntryFields, &st) != 0) {
            const Failure why = errno_failure(errno, Missing::file, Intent::read);
            if (why.critical) {
                failure = why;
                return;
            }
            continue;
        }
        // A listing of more names than its offsets reach is cut short.
        if (room.names.size() + name.size() >= UINT32_MAX) break;
        if (!is_visible(st, volume)) continue;
        room.entries.push_back(entry_from(name, st, room.names));
        if (details) room.details.push_back(details_from(st));
        if (large && S_ISDIR(st.stx_mode) && static_cast<int64_t>(st.stx_size) >= kLargeDirectoryBytes)
            large->push_back(st.stx_ino);
    }
    if (errno != 0) failure = errno_failure(errno, Missing::path, Intent::read);
}

// The entries that got a DOS name, into the listing in the order of those
// names, with their details where read.
void give_dos_names(Listing& listing, ReadingRoom& room, const struct stat& dir) {
    for (const HostEntry& entry : room.entries)
        room.host_names.emplace_back(std::string_view(room.names).substr(entry.name_at, entry.name_length));
    const DirectoryId id{static_cast<uint64_t>(dir.st_dev), static_cast<uint64_t>(dir.st_ino)};
    const std::vector<std::string> dos_names = stable_short_names(id, room.host_names);
    for (size_t i = 0; i < room.entries.size(); ++i) {
        room.entries[i].dos_name = dos_names[i];
        if (!dos_names[i].empty()) room.order.push_back(static_cast<uint32_t>(i));
    }
    std::sort(room.order.begin(), room.order.end(),
              [&](uint32_t a, uint32_t b) { return dos_names[a] < dos_names[b]; });
    listing.entries.reserve(room.order.size());
    listing.details.reserve(room.details.empty() ? 0 : room.order.size());
    for (uint32_t i : room.order) {
        listing.entries.push_back(room.entries[i]);
        if (!room.details.empty()) listing.details.push_back(room.details[i]);
    }
    listing.names = std::string(room.names);  // its own size, no more
}

bool still_valid(const Listing& listing, const struct stat& dir) {
    return listing.modified_ns == modified_ns(dir) && listing.changed_ns == changed_ns(dir);
}

}  // namespace

size_t ListingKeyHash::operator()(const ListingKey& key) const {
    return std::hash<uint64_t>()(key.inode) ^ (std::hash<uint64_t>()(key.dev) << 1) ^
           (std::hash<uint64_t>()(key.mount_id) << 2);
}

ListingKey listing_key(const struct stat& dir, const Volume& volume) {
    return {static_cast<uint64_t>(dir.st_dev), static_cast<uint64_t>(dir.st_ino), volume.mount_id};
}

std::shared_ptr<Listing> read_host_listing(int dir_fd, const Volume& volume, const struct stat& dir, Failure& failure,
                                           bool details, std::vector<uint64_t>* large) {
    const int64_t listed_at = realtime_ns();
    ReadingRoom& room = reading_room();
    room.clear();
    read_entries(dir_fd, volume, room, details, failure, large);
    if (failure) {
        room.let_go_if_large();
        return nullptr;
    }
    ++reads;
    auto listing = std::make_shared<Listing>();
    give_dos_names(*listing, room, dir);
    room.let_go_if_large();
    listing->stamp = pack_mtime(dir.st_mtim.tv_sec);
    listing->modified_ns = modified_ns(dir);
    listing->changed_ns = changed_ns(dir);
    const int64_t newest = std::max(listing->modified_ns, listing->changed_ns);
    listing->racy = newest + kRacyWindowNs > listed_at;
    return listing;
}

bool HostEntry::is_directory() const { return (attrib & FA_DIREC) != 0; }

const HostEntry* Listing::find(std::string_view dos_name) const {
    auto found = std::lower_bound(
        entries.begin(), entries.end(), dos_name,
        [](const HostEntry& entry, std::string_view name) { return std::string_view(entry.dos_name) < name; });
    return found != entries.end() && std::string_view(found->dos_name) == dos_name ? &*found : nullptr;
}

bool is_visible(const struct statx& entry, const Volume& volume) {
    if (!S_ISREG(entry.stx_mode) && !S_ISDIR(entry.stx_mode)) return false;
    if (makedev(entry.stx_dev_major, entry.stx_dev_minor) != volume.dev) return false;
    if (S_ISDIR(entry.stx_mode) && is_drive_root(volume.dev, entry.stx_ino)) return false;
    const bool mount_known = (entry.stx_mask & STATX_MNT_ID) != 0 && volume.mount_id != 0;
    return !mount_known || entry.stx_mnt_id == volume.mount_id;
}

ListingPtr list_directory(int dir_fd, const Volume& volume, Freshness freshness, Failure& failure,
                          std::vector<EntryDetails>* details) {
    struct stat dir {};
    if (fstat(dir_fd, &dir) != 0) {
        failure = errno_failure(errno, Missing::path, Intent::read);
        return nullptr;
    }
    const CacheKey key = listing_key(dir, volume);
    if (freshness != Freshness::fresh) {
        ListingPtr cached = cache().get(key);
        if (cached && still_valid(*cached, dir) && !(freshness == Freshness::settled && cached->racy)) return cached;
    }
    const bool fresh = freshness == Freshness::fresh;
    std::shared_ptr<Listing> listing = fresh ? take_prefetched(key) : nullptr;
    if (listing && !still_valid(*listing, dir)) listing = nullptr;
    if (!listing) listing = read_host_listing(dir_fd, volume, dir, failure, fresh);
    if (!listing) return nullptr;
    // The cache keeps names, not what a search reports (a third of the
    // memory); the listing is not copied for it, which would leave the
    // copy's and the reader's blocks in different threads' heaps.
    if (details != nullptr) *details = std::move(listing->details);
    listing->details = {};
    cache().put(key, listing, fresh);
    return listing;
}

ListingPtr cached_listing(const ListingKey& key) { return cache().get(key); }

std::shared_ptr<Listing> look_up_one_name(int dir_fd, const Volume& volume, std::string_view dos_name,
                                          std::vector<EntryDetails>& details) {
    struct stat dir {};
    if (fstat(dir_fd, &dir) != 0) return nullptr;
    const ListingPtr cached = cache().get(listing_key(dir, volume));
    if (!cached || !still_valid(*cached, dir)) return nullptr;
    auto one = std::make_shared<Listing>();
    one->stamp = cached->stamp;
    one->racy = cached->racy;
    one->modified_ns = cached->modified_ns;
    one->changed_ns = cached->changed_ns;
    details.clear();
    const HostEntry* entry = cached->find(dos_name);
    if (entry == nullptr) return cached->racy ? nullptr : one;
    const std::string host_name(cached->host_name(*entry));
    struct statx st {};
    if (statx(dir_fd, host_name.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kEntryFields, &st) != 0) return nullptr;
    if (st.stx_ino != entry->inode || !is_visible(st, volume)) return nullptr;
    HostEntry found = entry_from(host_name, st, one->names);
    found.dos_name = entry->dos_name;
    one->entries.push_back(found);
    details.push_back(details_from(st));
    return one;
}

void note_entry_removed(int dir_fd, const Volume& volume, const struct stat& dir_before, uint64_t inode) {
    const ListingKey key = listing_key(dir_before, volume);
    const ListingPtr cached = cache().get(key);
    struct stat dir {};
    if (!cached || !still_valid(*cached, dir_before) || fstat(dir_fd, &dir) != 0) {
        forget_listing(dir_fd, volume);
        return;
    }
    auto patched = std::make_shared<Listing>();
    patched->entries.reserve(cached->entries.size());
    for (const HostEntry& entry : cached->entries)
        if (entry.inode != inode) patched->entries.push_back(entry);
    patched->names = cached->names;
    patched->stamp = pack_mtime(dir.st_mtim.tv_sec);
    patched->modified_ns = modified_ns(dir);
    patched->changed_ns = changed_ns(dir);
    patched->racy = true;
    drop_prefetched(key);
    cache().put(key, std::move(patched), false);
}

void forget_listing(int dir_fd, const Volume& volume) {
    struct stat dir {};
    if (fstat(dir_fd, &dir) != 0) return;
    const ListingKey key = listing_key(dir, volume);
    cache().erase(key);
    drop_prefetched(key);
}

void clear_listing_cache() {
    stop_prefetching();
    cache().clear();
}

uint64_t listing_reads() { return reads; }

}  // namespace plat
