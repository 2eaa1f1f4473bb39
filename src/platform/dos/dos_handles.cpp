// Files through handles (real descriptors), the access test and delete.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/dos.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/image_files.h"
#include "platform/hostfs/dos_resolve.h"
#include "platform/hostfs/file_version.h"
#include "platform/runtime/seams.h"

namespace plat {

namespace {

// A batch item's files at most.
struct NotedIdentity {
    // A slot with fd -1 is free.
    int fd = -1;
    FileIdentity identity{};
};
// Each thread has its own table: an identity noted on one thread is unknown to the others, which
// get theirs from fstat in dos_file_identity.
thread_local std::array<NotedIdentity, DOS_BATCH_MOST_FILES> noted{};

// The fd >= 0 test keeps a negative handle from matching the free slots.
bool noted_identity(int fd, FileIdentity& out) {
    for (const NotedIdentity& n : noted) {
        if (n.fd == fd && fd >= 0) {
            out = n.identity;
            return true;
        }
    }
    return false;
}

Failure handle_failure(int err, Intent intent) { return errno_failure(err, Missing::file, intent); }

// The visible entry a file path names, found in a listing fresh enough to
// act on.  entry stays empty for the root directory.
Failure find_target(const char* path, FileTarget& target, const HostEntry*& entry, ListingPtr& listing,
                    Freshness freshness = Freshness::settled) {
    entry = nullptr;
    if (Failure why = open_parent(path, target)) return why;
    if (target.name.empty()) return {};
    Failure why;
    listing = list_directory(target.dir->get(), target.drive->volume, freshness, why);
    if (why) return why;
    entry = listing->find(target.name);
    // A name made in the same clock tick as the listing may be missing
    // from a racy one: read the directory again before saying so.
    if (entry == nullptr && freshness == Freshness::cached && listing->racy) {
        listing = list_directory(target.dir->get(), target.drive->volume, Freshness::fresh, why);
        if (why) return why;
        entry = listing->find(target.name);
    }
    if (entry == nullptr) return fault(DOSERR_FILE_NOT_FOUND);
    return {};
}

// Whether the name now leads to the file open as pinned: the same inode of
// the same device (held open, its inode number cannot be given to another).
bool leads_to(int dir, const std::string& name, const struct stat& pinned) {
    struct stat st {};
    return fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == pinned.st_dev &&
           st.st_ino == pinned.st_ino;
}

// Deletes the file checked, by its own name.  Moved to a private name first
// (no rename of anyone else can then send the unlink to another file), and
// unlinked there only when that is still it; else put back.
Failure remove_checked(int dir, const std::string& host_name, const struct stat& pinned) {
    std::string moved = private_name("deleting");
    int renamed = -1;
    for (int attempt = 0; attempt < 4 && renamed != 0; ++attempt) {
        renamed = renameat2(dir, host_name.c_str(), dir, moved.c_str(), RENAME_NOREPLACE);
        if (renamed != 0 && errno == EEXIST) moved = private_name("deleting");
        else if (renamed != 0) break;
    }
    if (renamed != 0) {
        // A filesystem that cannot rename without replacing: the name, checked once more.
        if (errno != EINVAL && errno != ENOSYS) return handle_failure(errno, Intent::write);
        if (!leads_to(dir, host_name, pinned)) return fault(DOSERR_FILE_NOT_FOUND);
        if (unlinkat(dir, host_name.c_str(), 0) != 0) return handle_failure(errno, Intent::write);
        return {};
    }
    if (!leads_to(dir, moved, pinned)) {
        renameat2(dir, moved.c_str(), dir, host_name.c_str(), RENAME_NOREPLACE);
        return fault(DOSERR_FILE_NOT_FOUND);
    }
    if (unlinkat(dir, moved.c_str(), 0) != 0) {
        const int err = errno;
        renameat2(dir, moved.c_str(), dir, host_name.c_str(), RENAME_NOREPLACE);
        return handle_failure(err, Intent::write);
    }
    return {};
}

// The name must still be the regular file that was listed, and with a file
// id that file as it was.  The file is found through a listing trusted
// while the directory's times are unchanged, racy or not: what it names is
// pinned and checked (inode, which life of it, writable) before anything
// is removed, and after the removal the listing, less that file, stands
// for the directory, so that deleting thousands of files of one directory
// does not read it again for each.
Failure unlink_file(const char* path, std::optional<DosFileId> file_id) {
    FileTarget target;
    const HostEntry* entry = nullptr;
    ListingPtr listing;
    if (Failure why = find_target(path, target, entry, listing, Freshness::cached)) return why;
    if (entry == nullptr || entry->is_directory()) return fault(DOSERR_ACCESS_DENIED);
    if (file_id && entry->inode != file_id->inode) return fault(DOSERR_FILE_NOT_FOUND);

    const int dir = target.dir->get();
    const std::string host_name(listing->host_name(*entry));
    struct stat pinned {};
    uint64_t version = 0;
    UniqueFd file(open_beneath(dir, host_name, O_PATH, 0, target.drive->volume, false, pinned, &version));
    if (!file.valid()) return errno == ELOOP ? fault(DOSERR_FILE_NOT_FOUND) : handle_failure(errno, Intent::write);
    if (static_cast<uint64_t>(pinned.st_ino) != entry->inode) return fault(DOSERR_FILE_NOT_FOUND);
    if (file_id && version != file_id->version) return fault(DOSERR_FILE_NOT_FOUND);
    if (!owner_may_write(pinned.st_mode)) return fault(DOSERR_ACCESS_DENIED);
    hold_point(HoldPoint::remove_file, path);
    struct stat dir_before {};
    const bool before_known = fstat(dir, &dir_before) == 0;
    const Failure why = remove_checked(dir, host_name, pinned);
    if (!why && before_known) note_entry_removed(dir, target.drive->volume, dir_before, entry->inode);
    else forget_listing(dir, target.drive->volume);
    return why;
}

// What an image drive holds exists, but is never deleted.
Failure unlink_any(const char* path, std::optional<DosFileId> file_id) {
    ImageLocated at;
    if (Failure why; on_image_drive(path, LastPart::name, at, why)) {
        if (!why) why = image_entry_exists(at);
        return why ? why : fault(DOSERR_ACCESS_DENIED);
    }
    return unlink_file(path, file_id);
}

}  // namespace

// Takes the first free slot. With the table full nothing is noted, and dos_file_identity falls
// back on fstat.
void note_identity(int fd, uint64_t device, uint64_t inode) {
    for (NotedIdentity& n : noted) {
        if (n.fd < 0) {
            n = {fd, {device, inode}};
            return;
        }
    }
}

// The system reuses descriptor numbers, so a note must go before its number stands for another
// file.
void forget_identity(int fd) {
    for (NotedIdentity& n : noted) {
        if (n.fd == fd) n.fd = -1;
    }
}

}  // namespace plat

