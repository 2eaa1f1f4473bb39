// An image directory as a search goes through it: the entries a listing
// of a host directory has, in the order DOS stores them.
#pragma once

#include <memory>
#include <vector>

#include "platform/dos/image_drives.h"
#include "platform/hostfs/dir_listing.h"

namespace plat {

struct ImageListing {
    std::shared_ptr<Listing> listing;   // the entries but "." and ".."
    std::vector<EntryDetails> details;  // by entry of the listing
    std::vector<HostEntry> dots;        // a subdirectory's "." and "..", as stored
    std::vector<EntryDetails> dot_details;
};

// The directory of at.parts, read now; volume labels only when asked for.
Failure list_image_directory(const ImageLocated& at, bool labels, ImageListing& out);

}  // namespace plat
