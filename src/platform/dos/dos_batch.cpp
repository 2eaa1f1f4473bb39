// Many files read at once.  The caller's thread finds each file in its
// directory's listing, which costs no system call while the files come
// directory by directory; helper threads open the files and hand them over.
// Whatever is odd about a file (not listed, changed, unreadable) sends it
// back to the caller's thread, which opens it as dos_open_read_id does and so
// reports what it meets in the usual way.
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <span>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/image_files.h"
#include "platform/hostfs/batch_ways.h"
#include "platform/hostfs/dos_path.h"
#include "platform/hostfs/dos_resolve.h"
#include "platform/hostfs/file_version.h"
#include "platform/hostfs/helper_threads.h"
#include "platform/hostfs/listing_prefetch.h"
#include "platform/runtime/seams.h"

namespace plat {

namespace {

constexpr size_t kChunk = 64;
// Chunks waiting for the helpers: a thousand files keep four of them busy,
// and each file waiting holds its own record and its directory's (at 64
// chunks a scan of 50,000 files peaked 400 KB higher, and ran no faster).
constexpr size_t kMostChunks = 16;
constexpr size_t kMostEmptied = 8;  // chunks kept for their room
// Texts the batch's ways do not know, looked up in one batch before they
// are let go: the directories opened for them hold a descriptor each.
constexpr size_t kMostDirectories = 1024;
constexpr size_t kMostOpenDirectories = 256;
constexpr size_t kPathRoom = 81;
constexpr int kMostFiles = DOS_BATCH_MOST_FILES;
constexpr auto kWaitingCall = std::chrono::milliseconds(50);

// One file, found in its directory's listing: by the batch's way to the
// directory (which the batch keeps), or else in a directory opened for it,
// which the chunk it comes in keeps.
struct BatchDirectory;
struct Found {
    int32_t way = -1;
    const BatchDirectory* directory = nullptr;  // where it has no way
    std::string_view host_name;                 // in its directory's listing
    uint64_t inode = 0;
    uint64_t version = 0;  // what it must still be: the file id's
};

// Items for the helpers, a few at a time (a wake-up for each would cost
// more than finding it), each with its files found.
struct Chunk {
    std::vector<size_t> items;
    std::vector<size_t> firsts;  // each item's first in `files`
    std::vector<Found> files;
    // The directories of its files, each once while they come directory by
    // directory: one count of references a directory, not two a file.
    std::vector<std::shared_ptr<const BatchDirectory>> directories;
};

// A call of dos_share_work that a helper with no item may make.
struct SpareWork {
    void (*work)(void*, size_t) = nullptr;
    void* context = nullptr;
    size_t index = 0;
    std::atomic<size_t>* left = nullptr;  // the calls of its share not made yet
};

// What a helper takes next.
enum class Work { chunk, spare, none };

// Chunks from the caller's thread to the helpers, the items sent back, and
// the calls of dos_share_work that helpers without an item may make.
// Helpers stay until no chunk is left and none is being worked on, as one
// being worked on may still share work.  What any thread of the batch
// throws (memory that ran out) fails the batch: the chunks waiting are
// dropped, no more work is done, and the caller's thread throws it again
// once the helpers are gone, so that no exception leaves a helper.
class JobQueue {
public:
    explicit JobQueue(const DosFileBatch& batch) : batch_(batch) {
        emptied_.reserve(kMostEmptied);  // chunk_done on a helper never grows it
    }

