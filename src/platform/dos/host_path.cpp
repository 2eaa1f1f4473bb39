#include "platform/dos/host_path.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <span>

#include "platform/dos.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/image_drives.h"
#include "platform/hostfs/dos_resolve.h"
#include "platform/hostfs/dos_stamp.h"
#include "platform/hostfs/file_version.h"

namespace plat {

namespace {

// The host names from the drive's root down to the directory, joined.
std::string host_dirs(const KeptDir* dir) {
    std::string path;
    for (const KeptDir* level = dir; level != nullptr && level->parent; level = level->parent.get())
        path = "/" + level->host_name + path;
    return path;
}

}  // namespace

Failure host_path_of(const char* dos_path, DosFileId file_id, std::string& out, struct stat* status) {
    out.clear();
    Located located;
    if (Failure why = locate(dos_path, LastPart::name, located)) return why;
    if (located.trailing_separator || located.parts.empty()) return fault(DOSERR_FILE_NOT_FOUND);
    const Drive& drive = *located.drive;
    const std::span<const std::string> parts = located.parts;

    DirHandle dir;
    KeptDirPtr kept;
    if (Failure why = open_directory(drive, parts.first(parts.size() - 1), dir, nullptr, &kept)) return why;
    // O_PATH: a file the process may not read has a host path all the same.
    const EntryOpen how{Freshness::cached, false, O_PATH, Missing::file, Intent::read};
    UniqueFd file;
    HostEntry entry;
    ListingPtr listing;
    uint64_t version = 0;
    if (Failure why = open_entry(drive, dir->get(), parts.back(), how, file, &entry, &listing, nullptr, &version))
        return why;
    if (entry.inode != file_id.inode || version != file_id.version) return fault(DOSERR_FILE_NOT_FOUND);

    const std::string root = drive.host_root == "/" ? "" : drive.host_root;
    std::string path = root + host_dirs(kept.get()) + "/" + std::string(listing->host_name(entry));
    // The names were right when each was looked up; the whole path must
    // still lead to the file now, as any tool of the host will resolve it.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || static_cast<uint64_t>(st.st_ino) != file_id.inode ||
        static_cast<uint64_t>(st.st_dev) != drive.volume.dev || !S_ISREG(st.st_mode))
        return fault(DOSERR_FILE_NOT_FOUND);
    out = std::move(path);
    if (status != nullptr) *status = st;
    return {};
}

}  // namespace plat

int dos_host_dir_path(const char* dos_path, char* out, size_t room) {
    using namespace plat;
    Located located;
    Failure why = locate(dos_path, LastPart::name, located);
    DirHandle dir;
    KeptDirPtr kept;
    if (!why) why = open_directory(*located.drive, located.parts, dir, nullptr, &kept);
    std::string path;
    if (!why) {
        const std::string& root = located.drive->host_root;
        path = (root == "/" ? "" : root) + host_dirs(kept.get());
        if (path.empty()) path = "/";
        // The names were right when each was looked up; the path must lead
        // there still, as the host resolves it.
        struct stat named {};
        struct stat opened {};
        if (lstat(path.c_str(), &named) != 0 || fstat(dir->get(), &opened) != 0 || named.st_ino != opened.st_ino ||
            named.st_dev != opened.st_dev || path.size() >= room)
            why = fault(DOSERR_PATH_NOT_FOUND);
    }
    if (why) {
        set_last_error(why.code);
        return -1;
    }
    std::memcpy(out, path.c_str(), path.size() + 1);
    return 0;
}

namespace plat {

namespace {

// The image file of the drive the DOS path names, while the path still
// leads there to the file `file_id` with that size and stamp, and the
// image is still the one mapped, under the path it was mapped by.
Failure image_path_of(const char* path, DosFileId file_id, int64_t size, uint16_t date, uint16_t time,
                      std::string& out) {
    ImageLocated at;
    Failure why;
    if (!on_image_drive(path, LastPart::name, at, why)) return fault(DOSERR_INVALID_DRIVE);
    fat::DirEntry entry;
    if (!why) why = image_entry_exists(at);
    if (!why) why = find_image_entry(at, entry);
    if (why) return why;
    if (entry.is_directory() || !(image_file_id(entry) == file_id) || entry.size != size || entry.date != date ||
        entry.time != time)
        return fault(DOSERR_FILE_NOT_FOUND);
    const fat::ImageIdentity& image = at.drive->volume->identity;
    struct stat st {};
    if (lstat(at.drive->image_path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_dev) != image.device || static_cast<uint64_t>(st.st_ino) != image.inode)
        return fault(DOSERR_FILE_NOT_FOUND);
    out = at.drive->image_path;
    return {};
}

int put_host_path(const std::string& host_path, char* out, size_t room) {
    if (host_path.size() >= room) {
        set_last_error(DOSERR_FILE_NOT_FOUND);
        return -1;
    }
    std::memcpy(out, host_path.c_str(), host_path.size() + 1);
    return 0;
}

}  // namespace

}  // namespace plat

bool dos_drive_is_image(int drive) { return plat::image_drive(drive) != nullptr; }

int dos_host_image(const char* path, DosFileId file_id, int64_t size, uint16_t date, uint16_t time, char* out,
                   size_t room) {
    using namespace plat;
    std::string image_path;
    if (Failure why = image_path_of(path, file_id, size, date, time, image_path)) {
        set_last_error(why.code);
        return -1;
    }
    return put_host_path(image_path, out, room);
}

int dos_host_path(const char* path, DosFileId file_id, int64_t size, uint16_t date, uint16_t time, char* out,
                  size_t room) {
    using namespace plat;
    if (path_on_image_drive(path)) {  // its files have none: the image is the host's
        set_last_error(DOSERR_FILE_NOT_FOUND);
        return -1;
    }
    std::string host_path;
    struct stat st {};
    if (Failure why = host_path_of(path, file_id, host_path, &st)) {
        set_last_error(why.code);
        return -1;
    }
    const PackedStamp stamp = pack_mtime(st.st_mtime);
    if (st.st_size != size || stamp.date != date || stamp.time != time) {
        set_last_error(DOSERR_FILE_NOT_FOUND);
        return -1;
    }
    return put_host_path(host_path, out, room);
}
