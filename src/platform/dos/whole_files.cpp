// Files written whole or not at all.  Until dos_fcommit has made the change,
// whatever ends the write (a failed write, a full disk, a signal, an exit),
// the file stays as it was, and a file that was not there is not there.
//
// A new file is written unnamed beside its place and linked in at the end.
// Writing over an old one, or appending to it, writes the new file beside
// it (an append's begins as a copy of the old contents) and renames it over
// the old, with the old file's mode and owner.  Where that cannot be (the
// directory may not be written, the file has other names, its owner cannot
// be given) the file is written in place, but only once a copy of its old
// contents is on the disk under a name of its own, in the user's backup
// directory (list_backups.h): a signal puts them back, and a SIGKILL, which
// nothing can catch, leaves them there to be found.  The copy goes once the
// new contents are on the disk.
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/host_list_out.h"
#include "platform/dos/image_drives.h"
#include "platform/dos/list_backups.h"
#include "platform/hostfs/dir_listing.h"
#include "platform/hostfs/dos_resolve.h"
#include "platform/runtime/seams.h"
#include "platform/runtime/signals.h"

namespace plat {

namespace {

enum class Way : uint8_t { new_file, beside, in_place };

// A file this process makes: unnamed, or under a temporary name, in its
// directory until it is whole.
struct Made {
    int fd = -1;
    int dir_fd = -1;
    bool unnamed = false;     // O_TMPFILE
    char temp_name[32] = {};  // the named file, "" while there is none
};

// One file being written.  The signal handlers read it while it is active:
// each step records what it made before a signal can come.
struct Pending {
    std::atomic<bool> active{false};
    Way way = Way::new_file;
    FILE* stream = nullptr;
    Made file;      // the file written (in place: the old one), which the stream writes through
    DirHandle dir;  // a drive's directory: file.dir_fd is its descriptor, held rather than copied
    char host_name[NAME_MAX + 1] = {};
    bool appending = false;               // after the old contents
    off_t old_length = 0;                 // in place
    ino_t old_inode = 0;                  // beside: the file that must still be there
    Made backup;                          // in place: the old contents, locked while this run lives
    char backup_name[NAME_MAX + 1] = {};  // once they are whole under it
    Volume volume;
    bool host = false;  // a host file, not a drive's: no DOS error, no critical error
};

constexpr size_t kMostPending = 4;
// Never destroyed: a signal may come while the process ends.
std::array<Pending, kMostPending>& pending = *new std::array<Pending, kMostPending>;
bool named_only = false;  // as on a filesystem without unnamed files (tests)

// ---- Putting back: safe in a signal handler ---------------------------------

bool copy_back(int from, int to, off_t length) {
    char block[8192];
    for (off_t at = 0; at < length;) {
        const ssize_t got = pread(from, block, sizeof block, at);
        if (got <= 0) return false;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = pwrite(to, block + done, static_cast<size_t>(got - done), at + done);
            if (put <= 0) return false;
            done += put;
        }
        at += got;
    }
    return ftruncate(to, length) == 0 && fsync(to) == 0;
}

// An append cut back, or the old contents written again from their backup.
bool put_back(const Pending& p) {
    if (p.appending) return ftruncate(p.file.fd, p.old_length) == 0 && fsync(p.file.fd) == 0;
    return copy_back(p.backup.fd, p.file.fd, p.old_length);
}

void drop_temp(const Made& made) {
    if (made.temp_name[0] != '\0') unlinkat(made.dir_fd, made.temp_name, 0);
}

// The backup goes only once the file has its old contents again: should
// that fail, they are still there for the user.
void undo(const Pending& p) {
    if (p.way == Way::in_place && put_back(p)) unlinkat(p.backup.dir_fd, p.backup_name, 0);
    drop_temp(p.file);
    drop_temp(p.backup);
}

void undo_all_from_signal() {
    for (const Pending& p : pending) {
        if (p.active.load()) undo(p);
    }
}

// ---- Making the files ---------------------------------------------------------

// Signals wait while a named file comes or goes with its record, so that a
// handler never misses one nor removes another's.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &saved_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t saved_;
};

