#include "platform/hostfs/listing_prefetch.h"

#include <fcntl.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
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

// Every subdirectory the walk will meet is queued, however many siblings
// it has; the workers read the ones the walk meets first, and at most this
// many listings (each with its directory's descriptor) wait read or are
// being read, few enough descriptors and entries to hold while the walk
// catches up.
constexpr size_t kMaxOutstanding = 256;
// Workers held back by that wait until this many can start: a walk that
// takes what they read wakes them once for so many, not for each.
constexpr size_t kRefill = 64;
constexpr size_t kMaxWaitingEntries = 500'000;
// Large directories (kLargeDirectoryBytes) are read as soon as they are
// queued, this many at a time besides the others: one read in the walk's
// turn would keep the walk waiting when it comes to it.
constexpr size_t kMostLarge = 4;
// Once the walk has taken all that was read ahead, after this many
// listings, the heaps give back what they hold free: the workers' heaps
// keep what reading ahead no longer needs (5 MB on the /usr copy), and
// the walk's end is when the program's peak begins.
constexpr size_t kTrimAfterListings = 4096;
// A listing the walk has not taken by then is read again when asked for.
constexpr int64_t kMaxAgeNs = 1'000'000'000;

// Where a directory comes in the walk: its DOS path with the separators
// below every name character, so that the walk's order (each directory's
// entries by name, depth first) is the keys' order.
using WalkKey = std::string;

// The walk and the workers hold the lock for a short while each time, far
// less than a sleep and a wake-up cost: a thread that finds it taken tries
// again for a while before it sleeps (on the /usr copy the walk waited
// 55 ms in all for it, and a fifth of the CPU went to sleeping and waking).
class SpinFirstMutex {
public:
    void lock() {
        for (int tries = 0; tries < kTries; ++tries) {
            if (mutex_.try_lock()) return;
            pause();
        }
        mutex_.lock();
    }
    bool try_lock() { return mutex_.try_lock(); }
    void unlock() { mutex_.unlock(); }

private:
    static constexpr int kTries = 200;
    static void pause() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    std::mutex mutex_;
};
constexpr char kKeySeparator = '\x01';

struct Job {
    WalkKey walk_key;
    DirHandle parent;
    std::string host_name;
    uint64_t inode = 0;
    ListingKey key;
    Volume volume;
    size_t dos_dir_length = 0;
    bool large = false;
};

enum class State { queued, reading, done };

struct Slot {
    WalkKey walk_key;
    State state = State::queued;
    std::shared_ptr<Listing> listing;  // once done; nullptr when reading failed
    int64_t read_at = 0;
    DirHandle dir;  // with the listing
    Job job;        // once reading: queued again if its listing must make way
};

using Slots = std::unordered_map<ListingKey, Slot, ListingKeyHash>;
using Jobs = std::map<WalkKey, Job>;         // by the walk's order
using Done = std::map<WalkKey, ListingKey>;  // the slots done, by the walk's order

// A subdirectory to read ahead: its slot and its job, made without the
// lock as the nodes the maps take (the walk and the other workers wait
// while the lock is held, and an allocation there made them wait longer).
struct Child {
    Slots::node_type slot;
    Jobs::node_type job;
};

// What reading a job gave, put together without the lock.
struct Read {
    std::shared_ptr<Listing> listing;
    DirHandle dir;
    int64_t read_at = 0;
    std::vector<Child> children;
    std::vector<uint64_t> large;  // the inodes of its large subdirectories
    Done::node_type done;         // its place among those done
};

// What a slot taken out held in the maps, let go once the lock is.
struct Released {
    Slots::node_type slot;
    Done::node_type done;
    Jobs::node_type job;
};

// Work is handed out by the walk's order, the directory the walk meets
// next first, so that what waits read is what the walk takes soonest; a
// worker wakes another only for work it cannot do itself, and the walk is
// woken only when it waits for the listing just read.
class Prefetcher {
public:
    void add(const WalkKey& walk_key, const DirHandle& dir, const Listing& listing, const Volume& volume,
             size_t dos_dir_length) {
        if (helper_threads() == 0) return;  // nothing is read ahead: make no jobs
        std::vector<Child> children = children_of(walk_key, dir, listing, volume, dos_dir_length, {});
        if (children.empty()) return;
        std::lock_guard lock(mutex_);
        if (!start_workers()) return;
        wake_workers(queue(children));
    }