    // False (the chunk dropped) once the batch has failed.
    bool push(Chunk chunk) {
        std::unique_lock lock(mutex_);
        while (!room_.wait_for(lock, kWaitingCall, [&] { return chunks_.size() < kMostChunks || failure_; }))
            call_waiting(lock);
        if (failure_) return false;
        chunks_.push_back(std::move(chunk));
        ready_.notify_one();
        return true;
    }
    void fail(std::exception_ptr error) {
        std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::move(error);
        failed_ = true;
        chunks_.clear();
        ready_.notify_all();
        room_.notify_all();
        spare_done_.notify_all();
    }
    bool failed() const { return failed_.load(std::memory_order_relaxed); }
    std::exception_ptr failure() {
        std::lock_guard lock(mutex_);
        return failure_;
    }
    Work next(Chunk& chunk, SpareWork& spare) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !spares_.empty() || !chunks_.empty() || (closed_ && busy_ == 0); });
        if (!spares_.empty()) {
            spare = spares_.front();
            spares_.pop_front();
            return Work::spare;
        }
        if (chunks_.empty()) return Work::none;
        chunk = std::move(chunks_.front());
        chunks_.pop_front();
        ++busy_;
        room_.notify_one();
        return Work::chunk;
    }
    // The chunk worked on; its room is kept for the caller's next ones.
    void chunk_done(Chunk& chunk) {
        chunk.items.clear();
        chunk.firsts.clear();
        chunk.files.clear();
        chunk.directories.clear();
        std::lock_guard lock(mutex_);
        if (emptied_.size() < kMostEmptied) emptied_.push_back(std::move(chunk));
        if (--busy_ == 0 && closed_) ready_.notify_all();
    }
    // A chunk to fill: one emptied by a helper, so that a chunk's room is
    // neither made on one thread and freed on another, nor grown item by
    // item.
    Chunk empty_chunk() {
        {
            std::lock_guard lock(mutex_);
            if (!emptied_.empty()) {
                Chunk chunk = std::move(emptied_.back());
                emptied_.pop_back();
                return chunk;
            }
        }
        Chunk chunk;
        chunk.items.reserve(kChunk);
        chunk.firsts.reserve(kChunk);
        chunk.files.reserve(kChunk + static_cast<size_t>(kMostFiles));
        return chunk;
    }
    void close() {
        std::lock_guard lock(mutex_);
        closed_ = true;
        ready_.notify_all();
    }
    // A helper is done; the last one done wakes the caller's thread.
    void helper_done() {
        std::lock_guard lock(mutex_);
        ++helpers_done_;
        room_.notify_all();
    }
    // Meanwhile the caller's thread makes shared calls too, its critical
    // errors deferred as the helpers' are.
    void wait_for_helpers(size_t helpers, std::atomic<bool>& critical) {
        std::unique_lock lock(mutex_);
        auto next_call = std::chrono::steady_clock::now() + kWaitingCall;
        while (helpers_done_ != helpers) {
            if (!spares_.empty()) {
                const SpareWork spare = spares_.front();
                spares_.pop_front();
                lock.unlock();
                make_here(spare, critical);
                lock.lock();
            } else {
                room_.wait_until(lock, next_call, [&] { return helpers_done_ == helpers || !spares_.empty(); });
            }
            if (std::chrono::steady_clock::now() >= next_call) {
                call_waiting(lock);
                next_call = std::chrono::steady_clock::now() + kWaitingCall;
            }
        }
    }
    void send_back(size_t item) {
        std::lock_guard lock(mutex_);
        sent_back_.push_back(item);
    }
    std::vector<size_t> take_sent_back() {
        std::lock_guard lock(mutex_);
        return std::move(sent_back_);
    }

    // The calls of one dos_share_work, for whoever is free; all of them or
    // none (`left` is the sharer's, gone once it throws).
    void offer(size_t count, void (*work)(void*, size_t), void* context, std::atomic<size_t>* left) {
        std::lock_guard lock(mutex_);
        const size_t before = spares_.size();
        try {
            for (size_t i = 0; i < count; ++i) spares_.push_back({work, context, i, left});
        } catch (...) {
            spares_.resize(before);
            throw;
        }
        ready_.notify_all();
        spare_done_.notify_all();  // threads waiting for their own calls may make these
        room_.notify_all();        // and so may the caller's
    }
    // A call to make while those of `left` are not all made; false once
    // they are.
    bool work_while_waiting(std::atomic<size_t>* left, SpareWork& spare) {
        std::unique_lock lock(mutex_);
        spare_done_.wait(lock, [&] { return *left == 0 || !spares_.empty(); });
        if (*left == 0) return false;
        spare = spares_.front();
        spares_.pop_front();
        return true;
    }
    // Once the batch has failed, the calls left count as made: their
    // sharer is waiting for them.
    void make(const SpareWork& spare) {
        if (!failed()) {
            try {
                spare.work(spare.context, spare.index);
            } catch (...) {
                fail(std::current_exception());
            }
        }
        if (spare.left->fetch_sub(1) == 1) {
            std::lock_guard lock(mutex_);  // the sharer is waiting, or about to check
            spare_done_.notify_all();
        }
    }