int dos_open_read(const char* path) {
    plat::hold_point(plat::HoldPoint::open_file, path);
    plat::UniqueFd fd;
    if (plat::Failure why = plat::open_file_for_reading(path, fd)) return plat::report(why);
    return fd.release();
}

int dos_open_read_id(const char* path, DosFileId file_id) {
    plat::hold_point(plat::HoldPoint::open_file, path);
    plat::UniqueFd fd;
    if (plat::Failure why = plat::open_file_for_reading(path, fd, file_id)) return plat::report(why);
    return fd.release();
}

int dos_read(int handle, void* buffer, unsigned count) {
    if (const plat::ImageFilePtr file = plat::image_file_of(handle)) {
        plat::hold_point(plat::HoldPoint::read_file, nullptr, file->position);
        const int got = plat::read_image_file(*file, buffer, count, file->position);
        if (got > 0) file->position += got;
        return got;
    }
    if (plat::seams().hold != nullptr)
        plat::hold_point(plat::HoldPoint::read_file, nullptr, lseek(handle, 0, SEEK_CUR));
    const size_t wanted = std::min<size_t>(count, INT_MAX);
    for (;;) {
        const ssize_t got = read(handle, buffer, wanted);
        if (got >= 0) return static_cast<int>(got);
        if (errno == EINTR) continue;
        return plat::report(plat::handle_failure(errno, plat::Intent::read));
    }
}

