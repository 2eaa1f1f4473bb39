#include "platform/hostfs/listing_prefetch.h"

#include <fcntl.h>

#include <condition_variable>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/hostfs/dos_codes.h"
#include "platform/hostfs/dos_resolve.h"
#include "platform/hostfs/helper_threads.h"
#include "platform/runtime/clock.h"

namespace plat {

namespace {

// Enough to keep the workers ahead of a walk, few enough descriptors and
// entries to hold while the walk catches up.
constexpr size_t kMaxOutstanding = 256;
constexpr size_t kMaxWaitingEntries = 500'000;
// A listing the walk has not taken by then is read again when asked for.
constexpr int64_t kMaxAgeNs = 1'000'000'000;

// Where a directory comes in the walk: its DOS path with the separators
// below every name character, so that the walk's order (each directory's
// entries by name, depth first) is the keys' order.
using WalkKey = std::string;
constexpr char kKeySeparator = '\x01';

struct Job {
    WalkKey walk_key;
    DirHandle parent;
    std::string host_name;
    uint64_t inode = 0;
    ListingKey key;
    Volume volume;
    size_t dos_dir_length = 0;
};

// A subdirectory to read ahead, made ready without the lock.
struct Child {
    ListingKey key;
    Job job;
};

enum class State { queued, reading, done };

struct Slot {
    WalkKey walk_key;
    State state = State::queued;
    std::shared_ptr<Listing> listing;  // once done; nullptr when reading failed
    int64_t read_at = 0;
    DirHandle dir;  // with the listing
};

class Prefetcher {
public:
    void add(const WalkKey& walk_key, const DirHandle& dir, const Listing& listing, const Volume& volume,
             size_t dos_dir_length) {
        if (helper_threads() == 0) return;  // nothing is read ahead: make no jobs
        std::vector<Child> children = children_of(walk_key, dir, listing, volume, dos_dir_length);
        std::lock_guard lock(mutex_);
        if (!start_workers()) return;
        queue(children);
    }

    std::shared_ptr<Listing> take(const ListingKey& key) {
        std::unique_lock lock(mutex_);
        auto found = slots_.find(key);
        if (found == slots_.end()) return nullptr;
        if (found->second.state == State::reading) {
            changed_.wait(lock, [&] { return !being_read(key); });
            found = slots_.find(key);
            if (found == slots_.end()) return nullptr;
        }
        Slot slot = std::move(found->second);
        if (slot.state == State::queued) queue_.erase(slot.walk_key);
        forget(found);
        // Still queued: the caller reads it now, and the worker will pass it by.
        if (slot.state != State::done || monotonic_ns() - slot.read_at > kMaxAgeNs) return nullptr;
        return slot.listing;
    }

    DirHandle directory(const ListingKey& key) {
        std::lock_guard lock(mutex_);
        auto found = slots_.find(key);
        if (found == slots_.end() || found->second.state != State::done || !found->second.listing) return nullptr;
        if (monotonic_ns() - found->second.read_at > kMaxAgeNs) return nullptr;
        return found->second.dir;
    }

    void drop(const ListingKey& key) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !being_read(key); });
        auto found = slots_.find(key);
        if (found == slots_.end()) return;
        if (found->second.state == State::queued) queue_.erase(found->second.walk_key);
        forget(found);
    }

    void stop() {
        std::unique_lock lock(mutex_);
        // A read that ends meanwhile queues what is below it.
        do {
            queue_.clear();
            changed_.wait(lock, [&] { return reading_ == 0; });
        } while (!queue_.empty());
        slots_.clear();
        waiting_entries_ = 0;
    }

    void wait_idle() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return queue_.empty() && reading_ == 0; });
    }

    // Idle workers end (the next walk starts them again): a thread that
    // ends gives back the blocks its heap keeps for it, to the threads
    // that come after it.
    void retire_idle() {
        std::vector<std::thread> leaving;
        {
            std::lock_guard lock(mutex_);
            if (workers_.empty() || !queue_.empty() || reading_ != 0) return;
            retiring_ = true;
            leaving.swap(workers_);
        }
        work_.notify_all();
        for (std::thread& worker : leaving) worker.join();
        std::lock_guard lock(mutex_);
        retiring_ = false;
    }

