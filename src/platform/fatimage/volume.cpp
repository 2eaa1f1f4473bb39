/*
 * Opens a disk image and gathers what later reads need: descriptor, identity, geometry, FAT and
 * free cluster count. open_volume fills a Volume step by step, later steps relying on earlier
 * ones, and hands it out only when all have succeeded. find_volume chooses between a volume at the
 * start of the file and one inside a partition. Callers share the result as const, and the
 * descriptor closes with its last owner.
 */
#include "platform/fatimage/volume.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/fatimage/chain.h"
#include "platform/fatimage/partition_table.h"

namespace plat::fat {

namespace {

using Sector = std::array<uint8_t, kBootSectorBytes>;

int64_t nanoseconds(const struct timespec& t) { return int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// The boot sector of the volume the image holds, by the partition asked.
std::string find_volume(const Volume& volume, int partition, Geometry& out) {
    const uint64_t size = volume.identity.size;
    Sector first{};
    if (size < first.size() || !read_image(volume, 0, first.data(), first.size()))
        return "not a FAT disk image: it is shorter than a boot sector";
    std::string bare_why;
    // Only partition 0 tries the start of the file as a volume. The refusal is kept for the
    // message, should the partition table lead nowhere either.
    if (partition == 0) {
        bare_why = read_boot_sector(first, 0, size, out);
        if (bare_why.empty()) return "";
    }
    Partition place;
    if (std::string why = find_partition(first, partition, size, place); !why.empty()) {
        if (partition != 0) return why;
        // No volume, nor a disk: what it lacks as either, where it has a table.
        return "not a FAT disk image: " + bare_why + (has_boot_signature(first) ? ", and " + why : "");
    }
    Sector boot{};
    // The length is tested first, so that a boot sector is never read beyond the end of a short
    // partition.
    std::string why = place.bytes < boot.size() || !read_image(volume, place.offset, boot.data(), boot.size())
                          ? "it is shorter than a boot sector"
                          : read_boot_sector(boot, place.offset, place.bytes, out);
    if (why.empty()) return "";
    const std::string name = partition != 0 ? "partition " + std::to_string(partition) : "its first FAT partition";
    return name + " is not a FAT volume: " + why;
}

uint32_t count_free_clusters(const Volume& volume) {
    uint32_t free = 0;
    // Clusters are numbered from 2, and an entry of 0 marks a free one.
    for (uint32_t cluster = 2; volume.geometry.is_cluster(cluster); ++cluster)
        free += fat_entry(volume, cluster) == 0 ? 1 : 0;
    return free;
}

ImageIdentity identity_from(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), static_cast<uint64_t>(st.st_size),
            nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

}  // namespace

Volume::~Volume() {
    if (fd >= 0) close(fd);
}

bool image_unchanged(const Volume& volume) {
    struct stat st {};
    // fstat asks the open descriptor, not the path, so another file put at that path is not taken
    // for this one.
    return fstat(volume.fd, &st) == 0 && identity_from(st) == volume.identity;
}

bool read_image(const Volume& volume, uint64_t offset, void* buffer, size_t count) {
    auto* at = static_cast<uint8_t*>(buffer);
    while (count > 0) {
        // pread leaves the descriptor's own position alone, so threads can share it. It may return
        // fewer bytes than asked, hence the loop.
        const ssize_t got = pread(volume.fd, at, count, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        // 0 is the end of the file, so a range reaching past it fails, though the buffer may
        // already be partly written.
        if (got <= 0) return false;
        at += got;
        offset += static_cast<uint64_t>(got);
        count -= static_cast<size_t>(got);
    }
    return true;
}

std::string open_volume(const std::string& host_path, int partition, VolumePtr& out) {
    out.reset();
    // Each early return below drops this Volume, whose destructor closes the descriptor if it was
    // opened.
    auto volume = std::make_shared<Volume>();
    // Without blocking: a FIFO named in its place is refused, never waited on.
    volume->fd = open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (volume->fd < 0) return std::string("cannot be opened: ") + std::strerror(errno);
    struct stat st {};
    if (fstat(volume->fd, &st) != 0) return std::string("cannot be read: ") + std::strerror(errno);
    if (!S_ISREG(st.st_mode)) return "not a directory or a disk image file";
    // Taken before any content is read: find_volume needs the size, and a later image_unchanged
    // compares with the state before the reading.
    volume->identity = identity_from(st);
    if (std::string why = find_volume(*volume, partition, volume->geometry); !why.empty()) return why;
    volume->fat.resize(fat_bytes_needed(volume->geometry));
    if (!read_image(*volume, volume->geometry.fat_offset, volume->fat.data(), volume->fat.size()))
        return "its FAT cannot be read";
    volume->free_clusters = count_free_clusters(*volume);
    out = std::move(volume);
    return "";
}

}  // namespace plat::fat
