/*
 * Reads one directory of a FAT image into the shape a search of a host directory uses. The image
 * is checked first, then the path is resolved and the stored entries are sorted into the listing
 * proper and the dots, each with its details alongside.
 */
#include "platform/dos/image_listing.h"

namespace plat {

Failure list_image_directory(const ImageLocated& at, bool labels, ImageListing& out) {
    // Cleared first, so after a failure the listing pointer is null, not left from an earlier
    // call.
    out = ImageListing{};
    if (Failure why = check_image(*at.drive)) return why;
    const fat::Volume& volume = *at.drive->volume;
    uint32_t directory = fat::kRootDirectory;
    if (Failure why = image_failure(fat::find_directory(volume, at.parts, directory), Missing::path)) return why;
    fat::DirEntries entries;
    if (Failure why = image_failure(fat::read_directory(volume, directory, entries), Missing::path)) return why;

    out.listing = std::make_shared<Listing>();
    for (const fat::DirEntry& stored : *entries) {
        if (stored.is_label() && !labels) continue;
        HostEntry entry;
        entry.dos_name = stored.name;
        entry.attrib = stored.attrib;
        const PackedStamp stamp{stored.date, stored.time};
        if (stored.name == "." || stored.name == "..") {
            out.dots.push_back(entry);  // all zero as a file id, as a host drive's
            out.dot_details.push_back(EntryDetails{0, stamp, 0});
            continue;
        }
        // The id is split: its inode goes into the entry, its version into the details. Both
        // vectors grow together, so one index serves both.
        const DosFileId id = image_file_id(stored);
        entry.inode = id.inode;
        out.listing->entries.push_back(entry);
        out.details.push_back(EntryDetails{stored.size, stamp, id.version});
    }
    return {};
}

}  // namespace plat
