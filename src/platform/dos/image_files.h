// Files of image drives read through handles.  Each handle is a descriptor
// of its own (an empty memory file, which no host file can be), so that it
// never takes a number a host file's handle has, and it stands for the
// file behind it until it is closed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/dos.h"
#include "platform/dos/image_drives.h"
#include "platform/fatimage/file.h"
#include "platform/hostfs/unique_fd.h"

namespace plat {

struct ImageFile {
    fat::VolumePtr volume;
    fat::FileExtent extent;
    FileIdentity identity{};  // the drive's device, and its entry's place
    std::atomic<int64_t> position{0};
};
using ImageFilePtr = std::shared_ptr<ImageFile>;

// Opens the file the path names on its image drive for reading; with a
// file id only that file (a changed image, or another file in its place,
// is not found).  A damaged file is refused as one that may not be read.
Failure open_image_file(const ImageLocated& at, std::optional<DosFileId> file_id, UniqueFd& out);

// The image file a handle reads, or nullptr for any other handle.  Safe
// on any thread.
ImageFilePtr image_file_of(int handle);
// Forgets the handle's file and closes the handle: false (and nothing
// done) for a handle that is no image file's.
bool close_image_file(int handle);

// Up to count bytes of the file from offset: the count read, or -1 with
// the failure reported (an image changed since as a file changed, a read
// of the image that failed as an I/O error).
int read_image_file(const ImageFile& file, void* buffer, unsigned count, int64_t offset);

}  // namespace plat