private:
    // Without the lock: what the caller does then may take a while.
    void call_waiting(std::unique_lock<std::mutex>& lock) {
        if (batch_.waiting == nullptr || failed()) return;
        lock.unlock();
        batch_.waiting(batch_.context);
        lock.lock();
    }

    void make_here(const SpareWork& spare, std::atomic<bool>& critical) {
        const int last_error = dos_last_error();
        defer_critical_errors(&critical);
        make(spare);
        defer_critical_errors(nullptr);
        set_last_error(last_error);
    }

    const DosFileBatch& batch_;
    std::mutex mutex_;
    std::condition_variable ready_;       // a chunk or a call to take, or the end
    std::condition_variable room_;        // room in the queue, or a helper done
    std::condition_variable spare_done_;  // a share's last call made, or calls offered
    std::deque<Chunk> chunks_;
    std::vector<Chunk> emptied_;
    std::deque<SpareWork> spares_;
    std::vector<size_t> sent_back_;
    size_t helpers_done_ = 0;
    size_t busy_ = 0;  // chunks being worked on
    bool closed_ = false;
    std::exception_ptr failure_;  // the first thrown
    std::atomic<bool> failed_{false};
};

// How many helpers open files at once: all of them, until an open meets
// the end of the descriptors; from then on fewer, down to one.
class OpenGate {
public:
    void enter() {
        if (!narrowed_.load(std::memory_order_acquire)) {
            ++open_;
            return;
        }
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return open_ < width_; });
        ++open_;
    }
    void leave() {
        --open_;
        if (narrowed_.load(std::memory_order_acquire)) {
            std::lock_guard lock(mutex_);
            room_.notify_all();
        }
    }
    // A helper's open met the end of the descriptors: one helper fewer at
    // once.  False when it was alone: waiting would bring none, and the
    // caller's thread is asked to let the descriptors it keeps go.
    bool narrow() {
        std::lock_guard lock(mutex_);
        const size_t open = open_;
        width_ = std::max<size_t>(1, std::min(width_, open - 1));
        narrowed_.store(true, std::memory_order_release);
        if (open <= 1) room_wanted_.store(true, std::memory_order_relaxed);
        return open > 1;
    }
    bool take_room_request() { return room_wanted_.exchange(false, std::memory_order_relaxed); }

private:
    std::mutex mutex_;
    std::condition_variable room_;
    std::atomic<size_t> open_{0};
    size_t width_ = SIZE_MAX;
    std::atomic<bool> narrowed_{false};
    std::atomic<bool> room_wanted_{false};
};

// The batch a helper thread works for: its shared work may go to the others.
thread_local JobQueue* helping = nullptr;

// A directory the batch's ways do not lead to (a listing on the way is not
// cached): opened, and listed.
struct BatchDirectory {
    DirHandle dir;
    ListingPtr listing;  // nullptr when the directory could not be opened or read
    Volume volume;
};

// Where the files of a text that the ways do not know as it is are: by the
// way of its canonical text, or in a directory opened for them.
struct TextDirectory {
    int32_t way = -1;
    std::shared_ptr<const BatchDirectory> opened;
};

// Strings looked up by their text, without a copy.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
template <typename T>
using ByText = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

// By the path up to its last backslash: within a batch the current drive
// and directories stay as they are, so equal text means one directory.
struct Directories {
    BatchWays ways;  // those met in the whole batch
    // The directory of the last file's text: files come directory by directory.
    std::string last_way_prefix;
    int32_t last_way = -1;
    // Other text, since it was last let go.
    ByText<TextDirectory> by_text;
    size_t opened = 0;
};

