#include "identify/lockstep.h"

#include <algorithm>
#include <cstring>
#include <new>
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
// Every thread of a batch holds its blocks at once: the pairs of files
// too large for one block are read in 32 KiB, not 64 (a deep tree of
// 50,000 files peaked 200 KB higher with four cores, and ran no faster).
constexpr unsigned kLargestSmallFilesBlock = 32 * 1024;
constexpr uint64_t kLargeFilesBuffers = 4 * 1024 * 1024;
constexpr int64_t kLargeFile = 8 * 1024 * 1024;
// A step reads up to this many blocks of each file, twice as many as the
// step before: the threads that share a step wait for each other once a
// step, and a class that splits early is read little past the difference.
constexpr unsigned kMostBlocksAStep = 64;
// Blocks of a step that read fewer bytes than this for all the files are
// read by the run's own thread: handing them to others would cost more
// than reading them.
constexpr uint64_t kSharedBlocksFrom = 256 * 1024;
// The first step reads little more than first bytes would: files of one
// size that differ mostly differ from the start, and files this small are
// read whole, their end seen, in one step.
constexpr unsigned kFirstStep = 2 * kPage;

unsigned block_for(size_t files, int64_t size) {
    const bool large = size >= kLargeFile;
    const uint64_t budget = large ? kLargeFilesBuffers : kSmallFilesBuffers;
    unsigned block = large ? kLargestBlock : kLargestSmallFilesBlock;
    while (block > kSmallestBlock && uint64_t{block} * files > budget) block /= 2;
    // A file that one block holds whole, with a byte more to see it end.
    const uint64_t whole = (static_cast<uint64_t>(size) + 1 + kPage - 1) / kPage * kPage;
    return static_cast<unsigned>(std::min<uint64_t>(block, whole));
}

// Each thread keeps the largest buffer its blocks needed, for the next
// ones: taking one from the system for each would cost more than reading.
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

// As many bytes as the file has from `offset`, up to the count; -1 when a
// read failed.  A short read that stops where the file ended when it was
// found (`end`) is its end: one that grew since fills the count, and any
// other end is read again to be sure.
int read_block(int handle, uint8_t* bytes, unsigned count, int64_t offset, int64_t end) {
    unsigned got = 0;
    while (got < count) {
        const int n = dos_read_at(handle, bytes + got, count - got, offset + got);
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<unsigned>(n);
        if (got < count && offset + got == end) break;
    }
    return static_cast<int>(got);
}

struct Member {
    LockstepFile* file = nullptr;
    int32_t group = 0;     // the class so far
    bool reading = false;  // some other file has had the same bytes so far
    bool failed = false;   // not opened, a read failed, or stopped: not known
    int64_t credited = 0;
    int got = 0;  // of the step's bytes, or -1
};

class Lockstep {
public:
    Lockstep(std::span<LockstepFile> files, int64_t size, const LockstepProgress& progress)
        : size_(size), progress_(progress), block_(block_for(files.size(), size)) {
        members_.resize(files.size());
        for (size_t i = 0; i < files.size(); ++i) {
            members_[i].file = &files[i];
            members_[i].reading = files[i].handle >= 0;
            members_[i].failed = files[i].handle < 0;
        }
        const size_t cells = members_.size() * kMostBlocksAStep;
        gots_.resize(cells);
        likes_.resize(cells);
        firsts_.resize(files.size());
    }

