// Files written whole or not at all.  Until dos_fcommit has made the change,
// whatever ends the write (a failed write, a full disk, a signal, an exit),
// the file stays as it was, and a file that was not there is not there.
//
// A new file is written unnamed beside its place and linked in at the end.
// Writing over an old one writes the new file beside it and renames it over
// the old, with the old file's mode and owner.  Where that cannot be (the
// directory may not be written, the file has other names, its owner cannot
// be given) the file is written in place, with a copy of its old contents
// kept to put back.  An append remembers the old length and cuts back to it.
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "platform/dos/dos_files.h"
#include "platform/hostfs/dir_listing.h"
#include "platform/hostfs/dos_resolve.h"
#include "platform/runtime/signals.h"

namespace plat {

namespace {

enum class Way : uint8_t { new_file, renamed_over, in_place, appended };

// One file being written.  The signal handlers read it: its fields are set
// before it is marked active, and it is unmarked before they change.
struct Pending {
    std::atomic<bool> active{false};
    Way way = Way::new_file;
    FILE* stream = nullptr;
    int fd = -1;                    // the file written; the stream writes through a copy
    int dir_fd = -1;                // its directory
    bool unnamed = false;           // written unnamed (O_TMPFILE)
    char temp_name[32] = {};        // the named file beside it, "" while there is none
    char host_name[NAME_MAX + 1] = {};
    int backup_fd = -1;             // in place: the old contents
    off_t old_length = 0;           // in place and appended
    ino_t old_inode = 0;            // renamed over: the file that must still be there
    Volume volume;
    bool host = false;              // a host file, not a drive's: no DOS error, no critical error
};

constexpr size_t kMostPending = 4;
std::array<Pending, kMostPending> pending;
bool named_only = false;  // as on a filesystem without unnamed files (tests)

// ---- Putting back: safe in a signal handler ---------------------------------

void copy_back(int from, int to, off_t length) {
    char block[8192];
    for (off_t at = 0; at < length;) {
        const ssize_t got = pread(from, block, sizeof block, at);
        if (got <= 0) break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = pwrite(to, block + done, static_cast<size_t>(got - done), at + done);
            if (put <= 0) return;
            done += put;
        }
        at += got;
    }
    if (ftruncate(to, length) == 0) fsync(to);
}

void undo(const Pending& p) {
    switch (p.way) {
    case Way::new_file:
    case Way::renamed_over:
        if (p.temp_name[0] != '\0') unlinkat(p.dir_fd, p.temp_name, 0);
        break;
    case Way::in_place: copy_back(p.backup_fd, p.fd, p.old_length); break;
    case Way::appended:
        if (ftruncate(p.fd, p.old_length) == 0) fsync(p.fd);
        break;
    }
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

std::string random_temp_name() {
    static std::mt19937 random{std::random_device{}()};
    char name[32];
    std::snprintf(name, sizeof name, ".koz-%08x.tmp", static_cast<unsigned>(random()));
    return name;
}

// A named file of its own in dir, recorded in p before any signal can come.
int create_named(Pending& p, int dir_fd, mode_t mode) {
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = random_temp_name();
        SignalsHeld held;
        const int fd = openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            std::snprintf(p.temp_name, sizeof p.temp_name, "%s", name.c_str());
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// The file the new contents go to, beside the place they are meant for:
// unnamed where the filesystem can, so that nothing is left whatever ends
// the process.
int create_beside(Pending& p, int dir_fd, mode_t mode) {
    if (named_only) return create_named(p, dir_fd, mode);
    const int fd = openat(dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        p.unnamed = true;
        return fd;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return -1;
    return create_named(p, dir_fd, mode);
}

// The unnamed file under a name of its own beside its place.
bool name_unnamed(Pending& p) {
    const std::string link = "/proc/self/fd/" + std::to_string(p.fd);
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::string name = random_temp_name();
        SignalsHeld held;
        if (linkat(AT_FDCWD, link.c_str(), p.dir_fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            std::snprintf(p.temp_name, sizeof p.temp_name, "%s", name.c_str());
            p.unnamed = false;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// The finished new file takes its name, which nothing else may have taken
// meanwhile.
bool link_new_file(Pending& p) {
    SignalsHeld held;
    if (p.unnamed) {
        const std::string link = "/proc/self/fd/" + std::to_string(p.fd);
        return linkat(AT_FDCWD, link.c_str(), p.dir_fd, p.host_name, AT_SYMLINK_FOLLOW) == 0;
    }
    if (syscall(SYS_renameat2, p.dir_fd, p.temp_name, p.dir_fd, p.host_name, RENAME_NOREPLACE) == 0) {
        p.temp_name[0] = '\0';
        return true;
    }
    if (errno != ENOSYS && errno != EINVAL) return false;
    if (linkat(p.dir_fd, p.temp_name, p.dir_fd, p.host_name, 0) != 0) return false;
    unlinkat(p.dir_fd, p.temp_name, 0);
    p.temp_name[0] = '\0';
    return true;
}

// The finished file over the old one, if the old one is still the file
// that was there when the write began.
bool rename_over(Pending& p) {
    if (p.unnamed && !name_unnamed(p)) return false;
    struct stat now {};
    if (fstatat(p.dir_fd, p.host_name, &now, AT_SYMLINK_NOFOLLOW) != 0 || now.st_ino != p.old_inode) {
        errno = EEXIST;
        return false;
    }
    SignalsHeld held;
    if (renameat(p.dir_fd, p.temp_name, p.dir_fd, p.host_name) != 0) return false;
    p.temp_name[0] = '\0';
    return true;
}

// A copy of the whole file where nothing but this process can reach it:
// the temporary directory, else beside the file.
int copy_of(int fd, off_t length, int dir_fd) {
    const char* tmp = std::getenv("TMPDIR");
    int copy = open(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (copy < 0) copy = openat(dir_fd, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (copy < 0) return -1;
    off_t at = 0;
    while (at < length) {
        const ssize_t done = copy_file_range(fd, &at, copy, nullptr, static_cast<size_t>(length - at), 0);
        if (done <= 0) break;
    }
    if (at == length) return copy;
    // copy_file_range is not everywhere: plain reads and writes then.
    char block[65536];
    for (at = 0; at < length;) {
        const ssize_t got = pread(fd, block, sizeof block, at);
        if (got <= 0 || pwrite(copy, block, static_cast<size_t>(got), at) != got) {
            const int err = got < 0 || errno != 0 ? errno : ENOSPC;
            close(copy);
            errno = err;
            return -1;
        }
        at += got;
    }
    return copy;
}

Pending* free_slot() {
    for (Pending& p : pending) {
        if (!p.active.load() && p.stream == nullptr) return &p;
    }
    return nullptr;
}

void release(Pending& p) {
    p.active = false;
    for (int* fd : {&p.fd, &p.backup_fd, &p.dir_fd}) {
        if (*fd >= 0) close(*fd);
        *fd = -1;
    }
    p.stream = nullptr;
    p.way = Way::new_file;
    p.unnamed = false;
    p.temp_name[0] = '\0';
    p.host_name[0] = '\0';
    p.host = false;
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

// As DOS, a new file only in a directory its owner may write, named as DOS
// names it.
Failure begin_new_file(Pending& p, const Target& t) {
    struct stat dir {};
    if (fstat(p.dir_fd, &dir) != 0) return write_failure();
    if (!owner_may_write(dir.st_mode)) return fault(DOSERR_ACCESS_DENIED);
    std::snprintf(p.host_name, sizeof p.host_name, "%s", t.file.name.c_str());
    p.way = Way::new_file;
    p.fd = create_beside(p, p.dir_fd, 0666);
    return p.fd < 0 ? write_failure() : Failure{};
}

// Beside the old file when it can take its place as it is (one name, the
// same mode and owner); false for writing in place instead.
bool begin_beside(Pending& p, const struct stat& old) {
    if (old.st_nlink != 1) return false;
    p.way = Way::renamed_over;
    p.old_inode = old.st_ino;
    p.fd = create_beside(p, p.dir_fd, 0600);
    if (p.fd < 0) return false;
    const bool same_owner = old.st_uid == geteuid() && old.st_gid == getegid();
    if (fchmod(p.fd, old.st_mode & 07777) == 0 && (same_owner || fchown(p.fd, old.st_uid, old.st_gid) == 0))
        return true;
    undo(p);
    close(p.fd);
    p.fd = -1;
    p.temp_name[0] = '\0';
    p.unnamed = false;
    return false;
}

Failure begin_in_place(Pending& p, const Target& t, int old_fd, const struct stat& old) {
    p.backup_fd = copy_of(old_fd, old.st_size, p.dir_fd);
    if (p.backup_fd < 0) return write_failure();
    UniqueFd fd;
    const EntryOpen how{Freshness::settled, false, O_WRONLY | O_NONBLOCK, Missing::file, Intent::write};
    if (Failure why = open_entry(*t.file.drive, p.dir_fd, t.file.name, how, fd)) return why;
    p.way = Way::in_place;
    p.old_length = old.st_size;
    p.fd = fd.release();
    if (ftruncate(p.fd, 0) != 0) return write_failure();
    return {};
}

Failure begin_append(Pending& p, const Target& t) {
    UniqueFd fd;
    const EntryOpen how{Freshness::settled, false, O_WRONLY | O_APPEND | O_NONBLOCK, Missing::file, Intent::write};
    if (Failure why = open_entry(*t.file.drive, p.dir_fd, t.file.name, how, fd)) return why;
    struct stat st {};
    if (fstat(fd.get(), &st) != 0) return write_failure();
    if (!owner_may_write(st.st_mode)) return fault(DOSERR_ACCESS_DENIED);
    p.way = Way::appended;
    p.old_length = st.st_size;
    p.fd = fd.release();
    return {};
}

Failure begin_write_over(Pending& p, const Target& t) {
    UniqueFd old_fd;
    const EntryOpen how{Freshness::settled, false, O_RDONLY | O_NONBLOCK, Missing::file, Intent::read};
    if (Failure why = open_entry(*t.file.drive, p.dir_fd, t.file.name, how, old_fd)) return why;
    struct stat old {};
    if (fstat(old_fd.get(), &old) != 0) return write_failure();
    if (!owner_may_write(old.st_mode)) return fault(DOSERR_ACCESS_DENIED);
    std::snprintf(p.host_name, sizeof p.host_name, "%s", std::string(t.listing->host_name(*t.entry)).c_str());
    if (begin_beside(p, old)) return {};
    return begin_in_place(p, t, old_fd.get(), old);
}

Failure begin(Pending& p, const char* path, bool append) {
    Target t;
    if (Failure why = find(path, t)) return why;
    p.volume = t.file.drive->volume;
    p.dir_fd = fcntl(t.file.dir->get(), F_DUPFD_CLOEXEC, 0);
    if (p.dir_fd < 0) return write_failure();
    if (t.entry == nullptr) return begin_new_file(p, t);
    return append ? begin_append(p, t) : begin_write_over(p, t);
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

Failure host_failure(int err) {
    errno = err;
    return errno_failure(err, Missing::file, Intent::write);
}

// Written in place, as a drive's file with other names is: the old bytes
// kept to put back.
Failure begin_host_in_place(Pending& p, int old_fd, const struct stat& old) {
    p.backup_fd = copy_of(old_fd, old.st_size, p.dir_fd);
    if (p.backup_fd < 0) return write_failure();
    const int fd = openat(p.dir_fd, p.host_name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return write_failure();
    p.way = Way::in_place;
    p.old_length = old.st_size;
    p.fd = fd;
    struct stat now {};
    if (fstat(fd, &now) != 0) return write_failure();
    if (now.st_ino != old.st_ino || now.st_dev != old.st_dev) return host_failure(EAGAIN);
    if (ftruncate(p.fd, 0) != 0) return write_failure();
    return {};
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
    p.dir_fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (p.dir_fd < 0) return write_failure();
    p.volume = host_volume(p.dir_fd);
    std::snprintf(p.host_name, sizeof p.host_name, "%s", name.c_str());

    struct stat old {};
    if (fstatat(p.dir_fd, p.host_name, &old, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) return write_failure();
        p.way = Way::new_file;
        p.fd = create_beside(p, p.dir_fd, 0666);
        return p.fd < 0 ? write_failure() : Failure{};
    }
    if (S_ISDIR(old.st_mode)) return host_failure(EISDIR);
    if (!S_ISREG(old.st_mode)) return host_failure(ELOOP);
    if (faccessat(p.dir_fd, p.host_name, W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0) return write_failure();
    UniqueFd old_fd(openat(p.dir_fd, p.host_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat opened {};
    if (!old_fd.valid() || fstat(old_fd.get(), &opened) != 0) return write_failure();
    if (opened.st_ino != old.st_ino || !S_ISREG(opened.st_mode)) return host_failure(EAGAIN);
    if (begin_beside(p, opened)) return {};
    return begin_host_in_place(p, old_fd.get(), opened);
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
    const bool synced = flushed && fsync(p.fd) == 0;
    const bool closed = std::fclose(p.stream) == 0;
    p.stream = nullptr;
    if (!(flushed && synced && closed)) return false;
    switch (p.way) {
    case Way::new_file: return link_new_file(p);
    case Way::renamed_over: return rename_over(p);
    case Way::in_place:
    case Way::appended: return true;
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
    if ((failure = begin_file(*p))) {
        const int err = errno;
        undo(*p);
        release(*p);
        errno = err;
        return nullptr;
    }
    UniqueFd copy(fcntl(p->fd, F_DUPFD_CLOEXEC, 0));
    p->stream = copy.valid() ? writing_stream(std::move(copy), text) : nullptr;
    if (p->stream == nullptr) {
        undo(*p);
        release(*p);
        errno = ENOMEM;
        failure = fault(kDosErrNoMemory);
        return nullptr;
    }
    p->active = true;
    return p->stream;
}

}  // namespace

void use_named_temp_files(bool on) { named_only = on; }

FILE* open_host_file_whole(const std::string& host_path) {
    Failure ignored;
    return open_whole(false, [&](Pending& p) {
        p.host = true;
        return begin_host(p, host_path);
    }, ignored);
}

bool commit_whole(FILE* stream) {
    Pending* p = pending_of(stream);
    if (p == nullptr) {
        errno = EBADF;
        return false;
    }
    const bool done = finish(*p);
    const int err = errno;
    if (!done) undo(*p);
    if (p->way != Way::appended && p->way != Way::in_place) forget_listing(p->dir_fd, p->volume);
    release(*p);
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
    const bool text = m.size() == 1 || m[1] == 't';
    Failure why;
    FILE* stream = open_whole(text, [&](Pending& p) { return begin(p, path, m[0] == 'a'); }, why);
    if (stream == nullptr) report(why);
    return stream;
}

int dos_fcommit(FILE* stream) {
    using namespace plat;
    const Pending* p = pending_of(stream);
    if (p == nullptr) return report(fault(DOSERR_INVALID_HANDLE));
    const bool host = p->host;
    if (commit_whole(stream)) return 0;
    if (host) return -1;
    return report(errno_failure(errno, Missing::file, Intent::write));
}

void dos_fabandon(FILE* stream) {
    using namespace plat;
    Pending* p = pending_of(stream);
    if (p == nullptr) return;
    std::fclose(p->stream);
    p->stream = nullptr;
    undo(*p);
    forget_listing(p->dir_fd, p->volume);
    release(*p);
}
