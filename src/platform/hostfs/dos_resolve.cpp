/*
 * Turns DOS paths into host descriptors beneath a drive's root. A path is parsed and applied to
 * the drive's working directory, then its directories are opened one name at a time, starting from
 * the deepest one still kept. Each DOS name is looked up in a listing of its directory, which
 * gives the host name to open and the inode to expect. Since the directory may change between
 * listing and opening, the descriptor itself is checked, and a mismatch leads to one more try with
 * a fresh listing. The low-level openers report through errno, the functions above them through
 * Failure.
 */
#include "platform/hostfs/dos_resolve.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>

#include "platform/hostfs/dos_codes.h"
#include "platform/hostfs/file_version.h"
#include "platform/hostfs/listing_prefetch.h"

namespace plat {

namespace {

// Shared by the whole process: unknown until the first probe, whose answer then serves later
// calls.
enum class Openat2 { unknown, works, missing };
std::atomic<Openat2> openat2_state{Openat2::unknown};  // the workers reading ahead open too

int call_openat2(int dir_fd, const char* name, int flags, mode_t mode) {
    open_how how{};
    how.flags = static_cast<uint64_t>(flags);
    // openat2 fails with EINVAL on a mode given without a creating flag, where openat would ignore
    // it.
    how.mode = (flags & O_CREAT) ? mode : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_NO_XDEV;
    return static_cast<int>(syscall(SYS_openat2, dir_fd, name, &how, sizeof how));
}

// Old kernels lack openat2 (ENOSYS) and some sandboxes refuse it (EPERM):
// one harmless call tells which.
bool have_openat2(int dir_fd) {
    // Two threads may both find the state unknown and both probe; each closes its own descriptor.
    if (openat2_state == Openat2::unknown) {
        const int probe = call_openat2(dir_fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
        openat2_state = probe >= 0 ? Openat2::works : Openat2::missing;
        if (probe >= 0) close(probe);
    }
    return openat2_state == Openat2::works;
}

bool on_volume_mount(int fd, const Volume& volume) {
    // A volume with mount id 0 has none to compare, so the device check in open_beneath decides
    // alone.
    if (volume.mount_id == 0) return true;
    struct statx st {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &st) != 0) return false;
    // A kernel that does not report the mount id leaves its mask bit clear, and the descriptor
    // passes. Where it is reported, it catches what the device number cannot: a bind mount of the
    // same file system.
    return (st.stx_mask & STATX_MNT_ID) == 0 || st.stx_mnt_id == volume.mount_id;
}

// A name missing from a listing, or no longer the entry it showed.
Failure missing_name(Missing missing) {
    return fault(missing == Missing::file ? DOSERR_FILE_NOT_FOUND : DOSERR_PATH_NOT_FOUND);
}

// fstat, with the file's version besides where it is wanted: one statx.
bool status_of(int fd, struct stat& st, uint64_t* version) {
    if (version == nullptr) return fstat(fd, &st) == 0;
    struct statx sx {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | kVersionFields, &sx) != 0) return false;
    // Fields not copied below, such as st_blocks and st_rdev, stay zero when a version is asked
    // for.
    st = {};
    // statx gives the device in two halves; joined, they compare with Volume::dev.
    st.st_dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    st.st_ino = sx.stx_ino;
    st.st_mode = sx.stx_mode;
    st.st_nlink = sx.stx_nlink;
    st.st_uid = sx.stx_uid;
    st.st_gid = sx.stx_gid;
    st.st_size = static_cast<off_t>(sx.stx_size);
    st.st_mtim = {sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec};
    st.st_ctim = {sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec};
    st.st_atim = {sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec};
    *version = file_version(sx);
    return true;
}

// The errors that say the name no longer leads to what the listing showed: removed, replaced by a
// link or another type, or covered by a mount. open_entry looks such a name up again and in the
// end reports it as missing.
bool stale_open_error(int err) {
    return err == ENOENT || err == ELOOP || err == ENOTDIR || err == EXDEV || err == EISDIR;
}

}  // namespace

void stop_reading_ahead() { stop_prefetching(); }

// Turning it off sets unknown rather than works, so the next open probes the kernel again.
void use_openat_fallback(bool on) { openat2_state = on ? Openat2::missing : Openat2::unknown; }