// A named file of its own in made.dir_fd, recorded before any signal can come.
bool create_named(Made& made, int access, mode_t mode) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = private_name("tmp");
        SignalsHeld held;
        const int fd = openat(made.dir_fd, name.c_str(), access | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            std::snprintf(made.temp_name, sizeof made.temp_name, "%s", name.c_str());
            made.fd = fd;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// A file in made.dir_fd that has no name yet: unnamed where the filesystem
// can, so that nothing is left whatever ends the process.
bool create_unnamed(Made& made, int access, mode_t mode) {
    if (named_only) return create_named(made, access, mode);
    const int fd = openat(made.dir_fd, ".", O_TMPFILE | access | O_CLOEXEC, mode);
    if (fd >= 0) {
        made.fd = fd;
        made.unnamed = true;
        return true;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    return create_named(made, access, mode);
}

std::string fd_link(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The unnamed file under a temporary name of its own.
bool name_unnamed(Made& made) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = private_name("tmp");
        SignalsHeld held;
        if (linkat(AT_FDCWD, fd_link(made.fd).c_str(), made.dir_fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            std::snprintf(made.temp_name, sizeof made.temp_name, "%s", name.c_str());
            made.unnamed = false;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// The finished file takes its name, which nothing else may have taken
// meanwhile (EEXIST).
bool link_as(Made& made, const char* name) {
    SignalsHeld held;
    if (made.unnamed) return linkat(AT_FDCWD, fd_link(made.fd).c_str(), made.dir_fd, name, AT_SYMLINK_FOLLOW) == 0;
    if (syscall(SYS_renameat2, made.dir_fd, made.temp_name, made.dir_fd, name, RENAME_NOREPLACE) == 0) {
        made.temp_name[0] = '\0';
        return true;
    }
    if (errno != ENOSYS && errno != EINVAL) return false;
    if (linkat(made.dir_fd, made.temp_name, made.dir_fd, name, 0) != 0) return false;
    unlinkat(made.dir_fd, made.temp_name, 0);
    made.temp_name[0] = '\0';
    return true;
}

// The finished file over the old one, if the old one is still the file
// that was there when the write began.
bool rename_over(Pending& p) {
    if (p.file.unnamed && !name_unnamed(p.file)) return false;
    struct stat now {};
    if (fstatat(p.file.dir_fd, p.host_name, &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_ino != p.old_inode) {
        errno = EEXIST;
        return false;
    }
    SignalsHeld held;
    if (renameat(p.file.dir_fd, p.file.temp_name, p.file.dir_fd, p.host_name) != 0) return false;
    p.file.temp_name[0] = '\0';
    return true;
}

// Plain reads and writes where copy_file_range cannot copy.
ssize_t copy_block(int from, int to, off_t at, size_t size) {
    char block[65536];
    const ssize_t got = pread(from, block, std::min(size, sizeof block), at);
    if (got <= 0) return got;
    for (ssize_t done = 0; done < got;) {
        const ssize_t put = pwrite(to, block + done, static_cast<size_t>(got - done), at + done);
        if (put <= 0) {
            if (put == 0) errno = ENOSPC;
            return -1;
        }
        done += put;
    }
    return got;
}

// The first `length` bytes of `from` into `to` at the same offsets, a block
// at a time; before each block a test may hold the program.  A file that
// turned out shorter fails (EAGAIN).
bool copy_contents(int from, int to, off_t length) {
    constexpr off_t kBlock = 256 * 1024;
    bool in_kernel = true;
    for (off_t at = 0; at < length;) {
        hold_point(HoldPoint::copy_file, nullptr, at);
        const auto size = static_cast<size_t>(std::min(kBlock, length - at));
        ssize_t done = -1;
        if (in_kernel) {
            off_t in = at;
            off_t out = at;
            done = copy_file_range(from, &in, to, &out, size, 0);
            in_kernel = done >= 0 || (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP);
        }
        if (!in_kernel) done = copy_block(from, to, at, size);
        if (done == 0) errno = EAGAIN;
        if (done <= 0) return false;
        at += done;
    }
    return true;
}

// The host path of the file written, for its backup's name.
std::string host_path_of(const Pending& p) {
    char dir[PATH_MAX] = {};
    const ssize_t length = readlink(fd_link(p.file.dir_fd).c_str(), dir, sizeof dir - 1);
    if (length <= 0) return p.host_name;
    const std::string_view path(dir, static_cast<size_t>(length));
    return std::string(path) + (path == "/" ? "" : "/") + p.host_name;
}

// The backup's failure is the file's: access is denied, errno says why.
Failure backup_failure() {
    const int err = errno;
    errno = err != 0 ? err : EIO;
    return fault(DOSERR_ACCESS_DENIED);
}

// The old contents whole on the disk under a name of their own, before
// anything is written over them: from then on the file is written in place.
Failure make_backup(Pending& p, int old_fd, off_t length) {
    const std::string list = host_path_of(p);
    p.backup.dir_fd = open_backup_dir(true);
    if (p.backup.dir_fd < 0 || !create_unnamed(p.backup, O_RDWR, 0600)) return backup_failure();
    // Locked as long as this run lives: a run that starts meanwhile does
    // not take it for a killed run's.
    if (flock(p.backup.fd, LOCK_EX | LOCK_NB) != 0 || !copy_contents(old_fd, p.backup.fd, length) ||
        fsync(p.backup.fd) != 0)
        return backup_failure();
    const std::time_t now = std::time(nullptr);
    {
        SignalsHeld held;
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string name = backup_file_name(list, now, attempt);
            std::snprintf(p.backup_name, sizeof p.backup_name, "%s", name.c_str());
            if (link_as(p.backup, p.backup_name)) {
                p.old_length = length;
                p.way = Way::in_place;
                break;
            }
            p.backup_name[0] = '\0';
            if (errno != EEXIST) break;
        }
    }
    if (p.way != Way::in_place || fsync(p.backup.dir_fd) != 0) return backup_failure();
    return {};
}

// The new contents are on the disk: their backup goes.
void drop_backup(Pending& p) {
    {
        SignalsHeld held;
        p.active = false;
    }
    unlinkat(p.backup.dir_fd, p.backup_name, 0);
    fsync(p.backup.dir_fd);
}

Pending* free_slot() {
    for (Pending& p : pending) {
        if (!p.active.load() && p.stream == nullptr) return &p;
    }
    return nullptr;
}

void release(Pending& p) {
    p.active = false;
    if (p.dir) p.file.dir_fd = -1;
    p.dir.reset();
    for (int* fd : {&p.file.fd, &p.file.dir_fd, &p.backup.fd, &p.backup.dir_fd}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    p.stream = nullptr;
    p.way = Way::new_file;
    p.file.unnamed = p.backup.unnamed = false;
    p.file.temp_name[0] = p.backup.temp_name[0] = '\0';
    p.host_name[0] = p.backup_name[0] = '\0';
    p.appending = false;
    p.host = false;
}

// Everything put back, with no signal left to do it again; then the slot
// is free.
void abandon(Pending& p) {
    p.active = false;
    undo(p);
    release(p);
}

// ---- Opening ----------------------------------------------------------------------

struct Target {
    FileTarget file;
    ListingPtr listing;
    const HostEntry* entry = nullptr;  // nullptr: a new file
};

Failure find(const char* path, Target& t) {
    if (Failure why = open_parent(path, t.file)) return why;
    if (t.file.name.empty()) return fault(DOSERR_ACCESS_DENIED);
    Failure why;
    t.listing = list_directory(t.file.dir->get(), t.file.drive->volume, Freshness::settled, why);
    if (why) return why;
    t.entry = t.listing->find(t.file.name);
    if (t.entry != nullptr && t.entry->is_directory()) return fault(DOSERR_ACCESS_DENIED);
    return {};
}

Failure write_failure() { return errno_failure(errno, Missing::file, Intent::write); }

Failure host_failure(int err) {
    errno = err;
    return errno_failure(err, Missing::file, Intent::write);
}

// As DOS, a new file only in a directory its owner may write, named as DOS
// names it.
Failure begin_new_file(Pending& p, const Target& t) {
    struct stat dir {};
    if (fstat(p.file.dir_fd, &dir) != 0) return write_failure();
    if (!owner_may_write(dir.st_mode)) return fault(DOSERR_ACCESS_DENIED);
    std::snprintf(p.host_name, sizeof p.host_name, "%s", t.file.name.c_str());
    p.way = Way::new_file;
    return create_unnamed(p.file, O_WRONLY, 0666) ? Failure{} : write_failure();
}

enum class Beside : uint8_t { begun, cannot, failed };

// Beside the old file when the new one can take its place as it is (one
// name, the same mode and owner); an append's new file first gets the old
// contents.  `cannot`: written in place instead.
Beside begin_beside(Pending& p, int old_fd, const struct stat& old) {
    if (old.st_nlink != 1 || !create_unnamed(p.file, O_WRONLY, 0600)) return Beside::cannot;
    const bool same_owner = old.st_uid == geteuid() && old.st_gid == getegid();
    if (fchmod(p.file.fd, old.st_mode & 07777) != 0 ||
        (!same_owner && fchown(p.file.fd, old.st_uid, old.st_gid) != 0)) {
        drop_temp(p.file);
        close(p.file.fd);
        p.file.fd = -1;
        p.file.temp_name[0] = '\0';
        p.file.unnamed = false;
        return Beside::cannot;
    }
    p.way = Way::beside;
    p.old_inode = old.st_ino;
    if (!p.appending) return Beside::begun;
    const bool copied =
        copy_contents(old_fd, p.file.fd, old.st_size) && lseek(p.file.fd, old.st_size, SEEK_SET) == old.st_size;
    return copied ? Beside::begun : Beside::failed;
}

// The old file itself, opened for writing as `fd` (the file read as
// old_fd, or the write is refused), once its old contents are backed up.
Failure begin_in_place(Pending& p, int old_fd, const struct stat& old, UniqueFd fd) {
    struct stat now {};
    if (fstat(fd.get(), &now) != 0) return write_failure();
    if (now.st_ino != old.st_ino || now.st_dev != old.st_dev) return host_failure(EAGAIN);
    p.file.fd = fd.release();
    if (Failure why = make_backup(p, old_fd, old.st_size)) return why;
    // An append's stream starts at the end, where its writes go.
    if (p.appending ? lseek(p.file.fd, 0, SEEK_END) < 0 : ftruncate(p.file.fd, 0) != 0) return write_failure();
    return {};
}

Failure begin_existing(Pending& p, const Target& t, bool append) {
    UniqueFd old_fd;
    const EntryOpen read{Freshness::settled, false, O_RDONLY | O_NONBLOCK, Missing::file, Intent::read};
    if (Failure why = open_entry(*t.file.drive, p.file.dir_fd, t.file.name, read, old_fd)) return why;
    struct stat old {};
    if (fstat(old_fd.get(), &old) != 0) return write_failure();
    if (!owner_may_write(old.st_mode)) return fault(DOSERR_ACCESS_DENIED);
    std::snprintf(p.host_name, sizeof p.host_name, "%s", std::string(t.listing->host_name(*t.entry)).c_str());
    p.appending = append;
    switch (begin_beside(p, old_fd.get(), old)) {
    case Beside::begun: return {};
    case Beside::failed: return write_failure();
    case Beside::cannot: break;
    }
    UniqueFd fd;
    const EntryOpen write{Freshness::settled, false, O_WRONLY | (append ? O_APPEND : 0) | O_NONBLOCK, Missing::file,
                          Intent::write};
    if (Failure why = open_entry(*t.file.drive, p.file.dir_fd, t.file.name, write, fd)) return why;
    return begin_in_place(p, old_fd.get(), old, std::move(fd));
}

Failure begin(Pending& p, const char* path, bool append) {
    Target t;
    if (Failure why = find(path, t)) return why;
    p.volume = t.file.drive->volume;
    p.dir = t.file.dir;
    p.file.dir_fd = p.dir->get();
    if (t.entry == nullptr) return begin_new_file(p, t);
    return begin_existing(p, t, append);
}

// ---- A host path ------------------------------------------------------------------

// The volume a host directory is on, as a drive's listings of it are keyed.
Volume host_volume(int dir_fd) {
    struct statx st {};
    Volume volume;
    if (statx(dir_fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &st) == 0) {
        volume.dev = makedev(st.stx_dev_major, st.stx_dev_minor);
        if (st.stx_mask & STATX_MNT_ID) volume.mount_id = st.stx_mnt_id;
    }
    return volume;
}

// The host file of that path, written over or made; never through a
// symbolic link in its last part, nor over anything but a regular file
// (ELOOP), nor over a file the process may not write (EACCES).
Failure begin_host(Pending& p, const std::string& host_path) {
    const size_t slash = host_path.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : host_path.substr(0, slash);
    const std::string name = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return host_failure(EISDIR);
    if (name.size() > NAME_MAX) return host_failure(ENAMETOOLONG);
    p.file.dir_fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (p.file.dir_fd < 0) return write_failure();
    p.volume = host_volume(p.file.dir_fd);
    std::snprintf(p.host_name, sizeof p.host_name, "%s", name.c_str());

    struct stat old {};
    if (fstatat(p.file.dir_fd, p.host_name, &old, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return write_failure();
        p.way = Way::new_file;
        return create_unnamed(p.file, O_WRONLY, 0666) ? Failure{} : write_failure();
    }
    if (S_ISDIR(old.st_mode)) return host_failure(EISDIR);
    if (!S_ISREG(old.st_mode)) return host_failure(ELOOP);
    if (faccessat(p.file.dir_fd, p.host_name, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) return write_failure();
    const int open_flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    UniqueFd old_fd(openat(p.file.dir_fd, p.host_name, O_RDONLY | open_flags));
    struct stat opened {};
    if (!old_fd.valid() || fstat(old_fd.get(), &opened) != 0) return write_failure();
    if (opened.st_ino != old.st_ino || !S_ISREG(opened.st_mode)) return host_failure(EAGAIN);
    switch (begin_beside(p, old_fd.get(), opened)) {
    case Beside::begun: return {};
    case Beside::failed: return write_failure();
    case Beside::cannot: break;
    }
    UniqueFd fd(openat(p.file.dir_fd, p.host_name, O_WRONLY | open_flags));
    if (!fd.valid()) return write_failure();
    return begin_in_place(p, old_fd.get(), opened, std::move(fd));
}

Pending* pending_of(FILE* stream) {
    if (stream == nullptr) return nullptr;
    for (Pending& p : pending) {
        if (p.stream == stream) return &p;
    }
    return nullptr;
}

// Every byte on the disk, then the change made.
bool finish(Pending& p) {
    const bool flushed = std::fflush(p.stream) == 0;
    const bool synced = flushed && fsync(p.file.fd) == 0;
    const bool closed = std::fclose(p.stream) == 0;
    p.stream = nullptr;
    if (!(flushed && synced && closed)) return false;
    switch (p.way) {
    case Way::new_file: return link_as(p.file, p.host_name);
    case Way::beside: return rename_over(p);
    case Way::in_place: drop_backup(p); return true;
    }
    return false;
}

// A stream over a file begun by `begin_file`, which records what it does in
// the slot it is given; nullptr with `failure` set and errno kept.
template <typename Begin>
FILE* open_whole(bool text, Begin begin_file, Failure& failure) {
    static const bool cleanup_installed = add_signal_cleanup(undo_all_from_signal);
    Pending* p = free_slot();
    if (!cleanup_installed || p == nullptr) {
        errno = EMFILE;
        failure = fault(DOSERR_TOO_MANY_FILES);
        return nullptr;
    }
    p->active = true;  // nothing to undo yet
    // Memory that runs out half way leaves the file as it was, as any
    // failure here does.
    try {
        failure = begin_file(*p);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        failure = fault(kDosErrNoMemory);
    }
    if (failure) {
        const int err = errno;
        abandon(*p);
        errno = err;
        return nullptr;
    }
    try {
        p->stream = writing_stream_through(p->file.fd, text);
    } catch (const std::bad_alloc&) {
        p->stream = nullptr;
    }
    if (p->stream == nullptr) {
        abandon(*p);
        errno = ENOMEM;
        failure = fault(kDosErrNoMemory);
        return nullptr;
    }
    return p->stream;
}

}  // namespace

void use_named_temp_files(bool on) { named_only = on; }

FILE* open_host_file_whole(const std::string& host_path) {
    Failure ignored;
    return open_whole(
        false,
        [&](Pending& p) {
            p.host = true;
            return begin_host(p, host_path);
        },
        ignored);
}

bool commit_whole(FILE* stream) {
    Pending* p = pending_of(stream);
    if (p == nullptr) {
        errno = EBADF;
        return false;
    }
    const bool done = finish(*p);
    const int err = errno;
    if (p->way != Way::in_place) forget_listing(p->file.dir_fd, p->volume);
    if (done) release(*p);
    else abandon(*p);
    errno = err;
    return done;
}

}  // namespace plat

FILE* dos_fopen_whole(const char* path, const char* mode) {
    using namespace plat;
    const std::string_view m = mode != nullptr ? mode : "";
    const bool known = (m == "wt" || m == "at" || m == "wb" || m == "ab" || m == "w" || m == "a");
    if (!known) {
        report(fault(kDosErrInvalidAccess));
        return nullptr;
    }
    if (path_on_image_drive(path)) {  // nothing on an image is written
        report(fault(DOSERR_ACCESS_DENIED));
        return nullptr;
    }
    const bool text = m.size() == 1 || m[1] == 't';
    // All the streams it can keep are open: no descriptor let go would
    // make room, so this is no shortage for with_descriptors to retry.
    if (free_slot() == nullptr) {
        report(fault(DOSERR_TOO_MANY_FILES));
        return nullptr;
    }
    FILE* stream = nullptr;
    const Failure why = with_descriptors([&] {
        Failure failed;
        stream = open_whole(
            text, [&](Pending& p) { return begin(p, path, m[0] == 'a'); }, failed);
        return failed;
    });
    if (stream == nullptr) report(why);
    return stream;
}

int dos_fcommit(FILE* stream) {
    using namespace plat;
    if (is_host_list_scratch(stream)) return keep_host_list_scratch(stream) ? 0 : -1;
    const Pending* p = pending_of(stream);
    if (p == nullptr) return report(fault(DOSERR_INVALID_HANDLE));
    const bool host = p->host;
    if (commit_whole(stream)) return 0;
    if (host) return -1;
    return report(errno_failure(errno, Missing::file, Intent::write));
}

void dos_fabandon(FILE* stream) {
    using namespace plat;
    if (is_host_list_scratch(stream)) {
        drop_host_list_scratch(stream);
        return;
    }
    Pending* p = pending_of(stream);
    if (p == nullptr) return;
    std::fclose(p->stream);
    p->stream = nullptr;
    forget_listing(p->file.dir_fd, p->volume);
    abandon(*p);
}
