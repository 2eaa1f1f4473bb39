#include "identify/compare_ahead.h"

#include <algorithm>
#include <tuple>

#include "app/driver.h"
#include "identify/content_identify.h"
#include "identify/progress.h"
#include "platform/dos.h"
#include "scan/file_table.h"

namespace {

struct Compared {
    int32_t base = 0;
    int32_t candidate = 0;
    int8_t answer = -1;
};

std::vector<Compared> compared;  // by base, then candidate

// The bar's share, spread over the pairs by the sizes of their files.
int64_t work_share = 0;
int64_t pairs_work = 0;

int64_t pair_work(const Compared& pair) {
    return reading_work(file_at(pair.base)->size) + reading_work(file_at(pair.candidate)->size);
}

// A pair's part of the share (wide: clusters times clusters).
int64_t share_of(const Compared& pair) {
    if (pairs_work == 0) return 0;
    return static_cast<int64_t>(static_cast<__int128>(pair_work(pair)) * work_share / pairs_work);
}

// Both names of one file are no duplicates; where either identity is not
// to be had, the grouping's comparison decides.
int8_t answer_for(const int* handles) {
    if (handles[0] < 0 || handles[1] < 0) return -1;
    FileIdentity a{}, b{};
    if (dos_file_identity(handles[0], &a) != 0 || dos_file_identity(handles[1], &b) != 0) return -1;
    if (a.device == b.device && a.inode == b.inode) return 0;
    return static_cast<int8_t>(compare_handles(handles[0], handles[1]));
}

int32_t dir_of(int32_t offset) { return file_at(offset)->dir; }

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
    int64_t shares = 0;  // what the pairs are credited with: the share, but for what it rounds off
    for (const Compared& pair : compared) shares += share_of(pair);

    DosFileBatch batch{};
    batch.count = compared.size();
    batch.files = 2;
    batch.path_of = [](void*, size_t item, int file, char* path, uint64_t* file_id) {
        const Compared& pair = compared[item];
        const FileEntry* entry = file_at(file == 0 ? pair.base : pair.candidate);
        file_path(path, entry);
        *file_id = entry->file_id;
        if (file == 0) progress_update_credited();
        return abort_requested == 0;
    };
    batch.use = [](void*, size_t item, const int* handles) {
        compared[item].answer = answer_for(handles);
        progress_credit(share_of(compared[item]));
    };
    batch.waiting = [](void*) { progress_update_credited(); };
    dos_read_files(batch);
    progress_credit(work_share - shares);
    std::sort(compared.begin(), compared.end(), by_pair);
}

int compared_ahead(int32_t base, int32_t candidate) {
    const Compared wanted{base, candidate, -1};
    auto found = std::lower_bound(compared.begin(), compared.end(), wanted, by_pair);
    return found != compared.end() && found->base == base && found->candidate == candidate ? found->answer : -1;
}

void forget_compared() { compared = std::vector<Compared>(); }  // `= {}` would keep the capacity