// A directory's canonical DOS text, `X:\A\B\`.
std::string canonical_prefix(int drive_number, std::span<const std::string> parts) {
    std::string text{static_cast<char>('A' + drive_number), ':', '\\'};
    for (const std::string& part : parts) text.append(part).push_back('\\');
    return text;
}

// The directory of a file's path the ways do not know as given: by the way
// of its canonical text, else opened (where a listing on the way is not
// cached).
TextDirectory look_up_text(const char* path, std::string_view prefix, Directories& directories) {
    TextDirectory found;
    Located located;
    if (locate(path, LastPart::name, located) || located.trailing_separator || located.parts.empty()) return found;
    const std::span<const std::string> parts(located.parts.data(), located.parts.size() - 1);
    if (const std::string canonical = canonical_prefix(located.drive_number, parts); canonical != prefix) {
        if ((found.way = directories.ways.find(canonical)) >= 0) return found;
    }
    auto opened = std::make_shared<BatchDirectory>();
    opened->volume = located.drive->volume;
    if (!open_directory(*located.drive, parts, opened->dir)) {
        Failure why;
        opened->listing = list_directory(opened->dir->get(), opened->volume, Freshness::cached, why);
    }
    found.opened = std::move(opened);
    return found;
}

// The batch's directory of that text, looked up once.
const TextDirectory& text_directory(const char* path, std::string_view prefix, Directories& directories) {
    if (auto known = directories.by_text.find(prefix); known != directories.by_text.end()) return known->second;
    if (directories.by_text.size() >= kMostDirectories || directories.opened >= kMostOpenDirectories) {
        directories.by_text.clear();
        directories.opened = 0;
    }
    TextDirectory found = look_up_text(path, prefix, directories);
    if (found.opened && found.opened->dir) ++directories.opened;
    return directories.by_text.emplace(std::string(prefix), std::move(found)).first->second;
}

// The file a name of the listing is, if it is the file wanted.  A DOS
// name of the listing is canonical: a name that is one needs no conversion.
const HostEntry* wanted_entry(const Listing& listing, std::string_view typed, uint64_t file_id) {
    const HostEntry* entry = listing.find(typed);
    if (entry == nullptr) {
        const std::string name = dos_component(typed, false);
        entry = name.empty() ? nullptr : listing.find(name);
    }
    return entry == nullptr || entry->is_directory() || entry->inode != file_id ? nullptr : entry;
}

// The batch's way to the directory of that text, -1 where it has none.
int32_t way_of(std::string_view prefix, Directories& directories) {
    if (directories.last_way >= 0 && directories.last_way_prefix == prefix) return directories.last_way;
    const int32_t way = directories.ways.find(prefix);
    if (way >= 0) directories.last_way_prefix.assign(prefix);
    directories.last_way = way;
    return way;
}

// The file a path names, if it is the file wanted; false when the caller's
// thread should open it itself.  A file is opened by its way from its
// drive's root: a directory opened for its files would cost more calls than
// it saves when the files come from all over the tree.
bool find_file(const char* path, DosFileId file_id, Directories& directories, Found& found, Chunk& chunk) {
    if (path_on_image_drive(path)) return false;  // the image reader's, on this thread
    const std::string_view text = path;
    const size_t separator = text.rfind('\\');
    if (separator == std::string_view::npos) return false;
    const std::string_view prefix = text.substr(0, separator + 1);
    const TextDirectory* other = nullptr;
    int32_t way = way_of(prefix, directories);
    if (way < 0) {
        other = &text_directory(path, prefix, directories);
        way = other->way;
        if (way < 0 && (!other->opened || !other->opened->listing)) return false;
    }
    const Listing& listing = way >= 0 ? *directories.ways.listing(way) : *other->opened->listing;
    const HostEntry* entry = wanted_entry(listing, text.substr(separator + 1), file_id.inode);
    if (entry == nullptr) return false;
    if (way < 0 && (chunk.directories.empty() || chunk.directories.back() != other->opened))
        chunk.directories.push_back(other->opened);
    found.way = way;
    found.directory = way < 0 ? other->opened.get() : nullptr;
    found.host_name = listing.host_name(*entry);
    found.inode = entry->inode;
    found.version = file_id.version;
    return true;
}

