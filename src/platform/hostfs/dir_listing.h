// What a drive shows of one host directory: its visible entries under their
// DOS names, read once and cached while the directory stays unchanged.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hostfs/dos_names.h"
#include "platform/hostfs/dos_stamp.h"
#include "platform/hostfs/drives.h"
#include "platform/hostfs/failure.h"

namespace plat {

// One visible entry; its host name is kept by its listing (a cache of a
// million entries holds no string of its own for each).
#pragma pack(push, 4)
struct HostEntry {
    uint64_t inode = 0;
    uint32_t name_at = 0;  // in the listing's names; 0 is ""
    uint16_t name_length = 0;
    DosName dos_name;
    uint8_t attrib = 0;
    bool is_directory() const;
};
#pragma pack(pop)
static_assert(sizeof(HostEntry) == 28, "a cache holds up to a million");

// What a search reports of an entry besides its name: only listings read
// for a search keep it, the cache does not.
#pragma pack(push, 4)
struct EntryDetails {
    int64_t size = 0;
    PackedStamp stamp{};
    uint64_t version = 0;  // file_version: which life of its inode
};
#pragma pack(pop)

struct Listing {
    std::vector<HostEntry> entries;     // ascending DOS names
    std::vector<EntryDetails> details;  // by entry, until list_directory hands them to a search; else empty
    PackedStamp stamp{};                // the directory's own modification time
    // Changed so shortly before it was read that a change in the same clock
    // tick would leave its times as they are.
    bool racy = false;
    bool read_ahead = false;  // by a worker, which queued its subdirectories itself
    int64_t modified_ns = 0;  // the directory's times as seen just before reading
    int64_t changed_ns = 0;
    std::string names{'\0'};  // the entries' host names, each ended by a NUL

    const HostEntry* find(std::string_view dos_name) const;
    std::string_view host_name(const HostEntry& entry) const {
        return {names.data() + entry.name_at, entry.name_length};
    }
};
using ListingPtr = std::shared_ptr<const Listing>;

// Regular files and directories on the volume; no links, FIFOs, sockets,
// devices, nothing on another mount, and no drive's root.
bool is_visible(const struct statx& entry, const Volume& volume);

// How far a cached listing may be trusted.
enum class Freshness {
    cached,   // while the directory's times are unchanged (path traversal, and
              // opening for reading, which checks the inode it opened)
    settled,  // the same, unless the listing is racy (creating, deleting, access)
    fresh,    // never (find-first reports sizes and dates, which change unseen)
};

// Which directory a listing is of.
struct ListingKey {
    uint64_t dev = 0;
    uint64_t inode = 0;
    uint64_t mount_id = 0;
    bool operator==(const ListingKey&) const = default;
};
struct ListingKeyHash {
    size_t operator()(const ListingKey& key) const;
};
ListingKey listing_key(const struct stat& dir, const Volume& volume);

// A directory file at least this large holds hundreds of entries at least
// (a thousand short names on ext4): listing it takes a while.
constexpr int64_t kLargeDirectoryBytes = 32 * 1024;

// Reads the directory open as dir_fd from the host, whose status `dir` was
// taken just before, with each entry's details or not; safe on any
// thread.  With `large`, the inodes of its subdirectories of at least
// kLargeDirectoryBytes go there.  On failure returns nullptr and sets
// failure.
std::shared_ptr<Listing> read_host_listing(int dir_fd, const Volume& volume, const struct stat& dir, Failure& failure,
                                           bool details = true, std::vector<uint64_t>* large = nullptr);

// The listing of the directory open as dir_fd (an O_PATH descriptor is
// enough); when fresh, its entries' details go to `details` (by entry).  The
// listing is the one cached, so it keeps none itself.  On failure returns
// nullptr and sets failure.
ListingPtr list_directory(int dir_fd, const Volume& volume, Freshness freshness, Failure& failure,
                          std::vector<EntryDetails>* details = nullptr);
// The cached listing of a directory as it was last read, unchecked (the
// directory's times are not looked at); nullptr when none is cached.  For
// finding host names, where what is then opened is checked itself.
ListingPtr cached_listing(const ListingKey& key);
// The entry a DOS name is now, for a search of that name alone: found in
// the directory's cached listing while the directory's times are unchanged,
// its status read afresh (size, date, attributes, which life of its inode),
// into `details`.  An empty listing when the name is not in a listing that
// is not racy; nullptr when the directory must be read instead (no listing
// cached or the directory changed, the name not in a racy one, or now
// another file or none).  The deletion of many files of one large directory
// reads it once, not once for each look.
std::shared_ptr<Listing> look_up_one_name(int dir_fd, const Volume& volume, std::string_view dos_name,
                                          std::vector<EntryDetails>& details);
// Drops the cached listing of the directory after changing it.
void forget_listing(int dir_fd, const Volume& volume);
// After this program removed the entry of that inode, with the directory's
// status taken just before (dir_before): the cached listing, without the
// entry, stands for the directory as it is now, marked racy, so that only
// what checks the file it finds (a look-up of one name, a path, an open,
// a deletion) takes it.  Where the cached listing was not the directory's
// just before, it is dropped instead.
void note_entry_removed(int dir_fd, const Volume& volume, const struct stat& dir_before, uint64_t inode);
void clear_listing_cache();
// Directories read from the host so far (not served from the cache).
uint64_t listing_reads();

}  // namespace plat
