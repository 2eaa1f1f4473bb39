// The host path of a file a drive shows: the name the host's own tools
// know it by.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/dos.h"
#include "platform/dos/dos_errors.h"

namespace plat {

// The absolute host path of the file the DOS path leads to, only while it
// leads to the file `file_id` of its drive (dos_find_file_id): a path that
// now leads to another file (one put in its place, a namesake) or to none
// fails with DOSERR_FILE_NOT_FOUND (DOSERR_PATH_NOT_FOUND when a directory
// on the way is gone), as the _id calls do.  The path is put
// together from the host names of the drive's root and of each directory
// on the way, and is checked to lead to that very file as the host
// resolves it; `st` (optional) gets the file's status as it was then.
// Never runs the critical-error hook.
//
// The id holds the inode's version too: a file removed and another given
// its freed inode number, or the file with its status changed, is another.
Failure host_path_of(const char* dos_path, DosFileId file_id, std::string& out, struct stat* st = nullptr);

}  // namespace plat