// An item's files: their paths and the file each must lead to.
struct ItemPaths {
    std::array<std::array<char, kPathRoom>, kMostFiles> paths;
    std::array<DosFileId, kMostFiles> file_ids;
};

int files_of(const DosFileBatch& batch, size_t item) {
    return batch.files_of == nullptr ? batch.files : std::clamp(batch.files_of(batch.context, item), 1, batch.files);
}

// Asks for the paths of an item's files, once; false when the batch is to
// stop there.
bool paths_of(const DosFileBatch& batch, size_t item, ItemPaths& paths) {
    for (int file = 0; file < files_of(batch, item); ++file) {
        const auto f = static_cast<size_t>(file);
        paths.paths[f][0] = '\0';
        paths.file_ids[f] = DosFileId{};
        if (!batch.path_of(batch.context, item, file, paths.paths[f].data(), &paths.file_ids[f]) && file == 0)
            return false;
        paths.paths[f][kPathRoom - 1] = '\0';
        hold_point(HoldPoint::open_file, paths.paths[f].data());
    }
    return true;
}

// The item's files found, added to the chunk; false (and the chunk as it
// was) when the caller's thread should open them itself.
bool find_item(const DosFileBatch& batch, size_t item, const ItemPaths& paths, Directories& directories, Chunk& chunk) {
    const size_t first = chunk.files.size();
    for (int file = 0; file < files_of(batch, item); ++file) {
        const auto f = static_cast<size_t>(file);
        Found& found = chunk.files.emplace_back();
        if (!find_file(paths.paths[f].data(), paths.file_ids[f], directories, found, chunk)) {
            chunk.files.resize(first);
            return false;
        }
    }
    chunk.items.push_back(item);
    chunk.firsts.push_back(first);
    return true;
}

// The disk may read ahead of a file read front to back.  The usual
// read-ahead takes in a file no larger than its window whole anyway: such
// a file (most of them) costs no call.
constexpr int64_t kReadAheadWindow = 128 * 1024;
void reading_front_to_back(const DosFileBatch& batch, int handle, int64_t size = INT64_MAX) {
    if (batch.front_to_back && handle >= 0 && size > kReadAheadWindow)
        posix_fadvise(handle, 0, 0, POSIX_FADV_SEQUENTIAL);
}

using Handles = std::array<int, kMostFiles>;

void close_all(Handles& handles) {
    for (int& handle : handles) {
        if (handle >= 0) {
            forget_identity(handle);
            if (!close_image_file(handle)) close(handle);
        }
        handle = -1;
    }
}

// An item's handles, closed however its `use` ends.
struct ItemHandles {
    Handles handles;
    ItemHandles() { handles.fill(-1); }
    ~ItemHandles() { close_all(handles); }
    ItemHandles(const ItemHandles&) = delete;
    ItemHandles& operator=(const ItemHandles&) = delete;
};

// The item's files opened as dos_open_read_id opens them, on the caller's
// thread.  False, with none left open, where one met the end of the
// descriptors and the item may `wait` for the helpers to let theirs go;
// else such a file is handed over as -1, as one that cannot be opened.
bool open_here(const DosFileBatch& batch, size_t item, const ItemPaths& paths, Handles& handles, bool wait) {
    for (int file = 0; file < files_of(batch, item); ++file) {
        const auto f = static_cast<size_t>(file);
        handles[f] = dos_open_read_id(paths.paths[f].data(), paths.file_ids[f]);
        if (handles[f] < 0 && wait && dos_last_error() == DOSERR_TOO_MANY_FILES) {
            close_all(handles);
            return false;
        }
        reading_front_to_back(batch, handles[f]);
    }
    return true;
}