private:
    // Called with the lock held.  Where no thread can be started, the
    // searches read their directories themselves.
    bool start_workers() {
        const unsigned wanted = helper_threads();
        try {
            while (workers_.size() < wanted) workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
        } catch (const std::bad_alloc&) {
        }
        return !workers_.empty() && wanted > 0;
    }

    bool being_read(const ListingKey& key) const {
        auto found = slots_.find(key);
        return found != slots_.end() && found->second.state == State::reading;
    }

    // The subdirectories of a listing, in its order, put together before
    // the lock is taken: the walk and the other workers wait for it.
    static std::vector<Child> children_of(const WalkKey& walk_key, const DirHandle& dir, const Listing& listing,
                                          const Volume& volume, size_t dos_dir_length) {
        std::vector<Child> children;
        for (const HostEntry& entry : listing.entries) {
            if (!entry.is_directory()) continue;
            const std::string_view name = entry.dos_name;
            const size_t length = dos_dir_length + (dos_dir_length > 3 ? 1 : 0) + name.size();
            if (length > kMaxDosDirLength) continue;
            const ListingKey key{volume.dev, entry.inode, volume.mount_id};
            WalkKey child_key = walk_key + kKeySeparator + std::string(name);
            children.push_back({key, Job{std::move(child_key), dir, std::string(listing.host_name(entry)),
                                         entry.inode, key, volume, length}});
        }
        return children;
    }

    // Called with the lock held.  When too much is outstanding, a directory
    // the walk meets sooner takes the place of the last one queued.
    void queue(std::vector<Child>& children) {
        size_t queued = 0;
        for (Child& child : children) {
            if (slots_.contains(child.key)) continue;
            if (!make_room(child.job.walk_key)) break;  // the later names come later still
            slots_.emplace(child.key, Slot{child.job.walk_key, State::queued, nullptr, 0, nullptr});
            WalkKey walk_key = child.job.walk_key;
            queue_.emplace(std::move(walk_key), std::move(child.job));
            ++queued;
        }
        if (queued == 1) work_.notify_one();
        if (queued > 1) work_.notify_all();
    }

    bool make_room(const WalkKey& walk_key) {
        if (slots_.size() < kMaxOutstanding && waiting_entries_ < kMaxWaitingEntries) return true;
        if (queue_.empty() || std::prev(queue_.end())->first < walk_key) return false;
        auto last = std::prev(queue_.end());
        slots_.erase(last->second.key);
        queue_.erase(last);
        return true;
    }

    void forget(std::unordered_map<ListingKey, Slot, ListingKeyHash>::iterator slot) {
        if (slot->second.listing) waiting_entries_ -= slot->second.listing->entries.size();
        slots_.erase(slot);
    }

    // What a job leaves (its parent's descriptor, a listing dropped
    // meanwhile) is let go of after the lock.
    void work() {
        leave_signals_to_the_main_thread();
        std::unique_lock lock(mutex_, std::defer_lock);
        for (;;) {
            lock.lock();
            work_.wait(lock, [&] { return !queue_.empty() || retiring_; });
            if (queue_.empty()) return;
            Job job = std::move(queue_.begin()->second);
            queue_.erase(queue_.begin());
            auto slot = slots_.find(job.key);
            if (slot == slots_.end()) {
                lock.unlock();
                continue;
            }
            slot->second.state = State::reading;
            ++reading_;
            lock.unlock();
            UniqueFd opened;
            std::shared_ptr<Listing> listing = read_ahead(job, opened);
            const int64_t read_at = monotonic_ns();
            DirHandle dir;
            std::vector<Child> children;
            if (listing && opened.valid()) {
                try {
                    dir = std::make_shared<const UniqueFd>(std::move(opened));
                    children = children_of(job.walk_key, dir, *listing, job.volume, job.dos_dir_length);
                } catch (const std::bad_alloc&) {
                    children.clear();  // what is below it is not read ahead
                }
            }
            lock.lock();
            --reading_;
            try {
                finish(job, std::move(listing), read_at, dir, children);
            } catch (const std::bad_alloc&) {
                // What is below it is not read ahead.
            }
            changed_.notify_all();
            lock.unlock();
        }
    }

    // The listing of the job's directory, if it is still the one its parent
    // listed; `dir` keeps it open for its own subdirectories.
    static std::shared_ptr<Listing> read_ahead(const Job& job, UniqueFd& dir) {
        try {
            struct stat st {};
            const int fd = open_beneath(job.parent->get(), job.host_name, O_PATH | O_DIRECTORY, 0, job.volume,
                                        true, st);
            if (fd < 0) return nullptr;
            dir.reset(fd);
            if (static_cast<uint64_t>(st.st_ino) != job.inode) return nullptr;
            Failure failure;
            return read_host_listing(fd, job.volume, st, failure);
        } catch (const std::bad_alloc&) {
            return nullptr;  // the search reads it and reports what it meets
        }
    }

    // Called with the lock held.
    void finish(const Job& job, std::shared_ptr<Listing> listing, int64_t read_at, const DirHandle& dir,
                std::vector<Child>& children) {
        auto slot = slots_.find(job.key);
        if (slot == slots_.end()) return;  // dropped while being read
        slot->second.state = State::done;
        slot->second.read_at = read_at;
        if (!listing) return;
        waiting_entries_ += listing->entries.size();
        slot->second.listing = std::move(listing);
        slot->second.dir = dir;
        queue(children);
    }

    std::mutex mutex_;
    std::condition_variable work_;     // a job was queued
    std::condition_variable changed_;  // a read ended
    std::map<WalkKey, Job> queue_;  // the walk's order
    std::unordered_map<ListingKey, Slot, ListingKeyHash> slots_;
    size_t waiting_entries_ = 0;
    unsigned reading_ = 0;
    bool retiring_ = false;
    std::vector<std::thread> workers_;
};

// Never destroyed: workers may still wait on it while the process exits.
// Workers once started stay until retired; with no helper threads wanted,
// nothing is read ahead.
Prefetcher& prefetcher() {
    static auto* instance = new Prefetcher;
    return *instance;
}

}  // namespace

void prefetch_subdirectories(int drive, std::span<const std::string> parts, const DirHandle& dir,
                             const Listing& listing, const Volume& volume) {
    WalkKey walk_key(1, static_cast<char>('A' + drive));
    size_t dos_dir_length = 3 + (parts.empty() ? 0 : parts.size() - 1);
    for (const std::string& part : parts) {
        walk_key += kKeySeparator + part;
        dos_dir_length += part.size();
    }
    prefetcher().add(walk_key, dir, listing, volume, dos_dir_length);
}

std::shared_ptr<Listing> take_prefetched(const ListingKey& key) { return prefetcher().take(key); }

DirHandle prefetched_directory(const ListingKey& key) { return prefetcher().directory(key); }

void drop_prefetched(const ListingKey& key) { prefetcher().drop(key); }

void stop_prefetching() { prefetcher().stop(); }

void wait_for_prefetch_idle() { prefetcher().wait_idle(); }

void retire_idle_prefetchers() { prefetcher().retire_idle(); }

}  // namespace plat
