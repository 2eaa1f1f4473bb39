// Many files read at once.  The caller's thread finds each file in its
// directory's listing, which costs no system call while the files come
// directory by directory; helper threads open the files and hand them over.
// Whatever is odd about a file (not listed, changed, unreadable) sends it
// back to the caller's thread, which opens it as dos_open_read_id does and so
// reports what it meets in the usual way.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <numeric>
#include <span>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dos.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_path.h"
#include "platform/dos/dos_resolve.h"
#include "platform/dos/helper_threads.h"

namespace plat {

namespace {

constexpr size_t kChunk = 16;
constexpr size_t kMostChunks = 64;
// Directories looked up in one batch; each holds a descriptor.
constexpr size_t kMostDirectories = 256;
constexpr size_t kPathRoom = 81;
constexpr int kMostFiles = 2;
constexpr auto kWaitingCall = std::chrono::milliseconds(50);

// One file, found in its directory's listing.
struct Found {
    DirHandle dir;
    std::string host_name;
    uint64_t inode = 0;
    Volume volume;
};

struct Job {
    size_t item = 0;
    std::array<Found, kMostFiles> files;
};

// Jobs from the caller's thread to the helpers, a few at a time (a wake-up
// for each would cost more than finding it), and the items sent back.
class JobQueue {
public:
    explicit JobQueue(const DosFileBatch& batch) : batch_(batch) {}

    void push(std::vector<Job> jobs) {
        std::unique_lock lock(mutex_);
        while (!room_.wait_for(lock, kWaitingCall, [&] { return chunks_.size() < kMostChunks; })) call_waiting(lock);
        chunks_.push_back(std::move(jobs));
        ready_.notify_one();
    }
    // False once the queue is closed and empty.
    bool pop(std::vector<Job>& jobs) {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !chunks_.empty() || closed_; });
        if (chunks_.empty()) return false;
        jobs = std::move(chunks_.front());
        chunks_.pop_front();
        room_.notify_one();
        return true;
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
    void wait_for_helpers(size_t helpers) {
        std::unique_lock lock(mutex_);
        while (!room_.wait_for(lock, kWaitingCall, [&] { return helpers_done_ == helpers; })) call_waiting(lock);
    }
    void send_back(size_t item) {
        std::lock_guard lock(mutex_);
        sent_back_.push_back(item);
    }
    std::vector<size_t> take_sent_back() {
        std::lock_guard lock(mutex_);
        return std::move(sent_back_);
    }

private:
    // Without the lock: what the caller does then may take a while.
    void call_waiting(std::unique_lock<std::mutex>& lock) {
        if (batch_.waiting == nullptr) return;
        lock.unlock();
        batch_.waiting(batch_.context);
        lock.lock();
    }