// The items on the caller's thread alone, once no helper holds anything.
void read_here(const DosFileBatch& batch, std::span<const size_t> items) {
    ItemPaths paths;
    for (size_t item : items) {
        if (!paths_of(batch, item, paths)) return;
        ItemHandles opened;
        open_here(batch, item, paths, opened.handles, false);
        batch.use(batch.context, item, opened.handles.data());
    }
}

void read_all_here(const DosFileBatch& batch) {
    std::vector<size_t> items(batch.count);
    std::iota(items.begin(), items.end(), size_t{0});
    read_here(batch, items);
}

// A file of an item, on a helper thread: -1 where it cannot be opened so.
int open_found(const Found& found, const BatchWays& ways, struct stat& st, uint64_t& version) {
    if (found.way >= 0) {
        char path[PATH_MAX];
        if (!ways.host_path(found.way, found.host_name, path, sizeof path)) return -1;
        return open_path_beneath(ways.root(found.way)->get(), path, O_RDONLY | O_NONBLOCK, ways.volume(found.way), st,
                                 false, &version);
    }
    const BatchDirectory& directory = *found.directory;
    return open_beneath(directory.dir->get(), found.host_name, O_RDONLY | O_NONBLOCK, 0, directory.volume, false, st,
                        &version);
}

enum class Opened { all, not_as_listed, no_descriptor };

// The files of an item opened on a helper thread: all of them, each still
// the file its listing showed, or none.
Opened open_item(const DosFileBatch& batch, std::span<const Found> files, const BatchWays& ways, Handles& handles) {
    for (size_t file = 0; file < files.size(); ++file) {
        struct stat st {};
        uint64_t version = 0;
        const int fd = open_found(files[file], ways, st, version);
        handles[file] = fd;
        if (fd < 0 && (errno == EMFILE || errno == ENFILE)) return Opened::no_descriptor;
        if (fd < 0 || static_cast<uint64_t>(st.st_ino) != files[file].inode || !same_life(version, files[file].version))
            return Opened::not_as_listed;
        note_identity(fd, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino));
        reading_front_to_back(batch, fd, static_cast<int64_t>(st.st_size));
    }
    return Opened::all;
}

// A helper's place in the gate while it works on a chunk, however its
// `use` ends: a place a chunk, not an item, so that helpers hand over
// seldom once few may work.
class GatePlace {
public:
    explicit GatePlace(OpenGate& gate) : gate_(gate) { gate_.enter(); }
    ~GatePlace() { gate_.leave(); }
    GatePlace(const GatePlace&) = delete;
    GatePlace& operator=(const GatePlace&) = delete;
    // Behind the others: they let their descriptors go first.
    void queue_again() {
        gate_.leave();
        gate_.enter();
    }

private:
    OpenGate& gate_;
};

// An item whose files meet the end of the descriptors waits while other
// helpers hold theirs; alone and still short, it goes back to the caller's
// thread (changed or unreadable files do at once).
void open_and_use(const DosFileBatch& batch, JobQueue& queue, OpenGate& gate, GatePlace& place, size_t item,
                  std::span<const Found> found, const BatchWays& ways) {
    ItemHandles opened;
    for (;;) {
        const Opened result = open_item(batch, found, ways, opened.handles);
        if (result == Opened::all) {
            batch.use(batch.context, item, opened.handles.data());
            return;
        }
        close_all(opened.handles);
        if (result == Opened::not_as_listed || !gate.narrow()) break;
        place.queue_again();
    }
    queue.send_back(item);
}

void work_on(const DosFileBatch& batch, JobQueue& queue, OpenGate& gate, const Chunk& chunk, const BatchWays& ways) {
    GatePlace place(gate);
    for (size_t i = 0; i < chunk.items.size() && !queue.failed(); ++i) {
        const size_t end = i + 1 < chunk.items.size() ? chunk.firsts[i + 1] : chunk.files.size();
        const std::span<const Found> found(chunk.files.data() + chunk.firsts[i], end - chunk.firsts[i]);
        open_and_use(batch, queue, gate, place, chunk.items[i], found, ways);
    }
}

