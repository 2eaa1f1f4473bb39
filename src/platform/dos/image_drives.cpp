/*
 * Keeps a table with one slot for each drive and turns DOS paths into places on the FAT volumes
 * shown there. A slot counts as an image drive while it holds a volume. A caller first has
 * on_image_drive split a path into its drive and its parts from the root, then passes the result
 * to find_image_entry or image_entry_exists, which look it up on the volume. What the reader
 * reports on the way goes through image_failure, which makes DOS failures of it.
 */
#include "platform/dos/image_drives.h"

#include <array>

#include "platform/hostfs/drives.h"

namespace plat {

namespace {

// Above every device number the host gives (makedev's fit in 44 bits).
constexpr uint64_t kImageDevices = uint64_t{1} << 63;

std::array<ImageDrive, kDriveCount>& image_table() {
    static std::array<ImageDrive, kDriveCount> drives;
    return drives;
}

// The drive a path names by its prefix, else the current one; -1 for a
// prefix that is no drive letter.
int named_drive(const char* path) {
    if (path == nullptr || path[0] == '\0' || path[1] != ':') return current_drive();
    // Clearing bit 0x20 makes small letters capital: 'd' (0x64) becomes 'D' (0x44), drive 3.
    const char letter = static_cast<char>(path[0] & ~0x20);
    return letter >= 'A' && letter <= 'Z' ? letter - 'A' : -1;
}

}  // namespace

ImageDrive* image_drive(int drive) {
    if (drive < 0 || drive >= kDriveCount) return nullptr;
    ImageDrive& slot = image_table()[static_cast<size_t>(drive)];
    return slot.volume ? &slot : nullptr;
}

void map_image_drive(int drive, fat::VolumePtr volume, const std::string& image_path) {
    // The drive must be from 0 to kDriveCount - 1. Whatever the slot held is replaced, and the
    // working directory is the root again.
    image_table()[static_cast<size_t>(drive)] = ImageDrive{std::move(volume), image_path, "\\"};
}

void forget_image_drives() {
    for (ImageDrive& drive : image_table()) drive = ImageDrive{};
}

uint64_t image_device(int drive) { return kImageDevices | static_cast<uint64_t>(drive); }

bool on_image_drive(const char* path, LastPart last, ImageLocated& out, Failure& why) {
    out = ImageLocated{};
    why = {};
    // Host paths, by far the most, are told apart without parsing them.
    out.drive_number = named_drive(path);
    out.drive = image_drive(out.drive_number);
    if (out.drive == nullptr) return false;
    DosPath parsed;
    if (const int code = parse_dos_path(path, last, parsed)) {
        why = fault(code);
        return true;
    }
    out.trailing_separator = parsed.trailing_separator;
    std::span<const std::string> dir_parts = parsed.parts;
    // With a separator at its end the path names a directory, so no part is taken off as the
    // pattern.
    if (last == LastPart::pattern && !parsed.trailing_separator && !dir_parts.empty()) {
        out.pattern = dir_parts.back();
        dir_parts = dir_parts.first(dir_parts.size() - 1);
    }
    if (const int bad = normalize_dos_path(out.drive->cwd, parsed.absolute, dir_parts, out.parts)) why = fault(bad);
    return true;
}

bool path_on_image_drive(const char* path) { return image_drive(named_drive(path)) != nullptr; }

Failure image_failure(fat::Fault fault_met, Missing missing) {
    switch (fault_met) {
    case fat::Fault::none: return {};
    case fat::Fault::not_found: return fault(missing == Missing::file ? DOSERR_FILE_NOT_FOUND : DOSERR_PATH_NOT_FOUND);
    case fat::Fault::damaged: return fault(DOSERR_ACCESS_DENIED);
    case fat::Fault::unreadable: break;
    }
    return critical_fault(DOSERR_GENERAL);
}

Failure check_image(const ImageDrive& drive) {
    return fat::image_unchanged(*drive.volume) ? Failure{} : critical_fault(DOSERR_NOT_READY);
}

Failure find_image_entry(const ImageLocated& at, fat::DirEntry& out) {
    if (at.parts.empty()) return fault(DOSERR_FILE_NOT_FOUND);
    const fat::Volume& volume = *at.drive->volume;
    const std::span<const std::string> parts = at.parts;
    uint32_t directory = fat::kRootDirectory;
    // All but the last part must be directories, and one not found there is a missing path; only
    // the last part can be a missing file.
    const fat::Fault on_the_way = fat::find_directory(volume, parts.first(parts.size() - 1), directory);
    if (Failure why = image_failure(on_the_way, Missing::path)) return why;
    return image_failure(fat::find_entry(volume, directory, parts.back(), out), Missing::file);
}

Failure image_entry_exists(const ImageLocated& at) {
    // A changed image is plain absence here, not the critical failure check_image gives.
    if (!fat::image_unchanged(*at.drive->volume)) return fault(DOSERR_FILE_NOT_FOUND);
    if (at.parts.empty()) return {};
    fat::DirEntry entry;
    return find_image_entry(at, entry);
}

DosFileId image_file_id(const fat::DirEntry& entry) {
    // Cluster 5 with date 0x2A63 and time 0x58A3 gives 0x000000052A6358A3.
    return DosFileId{entry.place, uint64_t{entry.first_cluster} << 32 | uint32_t{entry.date} << 16 | entry.time};
}

}  // namespace plat
