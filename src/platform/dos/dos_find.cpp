// find-first / find-next.  A search keeps a snapshot of its directory's
// listing in a slot of a small table; the caller's record holds the slot,
// the slot's serial and the position, so copies of a record go on
// independently and a search survives the searches of a recursion.
#include "platform/dos/dos_find.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/dos.h"
#include "platform/dos/image_listing.h"
#include "platform/hostfs/dir_listing.h"
#include "platform/hostfs/dos_resolve.h"
#include "platform/hostfs/dos_wildcard.h"
#include "platform/hostfs/listing_prefetch.h"
#include "platform/runtime/seams.h"

namespace plat {

namespace {

// This bounds how many searches can be continued at once. When all slots hold live searches, a
// further one takes the slot of the search unused the longest, whose records then report no more
// files.
constexpr size_t kSearchSlots = 256;
constexpr uint8_t kRecordMark = 0xD5;
// Only these bits can keep an entry out of a search. Read-only and archive files are listed
// whatever the mask says.
constexpr uint8_t kMaskedBits = FA_HIDDEN | FA_SYSTEM | FA_DIREC;

struct Search {
    uint32_t serial = 0;  // 0: never used
    bool ended = false;   // reached its end: the slot is reused first
    uint64_t last_use = 0;
    ListingPtr listing;
    std::vector<EntryDetails> details;  // by entry of the listing
    std::vector<HostEntry> dots;        // "." and ".." of a subdirectory
    std::vector<EntryDetails> dot_details;
    PaddedName pattern{};
    uint8_t mask = 0;