void help(const DosFileBatch& batch, JobQueue& queue, OpenGate& gate, std::atomic<bool>& critical,
          const BatchWays& ways) {
    leave_signals_to_the_main_thread();
    defer_critical_errors(&critical);
    helping = &queue;
    Chunk chunk;
    SpareWork spare;
    for (Work work; (work = queue.next(chunk, spare)) != Work::none;) {
        if (work == Work::spare) {
            queue.make(spare);
            continue;
        }
        try {
            work_on(batch, queue, gate, chunk, ways);
        } catch (...) {
            queue.fail(std::current_exception());
        }
        queue.chunk_done(chunk);
    }
    helping = nullptr;
    queue.helper_done();
}

}  // namespace

}  // namespace plat

void dos_read_files(const DosFileBatch& batch) {
    using namespace plat;
    if (batch.files < 1 || batch.files > kMostFiles) return;
    const unsigned helpers = helper_threads();
    retire_idle_prefetchers();  // their heaps go to these helpers
    if (helpers == 0 || batch.count == 0) {
        read_all_here(batch);
        return;
    }
    JobQueue queue(batch);
    OpenGate gate;
    Directories directories;  // its ways outlive the helpers
    std::atomic<bool> critical{false};
    std::vector<std::jthread> threads;
    threads.reserve(helpers);
    try {
        for (unsigned i = 0; i < helpers; ++i)
            threads.emplace_back([&] { help(batch, queue, gate, critical, directories.ways); });
    } catch (const std::system_error&) {
        // as many helpers as could be had; with none, the caller's thread does all
    } catch (const std::bad_alloc&) {
    }
    if (threads.empty()) {
        read_all_here(batch);
        return;
    }

    // Whatever this thread throws meanwhile waits, as the helpers' does,
    // until they are gone: they would wait for chunks forever.
    try {
        Chunk chunk = queue.empty_chunk();
        ItemPaths paths;
        for (size_t item = 0; item < batch.count && !queue.failed(); ++item) {
            if (gate.take_room_request()) let_kept_descriptors_go();
            if (!paths_of(batch, item, paths)) break;
            if (!find_item(batch, item, paths, directories, chunk)) {
                ItemHandles opened;
                if (open_here(batch, item, paths, opened.handles, true))
                    batch.use(batch.context, item, opened.handles.data());
                else queue.send_back(item);  // once the helpers have let their descriptors go
                continue;
            }
            if ((chunk.items.size() == kChunk || chunk.files.size() >= kChunk) &&
                !queue.push(std::exchange(chunk, queue.empty_chunk())))
                break;
        }
        if (!chunk.items.empty()) queue.push(std::move(chunk));
    } catch (...) {
        queue.fail(std::current_exception());
    }
    queue.close();
    for (bool waited = false; !waited;) {
        try {
            queue.wait_for_helpers(threads.size(), critical);
            waited = true;
        } catch (...) {
            queue.fail(std::current_exception());
        }
    }
    threads.clear();  // joins them
    // The directories found for the helpers hold descriptors the items
    // left may need.
    directories.by_text.clear();
    directories.ways = BatchWays();
    try {
        if (const std::exception_ptr failure = queue.failure()) std::rethrow_exception(failure);
        read_here(batch, queue.take_sent_back());
    } catch (...) {
        if (critical) run_critical_hook();
        throw;
    }
    if (critical) run_critical_hook();
}

void dos_share_work(size_t count, void (*work)(void* context, size_t i), void* context) {
    using namespace plat;
    JobQueue* queue = helping;
    if (queue == nullptr || count < 2) {
        for (size_t i = 0; i < count; ++i) work(context, i);
        return;
    }
    std::atomic<size_t> left{count};
    queue->offer(count, work, context, &left);
    // This thread makes what the others do not take first.
    for (SpareWork spare; queue->work_while_waiting(&left, spare);) queue->make(spare);
    // A call that failed fails the item that shared it, and so the batch.
    if (queue->failed()) std::rethrow_exception(queue->failure());
}
