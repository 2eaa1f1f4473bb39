#include "platform/hostfs/kept_dirs.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <list>
#include <unordered_map>

#include "platform/hostfs/dir_watch.h"
#include "platform/runtime/clock.h"

namespace plat {

namespace {

// Setting a watch up (its path goes through /proc) and taking it down cost
// about as much as eight to ten status calls.
constexpr unsigned kChecksBeforeWatching = 8;

// Each kept directory holds a descriptor: a quarter of what the process
// may open, within bounds; a few under a low limit.
size_t descriptors_to_keep() {
    static const size_t limit = [] {
        rlimit files{};
        const rlim_t open_max = getrlimit(RLIMIT_NOFILE, &files) == 0 ? files.rlim_cur : 1024;
        return static_cast<size_t>(std::min<rlim_t>(open_max / 4, 512));
    }();
    return limit;
}

// Lowered each time the descriptors ran out: what the program opens comes
// first, keeping directories open is only for speed.  At 0 nothing is kept
// and a drive's root is its own descriptor.
size_t kept_room = SIZE_MAX;

size_t max_kept() { return std::min(descriptors_to_keep(), kept_room); }

struct Cache {
    struct Slot {
        KeptDirPtr kept;
        std::list<std::string>::iterator position;
    };
    std::list<std::string> order;  // most recent first
    std::unordered_map<std::string, Slot> slots;
};

// Never destroyed, as the listings are: the exit need not close each one.
Cache& kept_cache() {
    static auto* instance = new Cache;
    return *instance;
}

std::string key_of(const Drive& drive, std::span<const std::string> parts) {
    size_t length = 1;
    for (const std::string& part : parts) length += 1 + part.size();
    std::string key;
    key.reserve(length);
    key.push_back(static_cast<char>('A' + (&drive - drive_table().data())));
    for (const std::string& part : parts) key.append(1, '\\').append(part);
    return key;
}

KeptDirPtr find(const std::string& key) {
    Cache& c = kept_cache();
    auto found = c.slots.find(key);
    if (found == c.slots.end()) return nullptr;
    c.order.splice(c.order.begin(), c.order, found->second.position);
    return found->second.kept;
}

void forget(const std::string& key) {
    Cache& c = kept_cache();
    auto found = c.slots.find(key);
    if (found == c.slots.end()) return;
    c.order.erase(found->second.position);
    c.slots.erase(found);
}

void remember(const std::string& key, KeptDirPtr kept) {
    Cache& c = kept_cache();
    forget(key);
    c.order.push_front(key);
    c.slots.emplace(key, Cache::Slot{std::move(kept), c.order.begin()});
    while (c.slots.size() > max_kept()) forget(c.order.back());
}

// Where the parent is not watched: it still has the times its child was
// found with, and where those times cannot be trusted, still has the child
// under its name.
bool times_unchanged(const KeptDir& level) {
    const int parent = level.parent->dir->get();
    struct stat st {};
    if (fstat(parent, &st) != 0) return false;
    if (modified_ns(st) != level.parent_modified_ns || changed_ns(st) != level.parent_changed_ns) return false;
    if (!level.parent_racy) return true;
    if (fstatat(parent, level.host_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    return S_ISDIR(st.st_mode) && static_cast<uint64_t>(st.st_ino) == level.inode;
}

void watch_when_due(const KeptDir& dir) {
    if (dir.watch_tried || ++dir.checks_by_times < kChecksBeforeWatching) return;
    dir.watch_tried = true;
    dir.watch = watch_directory(dir.dir->get());
}

// No directory on the way has changed since its child was found.  A
// parent's watch set after the child was found counts from a check by
// times made once it was set.
bool still_stands(const KeptDir& kept) {
    take_watch_events();
    for (const KeptDir* level = &kept; level->parent; level = level->parent.get()) {
        const KeptDir& parent = *level->parent;
        if (level->parent_watched) {
            if (watch_changes(parent.watch) != level->parent_changes) return false;
            continue;
        }
        watch_when_due(parent);
        if (!times_unchanged(*level)) return false;
        if (parent.watch >= 0) {
            level->parent_changes = watch_changes(parent.watch);
            level->parent_watched = true;
        }
    }
    return true;
}

}  // namespace

KeptDir::~KeptDir() {
    if (watch >= 0) unwatch_directory(watch);
}

KeptDirPtr kept_root(const Drive& drive) {
    const std::string key = key_of(drive, {});
    if (KeptDirPtr root = find(key)) return root;
    auto root = std::make_shared<KeptDir>();
    if (max_kept() > 0) root->dir = std::make_shared<const UniqueFd>(fcntl(drive.root.get(), F_DUPFD_CLOEXEC, 0));
    if (root->dir && root->dir->valid()) {
        remember(key, root);
        return root;
    }
    if (max_kept() > 0 && errno != EMFILE && errno != ENFILE) return nullptr;
    // No descriptor to spare: the drive's own, not owned and not kept (the
    // drives are mapped again only once nothing is kept).
    root->dir = DirHandle(DirHandle(), &drive.root);
    return root;
}

KeptDirPtr kept_directory(const Drive& drive, std::span<const std::string> parts) {
    const std::string key = key_of(drive, parts);
    KeptDirPtr kept = find(key);
    if (kept && still_stands(*kept)) return kept;
    if (kept) forget(key);
    return nullptr;
}

KeptDirPtr keep_directory(const Drive& drive, std::span<const std::string> parts, DirHandle dir, KeptDirPtr parent,
                          const Listing& listing, const HostEntry& entry) {
    auto kept = std::make_shared<KeptDir>();
    // Where nothing is kept, nor is the way up: it would hold a descriptor
    // a level while the path is resolved.
    if (!keeping_directories()) {
        kept->dir = std::move(dir);
        return kept;
    }
    if (parent->watch >= 0) {
        kept->parent_changes = watch_changes(parent->watch);
        kept->parent_watched = true;
    }
    kept->dir = std::move(dir);
    kept->parent = parent;
    kept->parent_modified_ns = listing.modified_ns;
    kept->parent_changed_ns = listing.changed_ns;
    kept->parent_racy = listing.racy;
    kept->host_name = listing.host_name(entry);
    kept->inode = entry.inode;
    // Only a chain of kept directories is checked on the way up.
    if (!parent->parent || find(key_of(drive, parts.first(parts.size() - 1))) == parent)
        remember(key_of(drive, parts), kept);
    return kept;
}

// With threads running, each growth of the table waits for an RCU grace
// period, milliseconds and on a busy host a hundred or more.
void reserve_descriptor_table() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0) return;
    constexpr rlim_t kBesidesKept = 1024;  // reading ahead, batches, open files
    const rlim_t wanted = std::min<rlim_t>(files.rlim_cur, max_kept() + kBesidesKept);
    UniqueFd base(open("/", O_PATH | O_CLOEXEC));
    if (!base.valid() || wanted < 2) return;
    UniqueFd high(fcntl(base.get(), F_DUPFD_CLOEXEC, static_cast<int>(wanted - 1)));
}

void forget_kept_directories() {
    kept_cache().slots.clear();
    kept_cache().order.clear();
    forget_watches();
    kept_room = SIZE_MAX;
}

bool keeping_directories() { return max_kept() > 0; }

bool let_kept_descriptors_go() {
    const size_t kept = kept_cache().slots.size();
    forget_kept_directories();
    kept_room = kept / 2;
    return kept > 0 || let_watch_instance_go();
}

}  // namespace plat