    size_t size() const { return dots.size() + listing->entries.size(); }
    const HostEntry& at(size_t i) const { return i < dots.size() ? dots[i] : listing->entries[i - dots.size()]; }
    EntryDetails details_at(size_t i) const {
        if (i < dots.size()) return dot_details[i];
        const size_t at = i - dots.size();
        return at < details.size() ? details[at] : EntryDetails{};
    }
    bool wants(const HostEntry& entry) const {
        return (entry.attrib & kMaskedBits & ~mask) == 0 && wildcard_matches(pattern, padded_name(entry.dos_name));
    }
};

struct SearchTable {
    std::array<Search, kSearchSlots> slots;
    // Starts at 1 because serial 0 marks a slot that was never used.
    uint32_t next_serial = 1;
    uint64_t clock = 0;
};

SearchTable& table() {
    static SearchTable instance;
    return instance;
}

// What the record's reserved bytes hold: the search, and the file id of
// the entry found.
struct RecordState {
    uint16_t slot = 0;
    uint32_t serial = 0;
    uint32_t position = 0;
};
// The bytes before it are the mark (1), slot (2), serial (4) and position (4): 1 + 2 + 4 + 4 = 11.
constexpr size_t kFileIdAt = 11;

void store(FindRecord* record, const RecordState& state, DosFileId file_id) {
    std::memset(record->reserved, 0, sizeof record->reserved);
    record->reserved[0] = kRecordMark;
    std::memcpy(record->reserved + 1, &state.slot, sizeof state.slot);
    std::memcpy(record->reserved + 3, &state.serial, sizeof state.serial);
    std::memcpy(record->reserved + 7, &state.position, sizeof state.position);
    std::memcpy(record->reserved + kFileIdAt, &file_id.inode, sizeof file_id.inode);
    std::memcpy(record->reserved + kFileIdAt + 8, &file_id.version, sizeof file_id.version);
}
static_assert(kFileIdAt + 2 * sizeof(uint64_t) <= sizeof FindRecord::reserved);

// Checks only the mark and the slot's range, which makes the slot usable as an index. Callers that
// go on to the search must still compare the serial.
std::optional<RecordState> load(const FindRecord* record) {
    if (record->reserved[0] != kRecordMark) return std::nullopt;
    RecordState state;
    std::memcpy(&state.slot, record->reserved + 1, sizeof state.slot);
    std::memcpy(&state.serial, record->reserved + 3, sizeof state.serial);
    std::memcpy(&state.position, record->reserved + 7, sizeof state.position);
    if (state.slot >= kSearchSlots) return std::nullopt;
    return state;
}

// A free or ended slot if there is one, else the one unused the longest.
uint16_t claim_slot() {
    auto& slots = table().slots;
    size_t best = 0;
    for (size_t i = 1; i < slots.size(); ++i) {
        const bool free_i = slots[i].serial == 0 || slots[i].ended;
        const bool free_best = slots[best].serial == 0 || slots[best].ended;
        // A free slot beats a live one; between two of the same kind the older use wins. Equal
        // ages keep the lower index.
        if (free_i != free_best ? free_i : slots[i].last_use < slots[best].last_use) best = i;
    }
    return static_cast<uint16_t>(best);
}

void fill(FindRecord* record, const HostEntry& entry, const EntryDetails& details) {
    record->attrib = entry.attrib;
    record->time = details.stamp.time;
    record->date = details.stamp.date;
    record->size = details.size;
    std::memset(record->name, 0, sizeof record->name);
    const std::string_view name = entry.dos_name;
    // At most size - 1 bytes are copied over the zeroed field, so the name stays terminated.
    std::memcpy(record->name, name.data(), std::min(name.size(), sizeof record->name - 1));
}

int advance(FindRecord* record, Search& search, RecordState state) {
    search.last_use = ++table().clock;
    for (size_t i = state.position; i < search.size(); ++i) {
        if (!search.wants(search.at(i))) continue;
        fill(record, search.at(i), search.details_at(i));
        state.position = static_cast<uint32_t>(i + 1);
        store(record, state, DosFileId{search.at(i).inode, search.details_at(i).version});
        return 0;
    }
    search.ended = true;
    state.position = static_cast<uint32_t>(search.size());
    store(record, state, DosFileId{});
    set_last_error(DOSERR_NO_MORE_FILES);
    return DOSERR_NO_MORE_FILES;
}

HostEntry dot_entry(const char* name) {
    HostEntry entry;
    entry.dos_name = name;
    entry.attrib = FA_DIREC;
    return entry;
}

// A search's place for the tests' holds: "C:\DIR\*.*".
void hold_for_search(int drive_number, std::span<const std::string> parts, const std::string& pattern) {
    if (seams().hold == nullptr) return;
    const std::string dir = join_dos_dir(parts);
    const std::string full =
        std::string(1, static_cast<char>('A' + drive_number)) + ":" + dir + (parts.empty() ? "" : "\\") + pattern;
    hold_point(HoldPoint::find_first, full.c_str());
}

// An image drive's directory, as stored: its own "." and "..".
Failure open_image_search(const ImageLocated& at, Search& search) {
    if (at.pattern.empty()) return fault(DOSERR_FILE_NOT_FOUND);
    hold_for_search(at.drive_number, at.parts, at.pattern);
    ImageListing found;
    if (Failure why = list_image_directory(at, (search.mask & FA_LABEL) != 0, found)) return why;
    search.listing = std::move(found.listing);
    search.details = std::move(found.details);
    search.dots = std::move(found.dots);
    search.dot_details = std::move(found.dot_details);
    search.pattern = padded_pattern(at.pattern);
    return {};
}

// The listing to search and, in a subdirectory, its "." and "..".  A search
// of a pattern that wants directories is most likely a walk: theirs are
// read ahead.  One of a single name (whether the list file's name is a
// directory) is not: reading ahead below the start directory, which the
// walk may never enter, took the workers from the walk.
Failure open_search(const char* path, Search& search) {
    ImageLocated at;
    if (Failure why; on_image_drive(path, LastPart::pattern, at, why)) return why ? why : open_image_search(at, search);
    Located located;
    if (Failure why = locate(path, LastPart::pattern, located)) return why;
    if (located.pattern.empty()) return fault(DOSERR_FILE_NOT_FOUND);
    hold_for_search(located.drive_number, located.parts, located.pattern);
    DirHandle dir, parent;
    if (Failure why = open_directory(*located.drive, located.parts, dir, &parent)) return why;
    // The directory above tells the time of "..", and is let go before the
    // listing is read: one descriptor less.
    struct stat above {};
    if (!located.parts.empty() && fstat(parent->get(), &above) != 0)
        return errno_failure(errno, Missing::path, Intent::read);
    parent.reset();
    Failure why;
    const bool one_name =
        located.pattern.find_first_of("*?") == std::string::npos && located.pattern != "." && located.pattern != "..";
    if (one_name) search.listing = look_up_one_name(dir->get(), located.drive->volume, located.pattern, search.details);
    if (!search.listing)
        search.listing = list_directory(dir->get(), located.drive->volume, Freshness::fresh, why, &search.details);
    if (why) return why.critical || why.code == DOSERR_TOO_MANY_FILES ? why : fault(DOSERR_PATH_NOT_FOUND);
    // Reading ahead holds descriptors: none once they ran short, and none
    // for a search of one name.
    if ((search.mask & FA_DIREC) && keeping_directories() && located.pattern.find_first_of("*?") != std::string::npos)
        prefetch_subdirectories(located.drive_number, located.parts, dir, *search.listing, located.drive->volume);

    search.dots.clear();
    search.dot_details.clear();
    if (!located.parts.empty()) {
        search.dots = {dot_entry("."), dot_entry("..")};
        search.dot_details = {EntryDetails{0, search.listing->stamp},
                              EntryDetails{0, pack_mtime(above.st_mtim.tv_sec)}};
    }
    search.pattern = padded_pattern(located.pattern);
    return {};
}

}  // namespace

// Only the slots ever used: a fresh table of them all costs a fuzz input
// a tenth of its time.
void reset_searches() {
    SearchTable& searches = table();
    for (Search& search : searches.slots)
        if (search.serial != 0) search = Search{};
    searches.next_serial = 1;
    searches.clock = 0;
}

}  // namespace plat

