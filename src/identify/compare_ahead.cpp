#include "identify/compare_ahead.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <tuple>

#include "core/driver_state.h"
#include "core/file_table_state.h"
#include "identify/content_identify.h"
#include "identify/drive_devices.h"
#include "identify/lockstep.h"
#include "platform/dos.h"
#include "ui/progress.h"

namespace {

struct Compared {
    int32_t base = 0;
    int32_t candidate = 0;
    int8_t answer = -1;
};

std::vector<Compared> compared;  // by base, then candidate

// The bar's share, spread over the pairs by the sizes of their files as
// they are read.
int64_t work_share = 0;
int64_t pairs_work = 0;
std::atomic<int64_t> work_read{0};      // of pairs_work
std::atomic<bool> stop_reading{false};  // Esc

int64_t pair_work(const Compared& pair) {
    return reading_work(file_at(pair.base)->size) + reading_work(file_at(pair.candidate)->size);
}

// The part of the share that so much of pairs_work is (wide: clusters
// times clusters).
int64_t share_of(int64_t work) {
    if (pairs_work == 0) return 0;
    return static_cast<int64_t>(static_cast<__int128>(work) * work_share / pairs_work);
}

void credit_read(void*, int64_t work) {
    const int64_t before = work_read.fetch_add(work);
    progress_credit(share_of(before + work) - share_of(before));
}

// Both names of one file are no duplicates; where either identity is not
// to be had, the grouping's comparison decides.
// `read` is set when the files were read (and the reading credited).
int8_t answer_for(const int* handles, int64_t size, bool& read) {
    if (handles[0] < 0 || handles[1] < 0) return -1;
    FileIdentity a{}, b{};
    if (dos_file_identity(handles[0], &a) != 0 || dos_file_identity(handles[1], &b) != 0) return -1;
    if (a.device == b.device && a.inode == b.inode) return 0;
    read = true;
    // Read side by side as a set of two: large pairs in large reads, shared
    // by idle helpers.
    std::array<LockstepFile, 2> files{LockstepFile{handles[0]}, LockstepFile{handles[1]}};
    LockstepProgress progress;
    progress.credit = credit_read;
    progress.stop = &stop_reading;
    split_by_contents(files, size, progress);
    if (files[0].group < 0 || files[1].group < 0) return -1;
    return files[0].group == files[1].group ? 1 : 0;
}

int32_t dir_of(int32_t offset) { return file_at(offset)->dir; }

// Two names of the file the walk found are no duplicates, unopened: were
// either another file by now, it could not be opened as the walk's, and
// would be no duplicate either.
bool names_of_one_file(const Compared& pair, const std::array<uint64_t, 26>& devices) {
    const FileEntry* a = file_at(pair.base);
    const FileEntry* b = file_at(pair.candidate);
    return devices[static_cast<size_t>(drive_of(a))] == devices[static_cast<size_t>(drive_of(b))] &&
           dos_same_file(a->file_id, b->file_id);
}

bool by_pair(const Compared& x, const Compared& y) {
    return std::tie(x.base, x.candidate) < std::tie(y.base, y.candidate);
}

}  // namespace

void compare_ahead(std::vector<std::pair<int32_t, int32_t>> pairs, int64_t work) {
    forget_compared();
    // Directory by directory: each is looked up once for a run of pairs.
    std::sort(pairs.begin(), pairs.end(), [](const auto& x, const auto& y) {
        return std::tuple(dir_of(x.first), x.first, x.second) < std::tuple(dir_of(y.first), y.first, y.second);
    });
    compared.reserve(pairs.size());
    for (auto [base, candidate] : pairs) compared.push_back({base, candidate, -1});
    work_share = work;
    pairs_work = 0;
    for (const Compared& pair : compared) pairs_work += pair_work(pair);
    work_read = 0;
    stop_reading = false;
    // The pairs to read go first, those answered already after them.
    const std::array<uint64_t, 26> devices = devices_of_drives();
    const auto unread = std::stable_partition(compared.begin(), compared.end(),
                                              [&](const Compared& pair) { return !names_of_one_file(pair, devices); });
    for (auto pair = unread; pair != compared.end(); ++pair) {
        pair->answer = 0;
        credit_read(nullptr, pair_work(*pair));
    }

    DosFileBatch batch{};
    batch.count = static_cast<size_t>(unread - compared.begin());
    batch.files = 2;
    batch.path_of = [](void*, size_t item, int file, char* path, DosFileId* file_id) {
        const Compared& pair = compared[item];
        const FileEntry* entry = file_at(file == 0 ? pair.base : pair.candidate);
        file_path(path, entry);
        *file_id = entry->file_id;
        if (file == 0) progress_update_credited();
        return abort_requested == 0;
    };
    batch.use = [](void*, size_t item, const int* handles) {
        bool read = false;
        compared[item].answer = answer_for(handles, file_at(compared[item].base)->size, read);
        if (!read) credit_read(nullptr, pair_work(compared[item]));
    };
    batch.waiting = [](void*) {
        progress_update_credited();
        if (abort_requested) stop_reading = true;
    };
    batch.front_to_back = true;
    dos_read_files(batch);
    progress_credit(work_share - share_of(work_read));  // pairs not compared, Esc
    std::sort(compared.begin(), compared.end(), by_pair);
}

int compared_ahead(int32_t base, int32_t candidate) {
    const Compared wanted{base, candidate, -1};
    auto found = std::lower_bound(compared.begin(), compared.end(), wanted, by_pair);
    return found != compared.end() && found->base == base && found->candidate == candidate ? found->answer : -1;
}

void forget_compared() { compared = std::vector<Compared>(); }  // `= {}` would keep the capacity
