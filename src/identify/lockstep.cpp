#include "identify/lockstep.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/dos.h"
#include "ui/progress.h"

namespace {

constexpr unsigned kPage = 4096;  // blocks of whole pages read fastest
constexpr unsigned kSmallestBlock = 4 * 1024;
constexpr unsigned kLargestBlock = 256 * 1024;  // larger ones fall out of the caches before compared
// What a run's blocks may take together: runs of small files are read
// several at a time, large files one run or so at a time.
constexpr uint64_t kSmallFilesBuffers = 128 * 1024;
constexpr uint64_t kLargeFilesBuffers = 4 * 1024 * 1024;
constexpr int64_t kLargeFile = 8 * 1024 * 1024;

unsigned block_for(size_t files, int64_t size) {
    const uint64_t budget = size >= kLargeFile ? kLargeFilesBuffers : kSmallFilesBuffers;
    unsigned block = kLargestBlock;
    while (block > kSmallestBlock && uint64_t{block} * files > budget) block /= 2;
    // A file that one block holds whole, with a byte more to see it end.
    const uint64_t whole = (static_cast<uint64_t>(size) + 1 + kPage - 1) / kPage * kPage;
    return static_cast<unsigned>(std::min<uint64_t>(block, whole));
}


// Each thread keeps the largest block its runs needed, for the next run:
// taking one from the system for each run would cost more than reading.
class Buffers {
public:
    ~Buffers() { dos_free(block_, bytes_); }
    uint8_t* take(size_t bytes) {
        if (bytes > bytes_) {
            dos_free(block_, bytes_);
            block_ = static_cast<uint8_t*>(dos_allocate(bytes));
            bytes_ = block_ != nullptr ? bytes : 0;
        }
        return block_;
    }

private:
    uint8_t* block_ = nullptr;
    size_t bytes_ = 0;
};
thread_local Buffers buffers;

struct Member {
    LockstepFile* file = nullptr;
    uint8_t* buffer = nullptr;
    int32_t group = 0;     // the class so far
    bool reading = false;  // some other file has had the same bytes so far
    bool failed = false;   // not opened, a read failed, or stopped: not known
    bool same = false;     // this block as its class's first's (set by the thread that compared)
    int64_t credited = 0;
};

constexpr size_t kNone = SIZE_MAX;

bool same_bytes(const DosRead& a, const DosRead& b) {
    return a.got >= 0 && a.got == b.got && std::memcmp(a.buffer, b.buffer, static_cast<size_t>(a.got)) == 0;
}

class Lockstep {
public:
    Lockstep(std::span<LockstepFile> files, int64_t size, const LockstepProgress& progress)
        : size_(size),
          progress_(progress),
          block_(block_for(files.size(), size)),
          read_(files.size()),
          compared_(files.size()) {
        members_.resize(files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            members_[i].file = &files[i];
            members_[i].reading = files[i].handle >= 0;
            members_[i].failed = files[i].handle < 0;
        }
        reads_.resize(files.size());
        firsts_.resize(files.size());
        slot_.resize(files.size());
    }

    void run() {
        uint8_t* block = buffers.take(size_t{block_} * members_.size());
        for (size_t i = 0; i < members_.size(); ++i) {
            if (block != nullptr) members_[i].buffer = block + size_t{block_} * i;
            else stop_reading(members_[i], true);  // no memory: the grouping compares them
        }
        settle();
        while (std::any_of(members_.begin(), members_.end(), [](const Member& m) { return m.reading; })) {
            if (progress_.stop != nullptr && progress_.stop->load(std::memory_order_relaxed)) {
                for (Member& m : members_) {
                    if (m.reading) stop_reading(m, true);
                }
                break;
            }
            step();
        }
        for (Member& m : members_) {
            credit_up_to(m, reading_work(size_));
            m.file->group = m.failed ? -1 : m.group;
        }
    }

private:
    // Reads the next block of every file still read, then splits the classes.
    void step() {
        const uint64_t left = offset_ < size_ ? static_cast<uint64_t>(size_ - offset_) + 1 : block_;
        const auto count = static_cast<unsigned>(std::min<uint64_t>(block_, left));
        read_block(count);
        for (size_t i = 0; i < members_.size(); ++i) {
            if (members_[i].reading && firsts_[i] == i) split_class(i);
        }
        // Files of one class read as many bytes: fewer than asked, and the
        // class is told whole.
        for (size_t i = 0; i < members_.size(); ++i) {
            if (members_[i].reading && reads_[i].got < static_cast<int>(count)) stop_reading(members_[i], false);
        }
        offset_ += count;
        settle();
    }