int dos_find_first(const char* path, int attrib_mask, FindRecord* record) {
    using namespace plat;
    Search search;
    Failure why = with_descriptors([&] {
        search = Search{};
        search.mask = static_cast<uint8_t>(attrib_mask);
        return open_search(path, search);
    });
    if (why) {
        report(why);
        return why.code;
    }
    SearchTable& searches = table();
    RecordState state;
    state.slot = claim_slot();
    state.serial = searches.next_serial++;
    if (searches.next_serial == 0) searches.next_serial = 1;
    Search& slot = searches.slots[state.slot];
    slot = std::move(search);
    slot.serial = state.serial;

    if (advance(record, slot, state) != 0) {
        set_last_error(DOSERR_FILE_NOT_FOUND);
        return DOSERR_FILE_NOT_FOUND;
    }
    return 0;
}

DosFileId dos_find_file_id(const FindRecord* record) {
    DosFileId file_id;
    if (!plat::load(record)) return file_id;
    std::memcpy(&file_id.inode, record->reserved + plat::kFileIdAt, sizeof file_id.inode);
    std::memcpy(&file_id.version, record->reserved + plat::kFileIdAt + 8, sizeof file_id.version);
    return file_id;
}

int dos_find_next(FindRecord* record) {
    using namespace plat;
    const std::optional<RecordState> state = load(record);
    // A different serial means the slot now belongs to another search, whose entries must not
    // appear in this record.
    if (!state || table().slots[state->slot].serial != state->serial) {
        set_last_error(DOSERR_NO_MORE_FILES);
        return DOSERR_NO_MORE_FILES;
    }
    return advance(record, table().slots[state->slot], *state);
}

int dos_find_totals(const FindRecord* record, int64_t cluster_bytes, FindTotals* out) {
    using namespace plat;
    *out = FindTotals{0, 0, 0};
    const std::optional<RecordState> state = load(record);
    if (!state || table().slots[state->slot].serial != state->serial) return DOSERR_NO_MORE_FILES;
    const Search& search = table().slots[state->slot];
    // The position alone can't tell: it also equals the size while the record still holds the
    // listing's last entry, which must be counted.
    if (search.ended && state->position >= search.size()) return 0;  // find-next found no more
    const int64_t cluster = std::max<int64_t>(cluster_bytes, 1);
    // The stored position is one past the entry in the record, so one step back includes that
    // entry in the totals.
    const size_t from = std::max<size_t>(state->position, 1) - 1;
    for (size_t i = std::max(from, search.dots.size()); i < search.size(); ++i) {
        const HostEntry& entry = search.at(i);
        if (!search.wants(entry)) continue;
        if (entry.attrib & FA_DIREC) {
            out->directories += 1;
        } else {
            out->files += 1;
            // Rounds up to whole clusters: 5 bytes in clusters of 4 give (5 + 3) / 4 = 2, and an
            // empty file gives 0.
            out->file_clusters += (search.details_at(i).size + cluster - 1) / cluster;
        }
    }
    return 0;
}
