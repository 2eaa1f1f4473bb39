/*
 * Caches open directories by drive and DOS path, the most recently used first, and drops the
 * oldest beyond a fixed number. Each kept directory points to its parent, so a lookup can climb to
 * the root and compare every level with the times recorded when it was found. Callers start from
 * kept_root, ask kept_directory for a path, and after resolving a missing one themselves hand it
 * to keep_directory.
 */
#include "platform/dos/kept_dirs.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <list>
#include <unordered_map>

#include "platform/runtime/clock.h"

namespace plat {

namespace {

// Each kept directory holds a descriptor; the program needs a few more.
constexpr size_t kMaxKept = 256;

// Each slot holds the place of its key in the order list, so the two must gain and lose keys
// together. List iterators stay valid while other keys come and go.
struct Cache {
    struct Slot {
        KeptDirPtr kept;
        std::list<std::string>::iterator position;
    };
    std::list<std::string> order;  // most recent first
    std::unordered_map<std::string, Slot> slots;
};

Cache& cache() {
    static Cache instance;
    return instance;
}

// Drive C with parts A and B gives "C\A\B". The letter comes from the drive's place in
// drive_table, so the reference must be to an element of that table, not to a copy.
std::string key_of(const Drive& drive, std::span<const std::string> parts) {
    std::string key(1, static_cast<char>('A' + (&drive - drive_table().data())));
    for (const std::string& part : parts) key += "\\" + part;
    return key;
}

KeptDirPtr find(const std::string& key) {
    Cache& c = cache();
    auto found = c.slots.find(key);
    if (found == c.slots.end()) return nullptr;
    // Splicing moves the node without copying it, so the stored position stays valid.
    c.order.splice(c.order.begin(), c.order, found->second.position);
    return found->second.kept;
}

void forget(const std::string& key) {
    Cache& c = cache();
    auto found = c.slots.find(key);
    if (found == c.slots.end()) return;
    // The key may be a reference into this list, as when remember drops order.back(), so it must
    // not be used after this line.
    c.order.erase(found->second.position);
    c.slots.erase(found);
}

// An older slot is forgotten first because emplace would keep it and ignore the new directory.
void remember(const std::string& key, KeptDirPtr kept) {
    Cache& c = cache();
    forget(key);
    c.order.push_front(key);
    c.slots.emplace(key, Cache::Slot{std::move(kept), c.order.begin()});
    while (c.slots.size() > kMaxKept) forget(c.order.back());
}

int64_t ns_of(const struct timespec& time) { return int64_t{time.tv_sec} * ns_per_second + time.tv_nsec; }

// Every directory on the way still has the times its child was found with,
// and where those times cannot be trusted, still has the child under its name.
bool still_stands(const KeptDir& kept) {
    // Climbs until a level has no parent; the root itself is not compared with anything.
    for (const KeptDir* level = &kept; level->parent; level = level->parent.get()) {
        const int parent = level->parent->dir->get();
        struct stat st {};
        if (fstat(parent, &st) != 0) return false;
        if (ns_of(st.st_mtim) != level->parent_modified_ns || ns_of(st.st_ctim) != level->parent_changed_ns)
            return false;
        if (!level->parent_racy) continue;
        // Not following links matters: a symbolic link put under the old name then fails the
        // directory test.
        if (fstatat(parent, level->host_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        if (!S_ISDIR(st.st_mode) || static_cast<uint64_t>(st.st_ino) != level->inode) return false;
    }
    return true;
}

}  // namespace

KeptDirPtr kept_root(const Drive& drive) {
    const std::string key = key_of(drive, {});
    if (KeptDirPtr root = find(key)) return root;
    // The cache owns a duplicate, so the drive's own descriptor and this one are closed
    // independently.
    auto dir = std::make_shared<const UniqueFd>(fcntl(drive.root.get(), F_DUPFD_CLOEXEC, 0));
    if (!dir->valid()) return nullptr;
    KeptDir kept{};
    kept.dir = std::move(dir);
    auto root = std::make_shared<const KeptDir>(std::move(kept));
    remember(key, root);
    return root;
}

KeptDirPtr kept_directory(const Drive& drive, std::span<const std::string> parts) {
    const std::string key = key_of(drive, parts);
    KeptDirPtr kept = find(key);
    if (kept && still_stands(*kept)) return kept;
    // Only the cache lets go; whoever still holds the directory keeps its descriptor open.
    if (kept) forget(key);
    return nullptr;
}

// Needs a parent and at least one part, since the parent is dereferenced and the last part is cut
// off to find the parent's key. The directory is cached only if the parent is the root or is
// itself cached under that key.
KeptDirPtr keep_directory(const Drive& drive, std::span<const std::string> parts, DirHandle dir,
                          KeptDirPtr parent, const Listing& listing, const HostEntry& entry) {
    auto kept = std::make_shared<const KeptDir>(KeptDir{std::move(dir), parent, listing.modified_ns,
                                                        listing.changed_ns, listing.racy, entry.host_name,
                                                        entry.inode});
    // Only a chain of kept directories is checked on the way up.
    if (!parent->parent || find(key_of(drive, parts.first(parts.size() - 1))) == parent)
        remember(key_of(drive, parts), kept);
    return kept;
}

// Slots hold positions in the order list, so neither may be cleared alone.
void forget_kept_directories() {
    cache().slots.clear();
    cache().order.clear();
}

}  // namespace plat
