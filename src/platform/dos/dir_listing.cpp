#include "platform/dos/dir_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <deque>
#include <unordered_map>

#include "platform/dos.h"
#include "platform/dos/alias_table.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/listing_prefetch.h"
#include "platform/dos/unique_fd.h"
#include "platform/runtime/clock.h"

namespace plat {

namespace {

// A scan opens its files in size order, all over the tree: a cache that
// cannot hold the tree's listings reads directories again and again.  A
// million entries take about 50 MB, their names included.
constexpr size_t kMaxCachedDirectories = 65536;
constexpr size_t kMaxCachedEntries = 1'000'000;
constexpr int64_t kRacyWindowNs = 2'000'000'000;
constexpr unsigned kEntryFields =
    STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_INO | STATX_MNT_ID;

std::atomic<uint64_t> reads{0};  // worker threads read too

using CacheKey = ListingKey;
using CacheKeyHash = ListingKeyHash;

// Least recently used listings, bounded in directories and in entries.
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

    void put(const CacheKey& key, ListingPtr listing) {
        erase(key);
        entries_ += listing->entries.size();
        ++clock_;
        map_.emplace(key, Slot{std::move(listing), clock_, clock_});
        order_.push_back({key, clock_});
        while (map_.size() > kMaxCachedDirectories || (entries_ > kMaxCachedEntries && map_.size() > 1))
            erase_oldest();
        if (order_.size() > 2 * map_.size() + 64) requeue_all();  // what was erased, left behind
    }

    void erase(const CacheKey& key) {
        auto found = map_.find(key);
        if (found == map_.end()) return;
        entries_ -= found->second.listing->entries.size();
        map_.erase(found);  // its place in the queue is dropped when met
    }

    void clear() {
        map_.clear();
        order_.clear();
        entries_ = 0;
    }

private:
    struct Slot {
        ListingPtr listing;
        uint64_t used = 0;    // stamp of the last put or look-up
        uint64_t queued = 0;  // stamp of its place in the queue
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
            if (found->second.used != oldest.stamp) {  // used since
                found->second.queued = found->second.used;
                order_.push_back({oldest.key, found->second.used});
                continue;
            }
            entries_ -= found->second.listing->entries.size();
            map_.erase(found);
            return;
        }
    }

    void requeue_all() {
        order_.clear();
        for (auto& [key, slot] : map_) order_.push_back({key, slot.queued = slot.used});
        std::sort(order_.begin(), order_.end(), [](const Queued& a, const Queued& b) { return a.stamp < b.stamp; });
    }

    std::deque<Queued> order_;  // oldest first, but for those used since they were queued
    std::unordered_map<CacheKey, Slot, CacheKeyHash> map_;
    size_t entries_ = 0;
    uint64_t clock_ = 0;
};

// Never destroyed: freeing a million entries one by one would only hold
// up the exit.
ListingCache& cache() {
    static auto* instance = new ListingCache;
    return *instance;
}

bool skip_by_type(unsigned char d_type) {
    return d_type == DT_LNK || d_type == DT_FIFO || d_type == DT_SOCK || d_type == DT_CHR ||
           d_type == DT_BLK;
}

EntryDetails details_from(const struct statx& st) {
    return {S_ISDIR(st.stx_mode) ? 0 : static_cast<int64_t>(st.stx_size), pack_mtime(st.stx_mtime.tv_sec)};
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

// Reads the visible entries; failure is set only for errors that matter
// (an entry that vanished while being read is simply not there).
std::vector<HostEntry> read_entries(int dir_fd, const Volume& volume, std::string& names,
                                    std::vector<EntryDetails>* details, Failure& failure) {
    std::vector<HostEntry> entries;
    UniqueFd fd(openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid()) {
        failure = errno_failure(errno, Missing::path, Intent::read);
        return entries;
    }
    std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(fd.get()), closedir);
    if (!dir) {
        failure = errno_failure(errno, Missing::path, Intent::read);
        return entries;
    }
    fd.release();

    for (;;) {
        errno = 0;
        const dirent* found = readdir(dir.get());
        if (found == nullptr) break;
        const std::string_view name = found->d_name;
        if (name == "." || name == ".." || skip_by_type(found->d_type)) continue;
        struct statx st {};
        if (statx(dir_fd, found->d_name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kEntryFields,
                  &st) != 0) {
            const Failure why = errno_failure(errno, Missing::file, Intent::read);
            if (why.critical) {
                failure = why;
                return {};
            }
            continue;
        }
        // A listing of more names than its offsets reach is cut short.
        if (names.size() + name.size() >= UINT32_MAX) break;
        if (!is_visible(st, volume)) continue;
        entries.push_back(entry_from(name, st, names));
        if (details != nullptr) details->push_back(details_from(st));
    }
    if (errno != 0) failure = errno_failure(errno, Missing::path, Intent::read);
    return entries;
}

void give_dos_names(Listing& listing, const struct stat& dir) {
    std::vector<HostEntry>& entries = listing.entries;
    std::vector<std::string> host_names;
    host_names.reserve(entries.size());
    for (const HostEntry& entry : entries) host_names.emplace_back(listing.host_name(entry));
    const DirectoryId id{static_cast<uint64_t>(dir.st_dev), static_cast<uint64_t>(dir.st_ino)};
    std::vector<std::string> dos_names = stable_short_names(id, host_names);
    std::vector<uint32_t> order;  // the entries that got a name, by it
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].dos_name = dos_names[i];
        if (!dos_names[i].empty()) order.push_back(static_cast<uint32_t>(i));
    }
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) { return dos_names[a] < dos_names[b]; });
    std::vector<HostEntry> sorted;
    std::vector<EntryDetails> details;
    sorted.reserve(order.size());
    details.reserve(listing.details.empty() ? 0 : order.size());
    for (uint32_t i : order) {
        sorted.push_back(entries[i]);
        if (!listing.details.empty()) details.push_back(listing.details[i]);
    }
    entries = std::move(sorted);
    listing.details = std::move(details);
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

std::shared_ptr<Listing> read_host_listing(int dir_fd, const Volume& volume, const struct stat& dir,
                                           Failure& failure, bool details) {
    const int64_t listed_at = realtime_ns();
    auto listing = std::make_shared<Listing>();
    listing->entries = read_entries(dir_fd, volume, listing->names, details ? &listing->details : nullptr, failure);
    if (failure) return nullptr;
    ++reads;
    give_dos_names(*listing, dir);
    listing->entries.shrink_to_fit();  // kept in the cache: no room to grow
    listing->names.shrink_to_fit();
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
        if (cached && still_valid(*cached, dir) &&
            !(freshness == Freshness::settled && cached->racy))
            return cached;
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
    cache().put(key, listing);
    return listing;
}

ListingPtr cached_listing(const ListingKey& key) { return cache().get(key); }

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
