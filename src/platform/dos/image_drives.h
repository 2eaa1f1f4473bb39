// Drives that show a FAT volume of a disk image file: the table of them,
// and DOS paths on them.  The DOS services hand what they are asked about
// such a drive to the image reader (platform/fatimage) instead of the host
// filesystem machinery: no listing cache, no read-ahead, no batch reads, no
// watches; nothing on them is ever written.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/fatimage/directory.h"
#include "platform/fatimage/volume.h"
#include "platform/hostfs/dos_path.h"
#include "platform/hostfs/failure.h"

namespace plat {

struct ImageDrive {
    fat::VolumePtr volume;
    std::string image_path;  // the image file's canonical host path
    std::string cwd = "\\";  // as a host drive's
};

// The image drive (0 = A), or nullptr.
ImageDrive* image_drive(int drive);
// Shows the volume as the drive from now on.
void map_image_drive(int drive, fat::VolumePtr volume, const std::string& image_path);
void forget_image_drives();

// The device number of an image drive's files (dos_drive_device): one of
// its own, which no host device has.
uint64_t image_device(int drive);

// A DOS path on an image drive, applied to its working directory.
struct ImageLocated {
    ImageDrive* drive = nullptr;
    int drive_number = 0;
    std::vector<std::string> parts;  // canonical, from the root
    std::string pattern;             // the last part, for LastPart::pattern
    bool trailing_separator = false;
};
// Whether the path names an image drive (by its prefix, else the current
// drive is one).  Then `why` says whether it could be taken, and `out`
// where it leads.
bool on_image_drive(const char* path, LastPart last, ImageLocated& out, Failure& why);

// Whether the path names an image drive, whatever follows its prefix.
bool path_on_image_drive(const char* path);

// How the DOS calls report what the reader met: a missing name as DOS
// reports it for a file or a directory on the way, damage as a place that
// may not be entered or read (access denied), an image file that cannot be
// read as an I/O error (critical).
Failure image_failure(fat::Fault fault, Missing missing);
// A critical failure, as for a drive whose root is gone, when the image
// file has changed since it was mapped: what the drive showed is no more.
Failure check_image(const ImageDrive& drive);

// The entry a file path (not the root) names, a directory or a file.
Failure find_image_entry(const ImageLocated& at, fat::DirEntry& out);
// Whether what the path names is there (the root always is); an image
// changed since it was mapped holds nothing that was found in it.
Failure image_entry_exists(const ImageLocated& at);
// Which file an entry is, as dos_find_file_id gives it: the place of its
// entry, and its first cluster (a life of its own) with its date and time.
DosFileId image_file_id(const fat::DirEntry& entry);

}  // namespace plat
