// Resolution of DOS paths beneath a drive's root: one component at a time,
// through the names the drive shows, never through a symbolic link and
// never onto another mount.
#pragma once

#include <sys/stat.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hostfs/dir_listing.h"
#include "platform/hostfs/dos_path.h"
#include "platform/hostfs/drives.h"
#include "platform/hostfs/failure.h"
#include "platform/hostfs/kept_dirs.h"
#include "platform/hostfs/unique_fd.h"

namespace plat {

// Opens the host name in dir_fd without following a link or crossing a
// mount (openat2 beneath dir_fd, or openat with O_NOFOLLOW and checks where
// the kernel lacks it), then requires a directory or a regular file on the
// volume.  Returns the descriptor with its status in st (and its
// file_version, where asked), or -1 with errno.
int open_beneath(int dir_fd, std::string_view host_name, int flags, mode_t mode, const Volume& volume, bool directory,
                 struct stat& st, uint64_t* version = nullptr);
// A regular file (or a directory) by its host path below the directory
// root_fd (names joined by '/'), in one call: never out of it, through a link or onto
// another mount.  Only where the kernel has openat2 (beneath_paths); -1
// with errno otherwise.
bool beneath_paths(int root_fd);
int open_path_beneath(int root_fd, const char* host_path, int flags, const Volume& volume, struct stat& st,
                      bool directory, uint64_t* version = nullptr);
// Acts as on a kernel without openat2 (tests), or detects again (false).
void use_openat_fallback(bool on);

// Where the descriptors ran out: what reading ahead holds is let go.
void stop_reading_ahead();

// A step that failed for want of descriptors, made again once reading
// ahead has stopped and while the kept directories have descriptors to let
// go: what is asked for comes before what is kept for speed.  On the
// thread that resolves DOS paths.
template <typename Step>
Failure with_descriptors(Step step) {
    Failure why = step();
    if (why.code != DOSERR_TOO_MANY_FILES) return why;
    stop_reading_ahead();
    why = step();
    while (why.code == DOSERR_TOO_MANY_FILES && let_kept_descriptors_go()) why = step();
    return why;
}

// A critical failure when the drive's root directory has been removed.
Failure check_root(const Drive& drive);

// How one entry of a directory is to be opened.
struct EntryOpen {
    Freshness freshness;
    bool directory;  // a directory (O_PATH) or a regular file
    int flags;
    Missing missing;  // what a missing name is reported as
    Intent intent;
};
// Opens the entry with that DOS name, checking that it is still the entry
// the listing showed; a name that is missing from a racy listing or that has
// changed since it was listed is looked up once more in a fresh listing.
// `listing` (optional) gets the listing the name was found in.  With
// `read_ahead`, a directory may come as the handle reading ahead opened it
// by (then `out` stays empty).  `version` (optional) gets the file_version
// of what was opened.
Failure open_entry(const Drive& drive, int dir_fd, std::string_view dos_name, const EntryOpen& how, UniqueFd& out,
                   HostEntry* entry = nullptr, ListingPtr* listing = nullptr, DirHandle* read_ahead = nullptr,
                   uint64_t* version = nullptr);

// Opens the directory of the DOS names parts (canonical, from the root) as
// an O_PATH descriptor; parent (optional) gets the directory above it,
// nullptr for the root.
Failure open_directory(const Drive& drive, std::span<const std::string> parts, DirHandle& out,
                       DirHandle* parent = nullptr, KeptDirPtr* kept = nullptr);

// A path's drive and its canonical directory names from the root.
struct Located {
    Drive* drive = nullptr;
    int drive_number = 0;
    std::vector<std::string> parts;
    std::string pattern;  // the last part, for LastPart::pattern
    bool trailing_separator = false;
};
// Parses a path and applies it to its drive's working directory.  With
// LastPart::pattern the last part is kept aside as `pattern`.
Failure locate(const char* path, LastPart last, Located& out);

// The directory holding a file path's last part, opened, and that part.
struct FileTarget {
    Drive* drive = nullptr;
    DirHandle dir;
    std::string name;  // "" when the path is the root directory itself
};
Failure open_parent(const char* path, FileTarget& out);

}  // namespace plat