    void run() {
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
    // Reads the next blocks of every file still read, then splits the classes.
    void step() {
        const uint64_t left = offset_ < size_ ? static_cast<uint64_t>(size_ - offset_) + 1 : block_;
        const uint64_t want = offset_ == 0 ? std::min(block_, kFirstStep) : uint64_t{block_} * blocks_a_step_;
        count_ = static_cast<unsigned>(std::min(want, left));
        blocks_ = (count_ + block_ - 1) / block_;
        if (offset_ != 0) blocks_a_step_ = std::min(blocks_a_step_ * 2, kMostBlocksAStep);
        read_step();
        for (size_t i = 0; i < members_.size(); ++i) {
            if (members_[i].reading && firsts_[i] == i) split_class(i);
        }
        // Files of one class read as many bytes: fewer than asked, and the
        // class is told whole.
        for (Member& m : members_) {
            if (m.reading && m.got < static_cast<int>(count_)) stop_reading(m, false);
        }
        offset_ += count_;
        settle();
    }

    // The step's blocks, each read and compared by one thread: those of
    // a large step by whichever threads are free.
    void read_step() {
        reading_.clear();
        for (size_t i = 0; i < members_.size(); ++i) {
            firsts_[i] = members_[i].reading ? first_of(members_[i].group) : members_.size();
            if (members_[i].reading) reading_.push_back(i);
        }
        if (uint64_t{block_} * reading_.size() >= kSharedBlocksFrom) {
            dos_share_work(blocks_, &Lockstep::block_made, this);
        } else {
            for (unsigned b = 0; b < blocks_; ++b) read_blocks_at(b);
        }
        for (size_t i : reading_) {
            Member& m = members_[i];
            m.got = step_got(i);
            if (m.got > 0) credit_up_to(m, reading_work(std::min(offset_ + m.got, size_)));
        }
    }

    static void block_made(void* context, size_t b) { static_cast<Lockstep*>(context)->read_blocks_at(b); }

    unsigned length_of(size_t b) const { return std::min(block_, count_ - static_cast<unsigned>(b) * block_); }
    size_t cell(size_t b, size_t i) const { return b * members_.size() + i; }

    // The b-th block of the step of every file read, each compared as soon
    // as read (while in the caches) with the earlier ones of its class: its
    // "like" is the first of them with the same bytes there, or itself.
    void read_blocks_at(size_t b) {
        const unsigned length = length_of(b);
        const int64_t at = offset_ + static_cast<int64_t>(b) * block_;
        uint8_t* buffer = buffers.take(size_t{block_} * members_.size());
        std::vector<const uint8_t*>& kept = kept_bytes();
        try {
            kept.assign(members_.size(), nullptr);  // the bytes of each like of itself
        } catch (const std::bad_alloc&) {
            buffer = nullptr;
        }
        size_t used = 0;
        for (size_t i : reading_) {
            likes_[cell(b, i)] = i;
            int& got = gots_[cell(b, i)];
            got = -1;  // no memory: the grouping compares them
            if (buffer == nullptr) continue;
            uint8_t* bytes = buffer + used * block_;
            if ((got = read_block(members_[i].file->handle, bytes, length, at, size_)) < 0) continue;
            for (size_t j : reading_) {
                if (j == i) break;
                if (kept[j] != nullptr && members_[j].group == members_[i].group && gots_[cell(b, j)] == got &&
                    std::memcmp(kept[j], bytes, static_cast<size_t>(got)) == 0) {
                    likes_[cell(b, i)] = j;
                    break;
                }
            }
            if (likes_[cell(b, i)] == i) {
                kept[i] = bytes;
                ++used;
            }
        }
    }

    static std::vector<const uint8_t*>& kept_bytes() {
        thread_local std::vector<const uint8_t*> kept;
        return kept;
    }

    // The step's bytes of a file: its blocks up to the first short one,
    // or -1 when a read up to there failed.
    int step_got(size_t i) const {
        int got = 0;
        for (size_t b = 0; b < blocks_; ++b) {
            const int block_got = gots_[cell(b, i)];
            if (block_got < 0) return -1;
            got += block_got;
            if (block_got < static_cast<int>(length_of(b))) break;
        }
        return got;
    }

    // The same bytes in this step, and the same end if either ended.
    bool same_in_step(size_t a, size_t b) const {
        for (size_t k = 0; k < blocks_; ++k) {
            if (likes_[cell(k, a)] != likes_[cell(k, b)]) return false;
            if (gots_[cell(k, a)] < static_cast<int>(length_of(k))) break;  // both ended there
        }
        return true;
    }

    // The class whose first is `first`, after a step: those that read as
    // the first did stay, the others make new classes among themselves.
    void split_class(size_t first) {
        const int32_t group = members_[first].group;
        if (members_[first].got < 0) stop_reading(members_[first], true);
        std::vector<size_t> rest;
        for (size_t i = first + 1; i < members_.size(); ++i) {
            Member& m = members_[i];
            if (!m.reading || m.group != group) continue;
            if (members_[first].got >= 0 && m.got >= 0 && same_in_step(i, first)) continue;
            if (m.got < 0) stop_reading(m, true);
            else rest.push_back(i);
        }
        while (!rest.empty()) {
            const int32_t fresh = next_group_++;
            std::vector<size_t> others;
            for (size_t i : rest) {
                if (i == rest.front() || same_in_step(i, rest.front())) members_[i].group = fresh;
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
    unsigned blocks_a_step_ = 1;
    int64_t offset_ = 0;
    int32_t next_group_ = 1;
    std::vector<Member> members_;
    // Of the step being read: its bytes and blocks, the files read, each
    // one's class's first, and by block and file the bytes read and the
    // file's like.
    unsigned count_ = 0;
    unsigned blocks_ = 0;
    std::vector<size_t> reading_;
    std::vector<size_t> firsts_;
    std::vector<int> gots_;
    std::vector<size_t> likes_;
};

}  // namespace

// This runs on the helpers of a batch: memory that runs out leaves the
// files not known, for the grouping to compare, rather than fail the batch.
void split_by_contents(std::span<LockstepFile> files, int64_t size, const LockstepProgress& progress) {
    try {
        Lockstep lockstep(files, size, progress);
        lockstep.run();
    } catch (const std::bad_alloc&) {
        for (LockstepFile& file : files) file.group = -1;
    }
}
