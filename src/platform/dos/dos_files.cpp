// Opening files by DOS path: for reading, and for writing or creating.
#include "platform/dos/dos_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>
#include <string>

#include "platform/dos.h"
#include "platform/dos/image_files.h"
#include "platform/hostfs/dir_listing.h"
#include "platform/hostfs/dos_resolve.h"
#include "platform/hostfs/file_version.h"

namespace plat {

namespace {

// DOS refuses to write a read-only file; the mode is read from the open
// file, as a listing can be older than a chmod.  Truncation waits until the
// file is known to be the one named.
Failure prepare_for_writing(WriteMode mode, UniqueFd& fd) {
    struct stat st {};
    Failure why;
    if (fstat(fd.get(), &st) != 0) why = errno_failure(errno, Missing::file, Intent::write);
    else if (!owner_may_write(st.st_mode)) why = fault(DOSERR_ACCESS_DENIED);
    else if (mode == WriteMode::truncate && ftruncate(fd.get(), 0) != 0)
        why = errno_failure(errno, Missing::file, Intent::write);
    if (why) fd.reset();
    return why;
}

Failure open_once_for_reading(const char* path, UniqueFd& out, std::optional<DosFileId> file_id) {
    FileTarget target;
    if (Failure why = open_parent(path, target)) return why;
    if (target.name.empty()) return fault(DOSERR_ACCESS_DENIED);
    // A listing made just after a change may be used: what is opened must
    // be the inode the listing shows, and a name it lacks is looked for again.
    const EntryOpen how{Freshness::cached, false, O_RDONLY | O_NONBLOCK, Missing::file, Intent::read};
    HostEntry entry;
    uint64_t version = 0;
    if (Failure why = open_entry(*target.drive, target.dir->get(), target.name, how, out, &entry, nullptr, nullptr,
                                 file_id ? &version : nullptr))
        return why;
    if (file_id && (entry.inode != file_id->inode || !same_life(version, file_id->version))) {
        out.reset();
        return fault(DOSERR_FILE_NOT_FOUND);
    }
    return {};
}

Failure open_once_for_writing(const char* path, WriteMode mode, UniqueFd& out) {
    FileTarget target;
    if (Failure why = open_parent(path, target)) return why;
    if (target.name.empty()) return fault(DOSERR_ACCESS_DENIED);
    const Drive& drive = *target.drive;
    const int dir = target.dir->get();
    const int flags = O_WRONLY | O_NONBLOCK | (mode == WriteMode::append ? O_APPEND : 0);

    Failure why;
    const ListingPtr listing = list_directory(dir, drive.volume, Freshness::settled, why);
    if (why) return why;
    if (const HostEntry* entry = listing->find(target.name)) {
        if (entry->is_directory()) return fault(DOSERR_ACCESS_DENIED);
        const EntryOpen how{Freshness::settled, false, flags, Missing::file, Intent::write};
        why = open_entry(drive, dir, target.name, how, out);
        if (!why) return prepare_for_writing(mode, out);
        if (why.code != DOSERR_FILE_NOT_FOUND) return why;
    }

    // A new file, named as DOS names it, only in a directory its owner may
    // write: the same answer as for a file, also to root.  O_EXCL: a host
    // entry of that name that the drive does not show by it (a link, a
    // FIFO, a case twin) is never opened.
    struct stat st {};
    if (fstat(dir, &st) != 0) return errno_failure(errno, Missing::path, Intent::write);
    if (!owner_may_write(st.st_mode)) return fault(DOSERR_ACCESS_DENIED);
    const int fd = open_beneath(dir, target.name, flags | O_CREAT | O_EXCL, 0666, drive.volume, false, st);
    const int err = errno;
    forget_listing(dir, drive.volume);
    if (fd < 0) return errno_failure(err, Missing::file, Intent::write);
    out.reset(fd);
    return {};
}

}  // namespace

bool owner_may_write(mode_t mode) { return (mode & S_IWUSR) != 0; }

std::string private_name(const char* what) {
    static std::mt19937_64 random{std::random_device{}()};
    char name[48];
    std::snprintf(name, sizeof name, ".koz-%016llx.%s", static_cast<unsigned long long>(random()), what);
    return name;
}

Failure open_file_for_reading(const char* path, UniqueFd& out, std::optional<DosFileId> file_id) {
    ImageLocated at;
    if (Failure why; on_image_drive(path, LastPart::name, at, why))
        return why ? why : open_image_file(at, file_id, out);
    return with_descriptors([&] { return open_once_for_reading(path, out, file_id); });
}

Failure open_file_for_writing(const char* path, WriteMode mode, UniqueFd& out) {
    if (path_on_image_drive(path)) return fault(DOSERR_ACCESS_DENIED);  // nothing on an image is written
    return with_descriptors([&] { return open_once_for_writing(path, mode, out); });
}

}  // namespace plat
