// Disk free space of a drive, from statvfs of its root, in DOS's terms.
#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/image_drives.h"
#include "platform/hostfs/dos_resolve.h"

namespace plat {

namespace {

constexpr int64_t kSectorBytes = 512;

// Clusters of cluster_bytes that hold blocks of block_bytes.
int64_t clusters(uint64_t blocks, uint64_t block_bytes, int64_t cluster_bytes) {
    // The product may pass 64 bits: 2^53 blocks of 4096 bytes are 2^65 bytes. The division rounds
    // down, so 1001 blocks of 256 bytes fill 500 clusters of 512.
    const unsigned __int128 bytes = static_cast<unsigned __int128>(blocks) * block_bytes;
    return static_cast<int64_t>(bytes / static_cast<unsigned __int128>(cluster_bytes));
}

}  // namespace

// Takes the drive counted from 0, unlike dos_get_disk_free. The figures stay with the mapped drive
// and replace earlier ones; an unmapped drive or a negative size changes nothing and gives false.
bool give_disk_figures(int drive, int64_t total_bytes, int64_t free_bytes) {
    Drive* mapped = mapped_drive(drive);
    if (mapped == nullptr || total_bytes < 0 || free_bytes < 0) return false;
    mapped->given_figures = GivenDiskFigures{true, total_bytes, free_bytes};
    return true;
}

}  // namespace plat

int dos_get_disk_free(int drive, DiskFree* out) {
    using namespace plat;
    *out = DiskFree{0, 0, 0, 0xFFFF};
    // 3 becomes 2, which is C:. Out-of-range numbers are left for the lookups below to refuse,
    // with the 0xFFFF marker already in place.
    const int number = drive == 0 ? current_drive() : drive - 1;
    if (const ImageDrive* image = image_drive(number)) {
        // The volume's own figures, from its boot sector and its FAT.
        if (Failure why = check_image(*image)) return report(why);
        const fat::Volume& volume = *image->volume;
        *out = DiskFree{volume.free_clusters, volume.geometry.cluster_count, volume.geometry.bytes_per_sector,
                        volume.geometry.sectors_per_cluster};
        return 0;
    }
    const Drive* mapped = mapped_drive(number);
    if (mapped == nullptr) return report(fault(DOSERR_INVALID_DRIVE));
    if (Failure why = check_root(*mapped)) return report(why);

    struct statvfs fs {};
    if (fstatvfs(mapped->root.get(), &fs) != 0) {
        const Failure why = errno_failure(errno, Missing::path, Intent::read);
        // A host error that is not critical in itself is still reported as a drive that is not
        // ready.
        return report(why.critical ? why : critical_fault(DOSERR_NOT_READY));
    }
    const uint64_t fragment = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
    // At least one sector, which also keeps cluster_bytes from being a zero divisor.
    const int64_t sectors = std::max<int64_t>(1, static_cast<int64_t>(fragment) / kSectorBytes);
    const int64_t cluster_bytes = sectors * kSectorBytes;
    *out = DiskFree{clusters(fs.f_bavail, fragment, cluster_bytes), clusters(fs.f_blocks, fragment, cluster_bytes),
                    kSectorBytes, sectors};
    // Given figures replace the counts but keep the cluster size found above: 1,000,000 bytes in
    // clusters of 4096 make 244.
    if (mapped->given_figures.given) {
        out->total_clusters = mapped->given_figures.total_bytes / cluster_bytes;
        out->avail_clusters = mapped->given_figures.free_bytes / cluster_bytes;
    }
    return 0;
}
