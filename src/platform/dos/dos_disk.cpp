// Disk free space of a drive, from statvfs of its root, in DOS's terms.
#include <sys/statvfs.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <string_view>

#include "platform/dos.h"
#include "platform/dos/dos_resolve.h"
#include "platform/dos/dos_state.h"

namespace plat {

namespace {

constexpr int64_t kSectorBytes = 512;

// Clusters of cluster_bytes that hold blocks of block_bytes.
int64_t clusters(uint64_t blocks, uint64_t block_bytes, int64_t cluster_bytes) {
    // The product is taken in 128 bits: 2^53 blocks of 4096 bytes make 2^65 bytes, which would
    // wrap in 64 bits before the division brings the figure down again.
    const unsigned __int128 bytes = static_cast<unsigned __int128>(blocks) * block_bytes;
    return static_cast<int64_t>(bytes / static_cast<unsigned __int128>(cluster_bytes));
}

// One "C=TOTAL:FREE" item.
void take_item(std::string_view item) {
    const size_t equals = item.find('=');
    const size_t colon = item.find(':');
    // The letter must be a single character, so '=' has to stand at index 1. In "C=900:300" the
    // colon is at 5 and the total lies between them; an item of another shape is dropped without a
    // message.
    if (equals != 1 || colon == std::string_view::npos || colon < equals) return;
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(item[0])));
    int64_t total_bytes = 0, free_bytes = 0;
    const char* total_end = item.data() + colon;
    const char* free_end = item.data() + item.size();
    // Each number has to use up its whole field, so "C=900x:300" is dropped because parsing stops
    // at the x.
    if (std::from_chars(item.data() + 2, total_end, total_bytes).ptr != total_end ||
        std::from_chars(total_end + 1, free_end, free_bytes).ptr != free_end)
        return;
    if (letter >= 'A' && letter <= 'Z') set_test_disk_figures(letter - 'A', total_bytes, free_bytes);
}

}  // namespace

bool set_test_disk_figures(int drive, int64_t total_bytes, int64_t free_bytes) {
    Drive* mapped = mapped_drive(drive);
    if (mapped == nullptr || total_bytes < 0 || free_bytes < 0) return false;
    mapped->test_figures = TestDiskFigures{true, total_bytes, free_bytes};
    return true;
}

void take_test_disk_figures(const char* text) {
    if (text == nullptr) return;
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t comma = rest.find(',');
        take_item(rest.substr(0, comma));
        // Without a comma the rest is the last item and is used up whole, which ends the loop.
        rest.remove_prefix(comma == std::string_view::npos ? rest.size() : comma + 1);
    }
}

}  // namespace plat

int dos_get_disk_free(int drive, DiskFree* out) {
    using namespace plat;
    *out = DiskFree{0, 0, 0, 0xFFFF};
    // DOS numbers drives from 1 here and keeps 0 for the current one, so 3 means C:, index 2.
    const int number = drive == 0 ? current_drive() : drive - 1;
    const Drive* mapped = mapped_drive(number);
    if (mapped == nullptr) return report(fault(DOSERR_INVALID_DRIVE));
    if (Failure why = check_root(*mapped)) return report(why);

    struct statvfs fs {};
    if (fstatvfs(mapped->root.get(), &fs) != 0) {
        const Failure why = errno_failure(errno, Missing::path, Intent::read);
        // Once the root has passed its check, a statvfs that fails counts as a drive not ready,
        // even where errno alone would give an ordinary fault.
        return report(why.critical ? why : critical_fault(DOSERR_NOT_READY));
    }
    const uint64_t fragment = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
    const int64_t sectors = std::max<int64_t>(1, static_cast<int64_t>(fragment) / kSectorBytes);
    const int64_t cluster_bytes = sectors * kSectorBytes;
    *out = DiskFree{clusters(fs.f_bavail, fragment, cluster_bytes),
                    clusters(fs.f_blocks, fragment, cluster_bytes), kSectorBytes, sectors};
    // Test figures replace the two counts but keep the host's cluster size: 1000000 bytes in
    // clusters of 4096 report 244. They come after the root check, so a lost root still fails.
    if (mapped->test_figures.given) {
        out->total_clusters = mapped->test_figures.total_bytes / cluster_bytes;
        out->avail_clusters = mapped->test_figures.free_bytes / cluster_bytes;
    }
    return 0;
}