int dos_read_at(int handle, void* buffer, unsigned count, int64_t offset) {
    plat::hold_point(plat::HoldPoint::read_file, nullptr, offset);
    if (const plat::ImageFilePtr file = plat::image_file_of(handle))
        return plat::read_image_file(*file, buffer, count, offset);
    const size_t wanted = std::min<size_t>(count, INT_MAX);
    for (;;) {
        const ssize_t got = pread(handle, buffer, wanted, static_cast<off_t>(offset));
        if (got >= 0) return static_cast<int>(got);
        if (errno == EINTR) continue;
        return plat::report(plat::handle_failure(errno, plat::Intent::read));
    }
}

int64_t dos_seek(int handle, int64_t offset, int whence) {
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (whence < 0 || whence > 2) return plat::report(plat::fault(DOSERR_GENERAL));
    if (const plat::ImageFilePtr file = plat::image_file_of(handle)) {
        const int64_t from[] = {0, file->position, file->extent.size};
        const int64_t position = from[whence] + offset;
        if (position < 0) return plat::report(plat::fault(DOSERR_GENERAL));
        return file->position = position;
    }
    const off_t position = lseek(handle, static_cast<off_t>(offset), kWhence[whence]);
    if (position < 0) return plat::report(plat::handle_failure(errno, plat::Intent::read));
    return position;
}

int64_t dos_file_length(int handle) {
    if (const plat::ImageFilePtr file = plat::image_file_of(handle)) return file->extent.size;
    struct stat st {};
    if (fstat(handle, &st) != 0) return plat::report(plat::handle_failure(errno, plat::Intent::read));
    return st.st_size;
}

int dos_close(int handle) {
    if (plat::close_image_file(handle)) return 0;
    if (close(handle) != 0 && errno != EINTR) return plat::report(plat::handle_failure(errno, plat::Intent::write));
    return 0;
}

int dos_handle_count() {
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return INT_MAX;
    return static_cast<int>(std::min<rlim_t>(files.rlim_cur, INT_MAX));
}

int dos_file_identity(int handle, FileIdentity* out) {
    if (plat::noted_identity(handle, *out)) return 0;
    if (const plat::ImageFilePtr file = plat::image_file_of(handle)) {
        *out = file->identity;
        return 0;
    }
    struct stat st {};
    if (fstat(handle, &st) != 0) return plat::report(plat::handle_failure(errno, plat::Intent::read));
    *out = FileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    return 0;
}

int dos_access(const char* path, int mode) {
    using namespace plat;
    ImageLocated at;
    if (Failure why; on_image_drive(path, LastPart::name, at, why)) {
        // Nothing on an image may be written: a write-protected disk.
        if (!why) why = image_entry_exists(at);
        if (!why && (mode & 2) != 0) why = fault(DOSERR_ACCESS_DENIED);
        return why ? report(why) : 0;
    }
    FileTarget target;
    const HostEntry* entry = nullptr;
    ListingPtr listing;
    if (Failure why = find_target(path, target, entry, listing)) return report(why);
    if ((mode & 2) == 0 || entry == nullptr) return 0;
    struct stat st {};
    const std::string host_name(listing->host_name(*entry));
    if (fstatat(target.dir->get(), host_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return report(handle_failure(errno, Intent::read));
    return owner_may_write(st.st_mode) ? 0 : report(fault(DOSERR_ACCESS_DENIED));
}

int dos_unlink(const char* path) {
    const plat::Failure why = plat::unlink_any(path, std::nullopt);
    return why ? plat::report(why) : 0;
}

int dos_unlink_id(const char* path, DosFileId file_id) {
    const plat::Failure why = plat::unlink_any(path, file_id);
    return why ? plat::report(why) : 0;
}

uint64_t dos_drive_device(int drive) {
    if (plat::image_drive(drive) != nullptr) return plat::image_device(drive);
    const plat::Drive* mapped = plat::mapped_drive(drive);
    return mapped ? mapped->volume.dev : 0;
}