    std::shared_ptr<Listing> take(const ListingKey& key) {
        std::unique_lock lock(mutex_);
        auto found = slots_.find(key);
        if (found == slots_.end()) return nullptr;
        if (found->second.state == State::reading) {
            wait_changed(lock, [&] { return !being_read(key); });
            found = slots_.find(key);
            if (found == slots_.end()) return nullptr;
        }
        Released released = release(found);
        const Slot& slot = released.slot.mapped();
        if (slot.state == State::done && refilling()) wake_workers(idle_);
        else if (slot.state == State::done && slot.job.large) wake_workers(1);
        const bool drained = slots_.empty() && reading_ == 0 && listings_since_trim_ >= kTrimAfterListings;
        if (drained) listings_since_trim_ = 0;
        lock.unlock();
        if (drained) malloc_trim(0);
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
        wait_changed(lock, [&] { return !being_read(key); });
        auto found = slots_.find(key);
        if (found == slots_.end()) return;
        Released released = release(found);
        lock.unlock();
    }

    void stop() {
        std::unique_lock lock(mutex_);
        // A read that ends meanwhile queues what is below it.
        do {
            queue_.clear();
            large_queue_.clear();
            wait_changed(lock, [&] { return reading_ == 0; });
        } while (!queue_.empty() || !large_queue_.empty());
        slots_.clear();
        done_.clear();
        large_done_.clear();
        waiting_entries_ = 0;
    }

    // Nothing is being read, and nothing queued can start: all is read, or
    // what is read waits for the walk.
    void wait_idle() {
        std::unique_lock lock(mutex_);
        wait_changed(lock, [&] { return reading_ == 0 && !can_start(); });
    }