    const DosFileBatch& batch_;
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable room_;  // room in the queue, or a helper done
    std::deque<std::vector<Job>> chunks_;
    std::vector<size_t> sent_back_;
    size_t helpers_done_ = 0;
    bool closed_ = false;
};

// A directory of the batch: the files come directory by directory, and a
// pair's two files from two that come again and again.
struct BatchDirectory {
    DirHandle dir;
    ListingPtr listing;  // nullptr when the directory could not be read
    Volume volume;
};

// By the path up to its last backslash: within a batch the current drive
// and directories stay as they are, so equal text means one directory.
using Directories = std::unordered_map<std::string, BatchDirectory>;

BatchDirectory look_up_directory(const char* path) {
    BatchDirectory found;
    Located located;
    if (locate(path, LastPart::name, located) || located.trailing_separator || located.parts.empty()) return found;
    found.volume = located.drive->volume;
    const std::span<const std::string> parts(located.parts.data(), located.parts.size() - 1);
    if (open_directory(*located.drive, parts, found.dir)) return found;
    Failure why;
    found.listing = list_directory(found.dir->get(), found.volume, Freshness::cached, why);
    return found;
}

// The file a path names, if it is the file wanted; false when the caller's
// thread should open it itself.
bool find_file(const char* path, uint64_t file_id, Directories& directories, Found& found) {
    const std::string_view text = path;
    const size_t separator = text.rfind('\\');
    if (separator == std::string_view::npos) return false;
    const std::string prefix(text.substr(0, separator + 1));
    auto known = directories.find(prefix);
    if (known == directories.end()) {
        if (directories.size() >= kMostDirectories) directories.clear();
        known = directories.emplace(prefix, look_up_directory(path)).first;
    }
    const BatchDirectory& directory = known->second;
    if (!directory.listing) return false;
    const std::string name = dos_component(text.substr(separator + 1), false);
    const HostEntry* entry = name.empty() ? nullptr : directory.listing->find(name);
    if (entry == nullptr || entry->is_directory() || entry->inode != file_id) return false;
    found = Found{directory.dir, std::string(directory.listing->host_name(*entry)), entry->inode, directory.volume};
    return true;
}

// An item's files: their paths and the file each must lead to.
struct ItemPaths {
    std::array<std::array<char, kPathRoom>, kMostFiles> paths;
    std::array<uint64_t, kMostFiles> file_ids;
};

// Asks for the paths of an item's files, once; false when the batch is to
// stop there.
bool paths_of(const DosFileBatch& batch, size_t item, ItemPaths& paths) {
    for (int file = 0; file < batch.files; ++file) {
        const auto f = static_cast<size_t>(file);
        paths.paths[f].fill('\0');
        paths.file_ids[f] = 0;
        if (!batch.path_of(batch.context, item, file, paths.paths[f].data(), &paths.file_ids[f]) && file == 0)
            return false;
    }
    return true;
}

// The job for an item's files; false when the caller's thread should open
// them itself.
bool find_job(const DosFileBatch& batch, const ItemPaths& paths, Directories& directories, Job& job) {
    for (int file = 0; file < batch.files; ++file) {
        const auto f = static_cast<size_t>(file);
        if (!find_file(paths.paths[f].data(), paths.file_ids[f], directories, job.files[f])) return false;
    }
    return true;
}

// As dos_open_read_id, on the caller's thread.
void open_and_use_here(const DosFileBatch& batch, size_t item, const ItemPaths& paths) {
    std::array<int, kMostFiles> handles{-1, -1};
    for (int file = 0; file < batch.files; ++file) {
        const auto f = static_cast<size_t>(file);
        handles[f] = dos_open_read_id(paths.paths[f].data(), paths.file_ids[f]);
    }
    batch.use(batch.context, item, handles.data());
    for (int handle : handles) {
        if (handle >= 0) dos_close(handle);
    }
}

// The items on the caller's thread alone.
void read_here(const DosFileBatch& batch, std::span<const size_t> items) {
    ItemPaths paths;
    for (size_t item : items) {
        if (!paths_of(batch, item, paths)) break;
        open_and_use_here(batch, item, paths);
    }
}

void read_all_here(const DosFileBatch& batch) {
    std::vector<size_t> items(batch.count);
    std::iota(items.begin(), items.end(), size_t{0});
    read_here(batch, items);
}

// The files of a job opened on a helper thread: all of them, each still the
// file its listing showed, or none.
bool open_job(const Job& job, int files, std::array<int, kMostFiles>& handles) {
    for (int file = 0; file < files; ++file) {
        const Found& found = job.files[static_cast<size_t>(file)];
        struct stat st {};
        const int fd = open_beneath(found.dir->get(), found.host_name, O_RDONLY | O_NONBLOCK, 0, found.volume,
                                    false, st);
        handles[static_cast<size_t>(file)] = fd;
        if (fd < 0 || static_cast<uint64_t>(st.st_ino) != found.inode) return false;
    }
    return true;
}

void help(const DosFileBatch& batch, JobQueue& queue, std::atomic<bool>& critical) {
    leave_signals_to_the_main_thread();
    defer_critical_errors(&critical);
    std::vector<Job> jobs;
    while (queue.pop(jobs)) {
        for (const Job& job : jobs) {
            std::array<int, kMostFiles> handles{-1, -1};
            const bool opened = open_job(job, batch.files, handles);
            if (opened) batch.use(batch.context, job.item, handles.data());
            else queue.send_back(job.item);  // changed since it was listed, or unreadable
            for (int handle : handles) {
                if (handle >= 0) close(handle);
            }
        }
    }
    queue.helper_done();
}

}  // namespace

}  // namespace plat

void dos_read_files(const DosFileBatch& batch) {
    using namespace plat;
    if (batch.files < 1 || batch.files > kMostFiles) return;
    const unsigned helpers = helper_threads();
    if (helpers == 0 || batch.count < 2) {
        read_all_here(batch);
        return;
    }
    JobQueue queue(batch);
    std::atomic<bool> critical{false};
    std::vector<std::jthread> threads;
    try {
        for (unsigned i = 0; i < helpers; ++i) threads.emplace_back([&] { help(batch, queue, critical); });
    } catch (const std::system_error&) {
        // as many helpers as could be had; with none, the caller's thread does all
    }
    if (threads.empty()) {
        read_all_here(batch);
        return;
    }

    Directories directories;
    std::vector<Job> jobs;
    ItemPaths paths;
    for (size_t item = 0; item < batch.count; ++item) {
        if (!paths_of(batch, item, paths)) break;
        Job job;
        job.item = item;
        if (!find_job(batch, paths, directories, job)) {
            open_and_use_here(batch, item, paths);
            continue;
        }
        jobs.push_back(std::move(job));
        if (jobs.size() == kChunk) queue.push(std::exchange(jobs, {}));
    }
    if (!jobs.empty()) queue.push(std::move(jobs));
    queue.close();
    queue.wait_for_helpers(threads.size());
    threads.clear();  // joins them
    read_here(batch, queue.take_sent_back());
    if (critical) run_critical_hook();
}