// Type, device and mount are checked on the opened descriptor, not on the name before it, so
// nothing can be swapped in between check and use. On success the caller owns the descriptor.
int open_beneath(int dir_fd, std::string_view host_name, int flags, mode_t mode, const Volume& volume, bool directory,
                 struct stat& st, uint64_t* version) {
    // One name of the directory itself, never a way out of it.
    if (host_name.empty() || host_name == "." || host_name == ".." || host_name.find('/') != std::string_view::npos ||
        host_name.find('\0') != std::string_view::npos) {
        errno = ENOENT;
        return -1;
    }
    // The view need not end in a null byte, so the name is copied: up to NAME_MAX bytes and the
    // terminator.
    char name[NAME_MAX + 1];
    if (host_name.size() > NAME_MAX) {
        errno = ENAMETOOLONG;
        return -1;
    }
    host_name.copy(name, host_name.size());
    name[host_name.size()] = '\0';
    // openat2 refuses O_PATH with anything but O_DIRECTORY, O_NOFOLLOW, O_CLOEXEC.
    flags |= O_CLOEXEC | ((flags & O_PATH) ? 0 : O_NOCTTY);
    const bool beneath = have_openat2(dir_fd);
    // With O_PATH, O_NOFOLLOW would hand back the link itself.
    const int fd = beneath ? call_openat2(dir_fd, name, (flags & O_PATH) ? flags : flags | O_NOFOLLOW, mode)
                           : openat(dir_fd, name, flags | O_NOFOLLOW, mode);
    if (fd < 0) return -1;

    // Closes the descriptor on the failing returns below.
    UniqueFd owned(fd);
    if (!status_of(fd, st, version)) return -1;
    if (directory ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) {
        errno = ELOOP;  // a link, FIFO or device put in its place
        return -1;
    }
    // openat2 has already refused other mounts through RESOLVE_NO_XDEV, so the mount id is asked
    // for only after the plain openat.
    if (st.st_dev != volume.dev || (!beneath && !on_volume_mount(fd, volume))) {
        errno = EXDEV;
        return -1;
    }
    return owned.release();
}

bool beneath_paths(int root_fd) { return have_openat2(root_fd); }

int open_path_beneath(int root_fd, const char* host_path, int flags, const Volume& volume, struct stat& st,
                      bool directory, uint64_t* version) {
    // There is no openat fallback here: O_NOFOLLOW guards only the last name, and a link in the
    // middle of the path would be followed.
    if (!have_openat2(root_fd)) {
        errno = ENOSYS;
        return -1;
    }
    // With O_PATH, O_NOFOLLOW would hand back a link itself; RESOLVE_NO_SYMLINKS refuses links.
    flags |= O_CLOEXEC | ((flags & O_PATH) ? 0 : O_NOCTTY | O_NOFOLLOW);
    const int fd = call_openat2(root_fd, host_path, flags, 0);
    if (fd < 0) return -1;
    UniqueFd owned(fd);
    if (!status_of(fd, st, version)) return -1;
    if ((directory ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)) || st.st_dev != volume.dev) {
        errno = ELOOP;
        return -1;
    }
    return owned.release();
}

Failure check_root(const Drive& drive) {
    struct stat st {};
    if (fstat(drive.root.get(), &st) != 0) {
        // A failure on the root is made critical even where errno maps to an ordinary error, so
        // that it is not taken for a missing directory.
        const Failure why = errno_failure(errno, Missing::path, Intent::read);
        return why.critical ? why : critical_fault(DOSERR_NOT_READY);
    }
    // The open descriptor outlives the removal of its directory; a link count of zero is what
    // shows it.
    if (st.st_nlink == 0) return critical_fault(DOSERR_NOT_READY);
    return {};
}

// Tries at most twice: first with the freshness the caller chose, then with a fresh listing. Only
// signs of a change since the listing lead to the second try; other failures return at once.
Failure open_entry(const Drive& drive, int dir_fd, std::string_view dos_name, const EntryOpen& how, UniqueFd& out,
                   HostEntry* entry, ListingPtr* used_listing, DirHandle* read_ahead, uint64_t* version) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const Freshness freshness = attempt == 0 ? how.freshness : Freshness::fresh;
        Failure failure;
        const ListingPtr listing = list_directory(dir_fd, drive.volume, freshness, failure);
        if (failure) return failure;
        const HostEntry* found = listing->find(dos_name);
        if (found == nullptr) {
            // A racy cached listing may lack a file created just after it was read, so its "no" is
            // not believed until the directory is read again. A listing that is not racy, or was
            // read fresh, is final.
            if (attempt == 0 && freshness == Freshness::cached && listing->racy) continue;
            return missing_name(how.missing);
        }
        if (found->is_directory() != how.directory)
            return how.directory ? fault(DOSERR_PATH_NOT_FOUND) : fault(DOSERR_ACCESS_DENIED);
        // The directory's times, unchanged since a listing read well after
        // its last change, say the name still leads where reading ahead
        // found it: that descriptor is the entry.
        if (read_ahead && how.directory && !listing->racy) {
            *read_ahead = prefetched_directory({drive.volume.dev, found->inode, drive.volume.mount_id});
            // Nothing is opened on this way, so `out` stays empty and `version` is not written.
            if (*read_ahead) {
                if (entry) *entry = *found;
                if (used_listing) *used_listing = listing;
                return {};
            }
        }

        struct stat st {};
        const int fd =
            open_beneath(dir_fd, listing->host_name(*found), how.flags, 0, drive.volume, how.directory, st, version);
        if (fd < 0) {
            // Saved first, as later calls may overwrite errno.
            const int err = errno;
            const Failure why = errno_failure(err, how.missing, how.intent);
            if (!why.critical && attempt == 0 && stale_open_error(err)) continue;
            return stale_open_error(err) ? missing_name(how.missing) : why;
        }
        out.reset(fd);
        // The same name with another inode is a new entry put in the old one's place; its
        // descriptor is closed before the retry or the failure.
        if (static_cast<uint64_t>(st.st_ino) != found->inode) {
            out.reset();
            if (attempt == 0) continue;
            return missing_name(how.missing);
        }
        if (entry) *entry = *found;
        if (used_listing) *used_listing = listing;
        return {};
    }
    return missing_name(how.missing);
}

