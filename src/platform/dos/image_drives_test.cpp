// Disk images as drives: what the DOS calls show and read of images made
// with mtools and dosfstools, against what mtools shows of them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/image_test_support.h"

namespace imagetest {
namespace {

// A hard disk whose first partition is Linux's and second a FAT16 volume.
constexpr uint32_t kFat16Start = 8192;
Image partitioned_disk(const fs::path& dir) {
    const Image volume = Image::formatted(dir / "volume16.img", 16, 16384);
    fat_images::fill_every_kind(volume);
    fat_images::write_disk(dir / "disk.img", {{0x83, 2048, 2880}, {0x06, kFat16Start, 32768}},
                           {{kFat16Start, volume.path()}}, kFat16Start + 32768);
    return Image(dir / "disk.img", uint64_t{kFat16Start} * 512);
}

TEST_F(ImageTest, RefusesWhatIsNoImageNamingTheOptionAndWhy) {
    std::ofstream(root_ / "text.txt") << std::string(2000, 'x');
    std::ofstream(root_ / "short.img") << "tiny";
    const Image floppy = Image::floppy(root_ / "floppy.img");
    const Image disk = partitioned_disk(root_);
    fs::create_symlink(root_ / "floppy.img", root_ / "link.img");
    mkfifo((root_ / "fifo").c_str(), 0644);
    const std::string text = at("text.txt"), dir = root_.string();
    const struct {
        const char* what;
        std::vector<std::pair<char, std::string>> drives;
        std::string message;
    } cases[] = {
        {"text", {{'D', text}},
         "koz: --drive D=" + text + ": not a FAT disk image: bytes per sector is 30840, not a power of two from 512 to 4096"},
        {"shorter than a sector", {{'D', at("short.img")}},
         "koz: --drive D=" + at("short.img") + ": not a FAT disk image: it is shorter than a boot sector"},
        {"a FIFO", {{'D', at("fifo")}}, "koz: --drive D=" + at("fifo") + ": not a directory or a disk image file"},
        {"partition 5", {{'D', at("disk.img") + ",partition=5"}},
         "koz: --drive D=" + at("disk.img") + ",partition=5: the partition must be 1 to 4 (partition=5)"},
        {"partition of nothing", {{'D', at("disk.img") + ",partition="}},
         "koz: --drive D=" + at("disk.img") + ",partition=: the partition must be 1 to 4 (partition=)"},
        {"an empty partition", {{'D', at("disk.img") + ",partition=3"}},
         "koz: --drive D=" + at("disk.img") + ",partition=3: partition 3 is empty"},
        {"a partition that is no FAT volume", {{'D', at("disk.img") + ",partition=1"}},
         "koz: --drive D=" + at("disk.img") +
             ",partition=1: partition 1 is not a FAT volume: bytes per sector is 0, not a power of two from 512 to 4096"},
        {"a partition of a directory", {{'D', dir + ",partition=1"}},
         "koz: --drive D=" + dir + ",partition=1: a directory has no partitions (partition= is for disk images)"},
        {"a partition of nothing there", {{'D', at("none.img") + ",partition=1"}},
         "koz: --drive D=" + at("none.img") + ",partition=1: no such file"},
        {"the same image twice", {{'D', at("floppy.img")}, {'E', at("link.img")}},
         "koz: --drive E=" + at("link.img") + ": the same disk image as drive D:"},
        {"the same partition twice", {{'D', at("disk.img")}, {'E', at("disk.img") + ",partition=2"}},
         "koz: --drive E=" + at("disk.img") + ",partition=2: the same disk image as drive D:"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(map(c.drives), c.message) << c.what;
        EXPECT_EQ(dostest::cwd_of(dostest::D), "(none)") << c.what << ": nothing is mapped after a refusal";
    }
}

TEST_F(ImageTest, ADriveOfImagesAloneStartsOnTheFirstOfThem) {
    const Image floppy = Image::floppy(root_ / "floppy.img");
    const Image other = Image::floppy(root_ / "other.img");
    ASSERT_EQ(map({{'F', other.path()}, {'E', floppy.path()}}), "");
    EXPECT_EQ(dos_get_drive(), dostest::E);
    EXPECT_EQ(dostest::cwd_of(dostest::E), "E:\\");
    EXPECT_EQ(dostest::cwd_of(dostest::D), "(none)");
}

TEST_F(ImageTest, AFloppysFiguresAreItsOwn) {
    const Image floppy = Image::floppy(root_ / "floppy.img");
    floppy.put("DATA.BIN", varied_bytes(5000, 'f'));  // 10 clusters
    ASSERT_EQ(map({{'C', root_.string()}, {'D', floppy.path()}}), "");
    DiskFree free{};
    ASSERT_EQ(dos_get_disk_free(dostest::D + 1, &free), 0);
    EXPECT_EQ(free.total_clusters, 2847);
    EXPECT_EQ(free.avail_clusters, 2847 - 10);
    EXPECT_EQ(free.bytes_per_sector, 512);
    EXPECT_EQ(free.sectors_per_cluster, 1);
    EXPECT_EQ(free.total_clusters * free.bytes_per_sector * free.sectors_per_cluster, 1457664);
    uint16_t attributes = 0xFFFF;
    EXPECT_EQ(dos_ioctl_drive_attributes(dostest::D + 1, &attributes), 0);
    EXPECT_EQ(attributes, 0) << "a volume of its own, no SUBSTed directory";
}

TEST_F(ImageTest, AFat32VolumesFiguresAreItsOwn) {
    const Image fat32 = Image::formatted(root_ / "fat32.img", 32, 40960, 1);
    fat32.put("DATA.BIN", varied_bytes(5000, 'f'));
    ASSERT_EQ(map({{'D', fat32.path()}}), "");
    DiskFree free{};
    ASSERT_EQ(dos_get_disk_free(dostest::D + 1, &free), 0);
    // Its sectors less the reserved ones and its two FATs.
    const int64_t clusters = fat32.le(32, 4) - fat32.le(14, 2) - 2 * int64_t{fat32.le(36, 4)};
    EXPECT_EQ(free.total_clusters, clusters);
    EXPECT_EQ(free.avail_clusters, clusters - 1 - 10) << "the root directory's cluster, and the file's";
    EXPECT_EQ(free.bytes_per_sector * free.sectors_per_cluster, 512);
}

}  // namespace
}  // namespace imagetest