    // Every file still read, the first of each class first; each is
    // compared with its class's first by whichever thread reads the later
    // of the two.
    void read_block(unsigned count) {
        batch_.clear();
        batch_reads_.clear();
        for (size_t i = 0; i < members_.size(); ++i) {
            firsts_[i] = members_[i].reading ? first_of(members_[i].group) : kNone;
            if (firsts_[i] == i) batch_.push_back(i);
        }
        for (size_t i = 0; i < members_.size(); ++i) {
            if (firsts_[i] != kNone && firsts_[i] != i) batch_.push_back(i);
        }
        for (size_t k = 0; k < batch_.size(); ++k) {
            const size_t i = batch_[k];
            slot_[i] = k;
            read_[i] = false;
            compared_[i] = false;
            members_[i].same = false;
            batch_reads_.push_back(DosRead{members_[i].file->handle, members_[i].buffer, count, -1});
        }
        dos_read_several(batch_reads_.data(), batch_reads_.size(), &Lockstep::read_made, this);
        for (size_t k = 0; k < batch_.size(); ++k) {
            const size_t i = batch_[k];
            reads_[i] = batch_reads_[k];
            if (reads_[i].got > 0) credit_up_to(members_[i], reading_work(std::min(offset_ + reads_[i].got, size_)));
        }
    }

    static void read_made(void* context, size_t k) {
        auto* self = static_cast<Lockstep*>(context);
        const size_t i = self->batch_[k];
        const size_t first = self->firsts_[i];
        self->read_[i] = true;
        if (first != i) {
            if (self->read_[first]) self->compare_with_first(i);
            return;
        }
        for (size_t j = 0; j < self->members_.size(); ++j) {
            if (j != i && self->firsts_[j] == i && self->read_[j]) self->compare_with_first(j);
        }
    }

    void compare_with_first(size_t i) {
        if (compared_[i].exchange(true)) return;  // the other thread did
        members_[i].same = same_bytes(batch_reads_[slot_[i]], batch_reads_[slot_[firsts_[i]]]);
    }

    // The class whose first is `first`, after a block: those that read as
    // the first did stay, the others make new classes among themselves.
    void split_class(size_t first) {
        const int32_t group = members_[first].group;
        if (reads_[first].got < 0) stop_reading(members_[first], true);
        std::vector<size_t> rest;
        for (size_t i = first + 1; i < members_.size(); ++i) {
            Member& m = members_[i];
            if (!m.reading || m.group != group || m.same) continue;
            if (reads_[i].got < 0) stop_reading(m, true);
            else rest.push_back(i);
        }
        while (!rest.empty()) {
            const int32_t fresh = next_group_++;
            std::vector<size_t> others;
            for (size_t i : rest) {
                if (i == rest.front() || same_bytes(reads_[i], reads_[rest.front()])) members_[i].group = fresh;
                else others.push_back(i);
            }
            rest.swap(others);
        }
    }

    // A file alone in its class is known to differ from every other.
    void settle() {
        for (Member& m : members_) {
            if (!m.reading) continue;
            const auto alike = std::count_if(members_.begin(), members_.end(),
                                             [&](const Member& o) { return o.reading && o.group == m.group; });
            if (alike < 2) stop_reading(m, false);
        }
    }

    size_t first_of(int32_t group) const {
        for (size_t i = 0; i < members_.size(); ++i) {
            if (members_[i].reading && members_[i].group == group) return i;
        }
        return members_.size();
    }

    void stop_reading(Member& m, bool failed) {
        m.reading = false;
        m.failed = m.failed || failed;
    }

    void credit_up_to(Member& m, int64_t work) {
        if (work <= m.credited) return;
        if (progress_.credit != nullptr) progress_.credit(progress_.context, work - m.credited);
        m.credited = work;
    }

    int64_t size_;
    LockstepProgress progress_;
    unsigned block_;
    int64_t offset_ = 0;
    int32_t next_group_ = 1;
    std::vector<Member> members_;
    std::vector<DosRead> reads_;
    // Of the block being read: each file's class's first, its read, and
    // whether it was read and compared.
    std::vector<size_t> firsts_;
    std::vector<size_t> batch_;  // the files read, in the order of batch_reads_
    std::vector<size_t> slot_;   // each file's place in batch_
    std::vector<DosRead> batch_reads_;
    std::vector<std::atomic<bool>> read_;
    std::vector<std::atomic<bool>> compared_;
};

}  // namespace

void split_by_contents(std::span<LockstepFile> files, int64_t size, const LockstepProgress& progress) {
    Lockstep lockstep(files, size, progress);
    lockstep.run();
}