Failure open_directory(const Drive& drive, std::span<const std::string> parts, DirHandle& out, DirHandle* parent,
                       KeptDirPtr* kept) {
    // The deepest directory on the way that is kept and still stands: the
    // root, which it is beneath, cannot have been removed since.
    size_t depth = parts.size();
    // For A\B\C with A\B kept, depth goes from 3 to 2 and the loop below opens only C. With the
    // whole path kept, it opens nothing.
    KeptDirPtr current;
    while (depth > 0 && !(current = kept_directory(drive, parts.first(depth)))) --depth;
    if (!current) {
        if (Failure why = check_root(drive)) return why;
        if (!(current = kept_root(drive))) return errno_failure(errno, Missing::path, Intent::read);
    }

    // O_PATH is enough to look names up beneath a directory and needs no read permission on it.
    const EntryOpen how{Freshness::cached, true, O_PATH | O_DIRECTORY, Missing::path, Intent::read};
    DirHandle above = current->parent ? current->parent->dir : nullptr;
    for (; depth < parts.size(); ++depth) {
        above.reset();  // only the last one's is wanted: one descriptor less while the next is opened
        UniqueFd next;
        HostEntry entry;
        ListingPtr listing;
        DirHandle read_ahead;
        if (Failure why =
                open_entry(drive, current->dir->get(), parts[depth], how, next, &entry, &listing, &read_ahead))
            return why;
        // Noted before the next line fills read_ahead, after which both cases look alike.
        const bool listed = read_ahead != nullptr;  // reading ahead listed it
        if (!read_ahead) read_ahead = std::make_shared<const UniqueFd>(std::move(next));
        // Taken before current moves on to the child, so it ends as the parent of the last
        // directory.
        above = current->dir;
        current = keep_directory(drive, parts.first(depth + 1), std::move(read_ahead), current, *listing, entry);
        if (listed) current->listable = true;
    }
    out = current->dir;
    if (parent) *parent = std::move(above);
    if (kept) *kept = current;
    return {};
}

// With "\DOS" as the working directory of C:, the pattern "C:UTIL\*.COM" gives parts {"DOS",
// "UTIL"} and pattern "*.COM". A null path is parsed as an empty one and fails.
Failure locate(const char* path, LastPart last, Located& out) {
    out = Located{};
    DosPath parsed;
    if (const int code = parse_dos_path(path ? path : "", last, parsed)) return fault(code);
    out.drive_number = parsed.drive < 0 ? current_drive() : parsed.drive;
    out.drive = mapped_drive(out.drive_number);
    if (out.drive == nullptr) return fault(DOSERR_INVALID_DRIVE);
    out.trailing_separator = parsed.trailing_separator;

    std::span<const std::string> dir_parts = parsed.parts;
    // After a trailing separator the last part is a directory and stays among the parts; "C:" or
    // "\" has no last part, and the pattern stays empty.
    if (last == LastPart::pattern && !parsed.trailing_separator && !dir_parts.empty()) {
        out.pattern = dir_parts.back();
        dir_parts = dir_parts.first(dir_parts.size() - 1);
    }
    if (const int code = normalize_dos_path(out.drive->cwd, parsed.absolute, dir_parts, out.parts)) return fault(code);
    return {};
}

// The name is split off after "." and ".." are applied: from "\DOS", "..\X" gives X in the root,
// and ".." alone gives an empty name. Whether the name exists is not checked here.
Failure open_parent(const char* path, FileTarget& out) {
    out = FileTarget{};
    Located located;
    if (Failure why = locate(path, LastPart::name, located)) return why;
    if (located.trailing_separator) return fault(DOSERR_FILE_NOT_FOUND);
    out.drive = located.drive;
    std::span<const std::string> dir_parts = located.parts;
    if (!dir_parts.empty()) {
        out.name = dir_parts.back();
        dir_parts = dir_parts.first(dir_parts.size() - 1);
    }
    return open_directory(*out.drive, dir_parts, out.dir);
}

}  // namespace plat