    // Idle workers end (the next walk starts them again): a thread that
    // ends gives back the blocks its heap keeps for it, to the threads
    // that come after it.  What is still queued then, held back for a walk
    // that is over, is dropped.
    void retire_idle() {
        std::vector<std::thread> leaving;
        {
            std::lock_guard lock(mutex_);
            if (workers_.empty() || reading_ != 0 || can_start()) return;
            for (auto* queue : {&queue_, &large_queue_}) {
                for (auto& [walk_key, job] : *queue) slots_.erase(job.key);
                queue->clear();
            }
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

    // The walk, a drop and a stop wait for reads to end; the workers tell
    // them only while one waits.
    template <typename Ready>
    void wait_changed(std::unique_lock<SpinFirstMutex>& lock, Ready ready) {
        ++awaited_;
        changed_.wait(lock, ready);
        --awaited_;
    }

    // Called with the lock held: one idle worker woken for each job.
    void wake_workers(size_t jobs) {
        if (!can_start()) return;
        for (size_t woken = 0; woken < jobs && woken < idle_; ++woken) work_.notify_one();
    }

    bool has_room() const { return done_.size() + reading_ < kMaxOutstanding && waiting_entries_ < kMaxWaitingEntries; }
    bool has_large_room() const {
        return large_done_.size() + large_reading_ < kMostLarge && waiting_entries_ < kMaxWaitingEntries;
    }
    // A queued job a worker may start now (one held back by make_room may
    // still start once room is made).
    bool can_start() const { return (!queue_.empty() && has_room()) || (!large_queue_.empty() && has_large_room()); }
    bool refilling() const {
        return done_.size() + reading_ + kRefill <= kMaxOutstanding &&
               waiting_entries_ + kRefill * 100 <= kMaxWaitingEntries;
    }

    // The subdirectories of a listing, in its order, put together before
    // the lock is taken: the walk and the other workers wait for it.
    static std::vector<Child> children_of(const WalkKey& walk_key, const DirHandle& dir, const Listing& listing,
                                          const Volume& volume, size_t dos_dir_length,
                                          std::span<const uint64_t> large) {
        std::vector<Child> children;
        Slots slots;  // whose nodes go to the children
        Jobs jobs;
        for (const HostEntry& entry : listing.entries) {
            if (!entry.is_directory()) continue;
            const std::string_view name = entry.dos_name;
            const size_t length = dos_dir_length + (dos_dir_length > 3 ? 1 : 0) + name.size();
            if (length > kMaxDosDirLength) continue;
            const ListingKey key{volume.dev, entry.inode, volume.mount_id};
            WalkKey child_key = walk_key + kKeySeparator + std::string(name);
            const bool is_large = std::find(large.begin(), large.end(), key.inode) != large.end();
            const auto [slot, added] =
                slots.try_emplace(key, Slot{child_key, State::queued, nullptr, 0, nullptr, Job{}});
            if (!added) continue;
            const auto job = jobs.try_emplace(child_key, Job{child_key, dir, std::string(listing.host_name(entry)),
                                                             entry.inode, key, volume, length, is_large})
                                 .first;
            children.push_back({slots.extract(slot), jobs.extract(job)});
        }
        return children;
    }

    // Called with the lock held; however many there are, each waits its
    // turn in the walk's order.  The count queued.
    size_t queue(std::vector<Child>& children) {
        size_t queued = 0;
        for (Child& child : children) {
            if (slots_.contains(child.slot.key())) continue;
            const bool large = child.job.mapped().large;
            slots_.insert(std::move(child.slot));
            (large ? large_queue_ : queue_).insert(std::move(child.job));
            ++queued;
        }
        return queued;
    }

    // Called with the lock held.  With no room left, a listing the walk
    // takes later than the next job makes way for it (it is queued again),
    // and one too old to be taken is dropped.
    bool make_room() {
        if (has_room()) return true;
        drop_expired();
        if (has_room()) return true;
        if (done_.empty() || std::prev(done_.end())->first < queue_.begin()->first) return false;
        auto latest = slots_.find(std::prev(done_.end())->second);
        done_.erase(std::prev(done_.end()));
        Slot& slot = latest->second;
        if (slot.listing) waiting_entries_ -= slot.listing->entries.size();
        slot = Slot{slot.walk_key, State::queued, nullptr, 0, nullptr, std::move(slot.job)};
        WalkKey walk_key = slot.walk_key;
        queue_.emplace(std::move(walk_key), std::move(slot.job));
        slot.job = Job{};
        return has_room();
    }

    void drop_expired() {
        const int64_t now = monotonic_ns();
        for (auto* done : {&done_, &large_done_}) {
            for (auto held = done->begin(); held != done->end();) {
                auto slot = slots_.find(held->second);
                ++held;
                if (now - slot->second.read_at > kMaxAgeNs) release(slot);
            }
        }
    }

    // The slot taken out, with what counts it.
    Released release(Slots::iterator at) {
        const Slot& slot = at->second;
        if (slot.listing) waiting_entries_ -= slot.listing->entries.size();
        Released released;
        if (slot.state == State::done && (released.done = done_.extract(slot.walk_key)).empty())
            released.done = large_done_.extract(slot.walk_key);
        if (slot.state == State::queued && (released.job = queue_.extract(slot.walk_key)).empty())
            released.job = large_queue_.extract(slot.walk_key);
        released.slot = slots_.extract(at);
        return released;
    }

    // Called with the lock held: the queue to take the next job from, a
    // large directory's first, nullptr when the worker is to end.  Held
    // back with no room, it looks again when the walk has taken enough, or
    // a listing grows too old to be taken.
    Jobs* wait_for_job(std::unique_lock<SpinFirstMutex>& lock) {
        for (;;) {
            if (retiring_) return nullptr;
            if (!large_queue_.empty() && has_large_room()) return &large_queue_;
            if (!queue_.empty() && make_room()) return &queue_;
            ++idle_;
            if (queue_.empty() && large_queue_.empty()) work_.wait(lock);
            else work_.wait_for(lock, std::chrono::nanoseconds(kMaxAgeNs));
            --idle_;
        }
    }

    void work() {
        leave_signals_to_the_main_thread();
        std::unique_lock lock(mutex_);
        while (Jobs* queue = wait_for_job(lock)) {
            Jobs::node_type taken = queue->extract(queue->begin());
            Job job = std::move(taken.mapped());
            auto slot = slots_.find(job.key);
            if (slot == slots_.end()) continue;
            slot->second.state = State::reading;
            ++reading_;
            if (job.large) ++large_reading_;
            lock.unlock();
            taken = {};
            Read read = read_job(job);
            lock.lock();
            --reading_;
            if (job.large) --large_reading_;
            try {
                finish(std::move(job), read);
            } catch (const std::bad_alloc&) {
                // What is below it is not read ahead.
            }
            if (awaited_ > 0) changed_.notify_all();
        }
    }

    static Read read_job(const Job& job) {
        Read read;
        UniqueFd opened;
        read.listing = read_ahead(job, opened, read.large);
        read.read_at = monotonic_ns();
        try {
            Done done;
            read.done = done.extract(done.try_emplace(job.walk_key, job.key).first);
        } catch (const std::bad_alloc&) {
            return read;
        }
        if (read.listing && opened.valid()) {
            try {
                read.listing->read_ahead = true;
                read.dir = std::make_shared<const UniqueFd>(std::move(opened));
                read.children =
                    children_of(job.walk_key, read.dir, *read.listing, job.volume, job.dos_dir_length, read.large);
            } catch (const std::bad_alloc&) {
                read.children.clear();  // what is below it is not read ahead
            }
        }
        return read;
    }

    // The listing of the job's directory, if it is still the one its parent
    // listed; `dir` keeps it open for its own subdirectories.
    static std::shared_ptr<Listing> read_ahead(const Job& job, UniqueFd& dir, std::vector<uint64_t>& large) {
        try {
            struct stat st {};
            const int fd =
                open_beneath(job.parent->get(), job.host_name, O_PATH | O_DIRECTORY, 0, job.volume, true, st);
            if (fd < 0) return nullptr;
            dir.reset(fd);
            if (static_cast<uint64_t>(st.st_ino) != job.inode) return nullptr;
            Failure failure;
            return read_host_listing(fd, job.volume, st, failure, true, &large);
        } catch (const std::bad_alloc&) {
            return nullptr;  // the search reads it and reports what it meets
        }
    }

    // Called with the lock held.  The worker goes on with one of the jobs
    // it queued; the idle ones are woken for the others.
    void finish(Job job, Read& read) {
        auto slot = slots_.find(job.key);
        if (slot == slots_.end()) return;  // dropped while being read
        if (read.done.empty()) {
            release(slot);  // no room to note it in: the walk reads it itself
            return;
        }
        slot->second.state = State::done;
        slot->second.read_at = read.read_at;
        (job.large ? large_done_ : done_).insert(std::move(read.done));
        slot->second.job = std::move(job);
        if (!read.listing) return;
        waiting_entries_ += read.listing->entries.size();
        ++listings_since_trim_;
        slot->second.listing = std::move(read.listing);
        slot->second.dir = read.dir;
        const size_t queued = queue(read.children);
        if (queued > 1) wake_workers(queued - 1);
    }

    SpinFirstMutex mutex_;
    std::condition_variable_any work_;     // a job was queued, or room made
    std::condition_variable_any changed_;  // a read ended
    Jobs queue_;
    Jobs large_queue_;  // large directories
    Slots slots_;
    Done done_;
    Done large_done_;  // large directories' apart: they do not make way
    size_t waiting_entries_ = 0;
    size_t listings_since_trim_ = 0;
    unsigned reading_ = 0;
    unsigned large_reading_ = 0;
    unsigned idle_ = 0;     // workers waiting for a job
    unsigned awaited_ = 0;  // callers waiting for a read to end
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
    if (listing.read_ahead) return;  // what is below it is queued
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
