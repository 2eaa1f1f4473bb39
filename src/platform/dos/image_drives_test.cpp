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
// Makes the FAT16 volume in a file of its own, fills it, then has it put at sector 8192 of the
// disk. The first partition, sectors 2048 to 4927, gets no contents, so it is a partition without
// a FAT volume until a test writes one there.
Image partitioned_disk(const fs::path& dir) {
    const Image volume = Image::formatted(dir / "volume16.img", 16, 16384);
    fat_images::fill_every_kind(volume);
    fat_images::write_disk(dir / "disk.img", {{0x83, 2048, 2880}, {0x06, kFat16Start, 32768}},
                           {{kFat16Start, volume.path()}}, kFat16Start + 32768);
    return Image(dir / "disk.img", uint64_t{kFat16Start} * 512);
}

// Puts success and failure in one string, so that one comparison checks both: "0" for success,
// else the number of the last error. The last error is read only after a failure.
std::string error_of(int result) { return result == 0 ? "0" : std::to_string(dos_last_error()); }

TEST_F(ImageTest, RefusesWhatIsNoImageNamingTheOptionAndWhy) {
    // The two bytes where a boot sector keeps its bytes per sector are 'xx' here, 0x7878, which is
    // the 30840 of the message. At 2000 bytes the file is long enough to get that far.
    std::ofstream(root_ / "text.txt") << std::string(2000, 'x');
    std::ofstream(root_ / "short.img") << "tiny";
    const Image floppy = Image::floppy(root_ / "floppy.img");
    const Image disk = partitioned_disk(root_);
    // A second name for the floppy, so that comparing the names given cannot be enough to find the
    // same image twice.
    fs::create_symlink(root_ / "floppy.img", root_ / "link.img");
    // A plain open of a FIFO for reading would wait for a writer, and none ever comes here.
    mkfifo((root_ / "fifo").c_str(), 0644);
    const std::string text = at("text.txt"), dir = root_.string();
    const struct {
        const char* what;
        std::vector<std::pair<char, std::string>> drives;
        std::string message;
        // clang-format off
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
    // clang-format on
    for (const auto& c : cases) {
        // map returns its message, and an empty one for success; the whole text is compared, so
        // changed wording shows here.
        EXPECT_EQ(map(c.drives), c.message) << c.what;
        // This holds for the repeated images too, where D: alone would have been accepted: one
        // refused drive leaves D: unmapped as well.
        EXPECT_EQ(dostest::cwd_of(dostest::D), "(none)") << c.what << ": nothing is mapped after a refusal";
    }
}

TEST_F(ImageTest, ADriveOfImagesAloneStartsOnTheFirstOfThem) {
    const Image floppy = Image::floppy(root_ / "floppy.img");
    const Image other = Image::floppy(root_ / "other.img");
    // F: is given first, so starting on E: shows that the letters decide and not the order given.
    ASSERT_EQ(map({{'F', other.path()}, {'E', floppy.path()}}), "");
    EXPECT_EQ(dos_get_drive(), dostest::E);
    EXPECT_EQ(dostest::cwd_of(dostest::E), "E:\\");
    EXPECT_EQ(dostest::cwd_of(dostest::D), "(none)");
}

// The start directory outside every drive takes the last letter no drive
// has, an image drive's included: Z: stays the image's.
TEST_F(ImageTest, TheStartDirectoryTakesNoImageDrivesLetter) {
    const Image floppy = Image::floppy(root_ / "floppy.img");
    floppy.put("ON.IMG", "on the image");
    fs::create_directory(root_ / "c");
    fs::create_directory(root_ / "shell");
    // C: and Z: are taken, so the start directory, which lies in neither, goes to Y:, number 24
    // counted from A: as 0.
    ASSERT_EQ(map({{'C', at("c")}, {'Z', floppy.path()}}), "");
    plat::dos_map_start_directory(at("shell"));
    EXPECT_EQ(dos_get_drive(), 24) << "Y:";
    EXPECT_EQ(dostest::find_names("Z:\\*.*", 0), std::vector<std::string>{"ON.IMG"});
}

TEST_F(ImageTest, AFloppysFiguresAreItsOwn) {
    const Image floppy = Image::floppy(root_ / "floppy.img");
    floppy.put("DATA.BIN", varied_bytes(5000, 'f'));  // 10 clusters
    ASSERT_EQ(map({{'C', root_.string()}, {'D', floppy.path()}}), "");
    DiskFree free{};
    ASSERT_EQ(dos_get_disk_free(dostest::D + 1, &free), 0);
    // A floppy of 2880 sectors gives 1 to the boot sector, 18 to its two FATs and 14 to the root
    // directory, which leaves 2847, one to a cluster.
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
    // The boot sector holds the count of all sectors at 32, of reserved ones at 14 and of those in
    // one FAT at 36. What is left counts sectors, and is the number of clusters only because each
    // cluster is one sector here.
    EXPECT_EQ(free.total_clusters, clusters);
    EXPECT_EQ(free.avail_clusters, clusters - 1 - 10) << "the root directory's cluster, and the file's";
    EXPECT_EQ(free.bytes_per_sector * free.sectors_per_cluster, 512);
}

TEST_F(ImageTest, EveryEntryIsAsMtoolsShowsItOnFat12Fat16AndFat32) {
    const Image floppy = Image::floppy(root_ / "floppy.img");
    fat_images::fill_every_kind(floppy);
    const Image disk = partitioned_disk(root_);
    const Image fat32 = Image::formatted(root_ / "fat32.img", 32, 40960, 1);
    fat_images::fill_every_kind(fat32);
    ASSERT_EQ(map({{'D', floppy.path()}, {'E', disk.path()}, {'F', fat32.path()}}), "");
    for (const auto& [letter, image] : {std::pair{'D', &floppy}, {'E', &disk}, {'F', &fat32}}) {
        const std::vector<fat_images::Shown> expected = image->shown();
        // The count is checked first: two empty lists would be equal and prove nothing.
        ASSERT_EQ(expected.size(), 10u) << letter;
        EXPECT_EQ(walked(letter), expected) << letter;
    }
}

TEST_F(ImageTest, ShowsTheStoredShortNamesAndStamps) {
    const Image floppy = Image::floppy(root_ / "floppy.img");
    fat_images::fill_every_kind(floppy);
    ASSERT_EQ(map({{'D', floppy.path()}}), "");
    EXPECT_EQ(dostest::find_names("D:\\GAMES\\*.*", 0), (std::vector<std::string>{"LONGNA~1.TXT"}));
    EXPECT_EQ(dostest::find_names("D:\\*.TXT", 0), (std::vector<std::string>{"README.TXT", "LOWER.TXT", "NOARCH.TXT"}));
    FindRecord found{};
    ASSERT_EQ(dos_find_first("D:\\README.TXT", 0, &found), 0);
    // 11:05:06, the seconds as DOS keeps them: in steps of two.
    EXPECT_EQ(found.date, (21 << 9) | (3 << 5) | 3);
    // The hour is in the top five bits, the minutes in the next six and the seconds, halved, in
    // the last five: 6 seconds are stored as 3.
    EXPECT_EQ(found.time, (11 << 11) | (5 << 5) | 3);
    EXPECT_EQ(found.size, 9);
    EXPECT_EQ(found.attrib, FA_ARCH);
}

TEST_F(ImageTest, ASubdirectoryHasItsStoredDotsTheRootNoneAndTheLabelOnlyWhenAsked) {
    const Image floppy = Image::floppy(root_ / "floppy.img");
    fat_images::fill_every_kind(floppy);
    ASSERT_EQ(map({{'D', floppy.path()}}), "");
    EXPECT_EQ(dostest::find_names("D:\\GAMES\\*.*", FA_DIREC),
              (std::vector<std::string>{".", "..", "DOOM", "LONGNA~1.TXT"}));
    FindRecord found{};
    ASSERT_EQ(dos_find_first("D:\\GAMES\\*.*", FA_DIREC, &found), 0);
    EXPECT_EQ(found.attrib & FA_DIREC, FA_DIREC);
    // The entry found here is ".", the first in the listing above; it has a default id, so it
    // cannot be taken for a file's.
    EXPECT_EQ(dos_find_file_id(&found), DosFileId{});
    EXPECT_EQ(dostest::find_names("D:\\*.*", FA_DIREC),
              (std::vector<std::string>{"GAMES", "EMPTY", "README.TXT", "LOWER.TXT", "READONLY.DOC", "NOARCH.TXT"}));
    // Asking for the label adds it to the plain files but leaves directories out, as they have a
    // bit of their own to ask for.
    EXPECT_EQ(dostest::find_names("D:\\*.*", FA_LABEL),
              (std::vector<std::string>{"FLOPPY", "README.TXT", "LOWER.TXT", "READONLY.DOC", "NOARCH.TXT"}));
    EXPECT_EQ(dostest::find_names("D:\\EMPTY\\*.*", 0), std::vector<std::string>{});
    // An empty directory and one that is not there fail differently: the first was reached and
    // held nothing, the second was never reached.
    EXPECT_EQ(dos_find_first("D:\\EMPTY\\*.*", 0, &found), DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(dos_find_first("D:\\NONE\\*.*", 0, &found), DOSERR_PATH_NOT_FOUND);
}

TEST_F(ImageTest, DirectoriesAreEnteredAsOnAnyDrive) {
    const Image floppy = Image::floppy(root_ / "floppy.img");
    fat_images::fill_every_kind(floppy);
    ASSERT_EQ(map({{'C', root_.string()}, {'D', floppy.path()}}), "");
    // Changes the directory of D: alone; it is dos_set_drive below that makes D: the current
    // drive, which the relative paths after it depend on.
    EXPECT_EQ(dos_chdir("D:\\GAMES\\DOOM"), 0);
    EXPECT_EQ(dostest::cwd_of(dostest::D), "D:\\GAMES\\DOOM");
    dos_set_drive(dostest::D);
    EXPECT_EQ(dos_get_drive(), dostest::D);
    EXPECT_EQ(dostest::find_names("*.*", 0), std::vector<std::string>{"DATA.BIN"});
    EXPECT_EQ(dos_chdir(".."), 0);
    EXPECT_EQ(dostest::cwd_of(dostest::D), "D:\\GAMES");
    EXPECT_EQ(error_of(dos_chdir("D:\\README.TXT")), std::to_string(DOSERR_PATH_NOT_FOUND));
    EXPECT_EQ(error_of(dos_chdir("D:\\NOWHERE")), std::to_string(DOSERR_PATH_NOT_FOUND));
    // Above the root there is nothing, so this is refused and not taken as the root.
    EXPECT_EQ(error_of(dos_chdir("D:\\..")), std::to_string(DOSERR_PATH_NOT_FOUND));
    EXPECT_EQ(dostest::cwd_of(dostest::D), "D:\\GAMES");
    EXPECT_EQ(dostest::cwd_of(dostest::C), "C:\\");
    EXPECT_EQ(dostest::critical_calls, 0);
}

TEST_F(ImageTest, TakesAPartitionedDisksFirstFatPartitionOrTheOneNamed) {
    const Image disk = partitioned_disk(root_);
    // The Linux partition holds a floppy's volume, which it may name.
    const Image floppy = Image::floppy(root_ / "inner.img");
    floppy.put("INNER.TXT", "inner");
    {
        // Opening for reading and writing keeps the rest of the disk; writing alone would empty
        // the file. The block closes the stream, so the bytes are in the file before it is mapped.
        std::fstream out(disk.path(), std::ios::binary | std::ios::in | std::ios::out);
        // Byte 1048576, where the first partition starts. Its 2880 sectors are just what the
        // floppy needs.
        out.seekp(2048 * 512);
        out << floppy.bytes();
    }
    // D: names no partition and gets the second, as the first has the type of a Linux one; E: gets
    // the first by naming it. Two partitions of one disk are two volumes, so mapping both is not
    // refused as the same image twice.
    ASSERT_EQ(map({{'D', disk.path()}, {'E', disk.path().string() + ",partition=1"}, {'F', floppy.path()}}), "");
    EXPECT_EQ(dostest::find_names("D:\\*.*", 0),
              (std::vector<std::string>{"README.TXT", "LOWER.TXT", "READONLY.DOC", "NOARCH.TXT"}));
    EXPECT_EQ(dostest::find_names("E:\\*.*", 0), std::vector<std::string>{"INNER.TXT"});
}

// Files of every size about a cluster's, and one whose clusters are not in
// a row (it took the clusters a deleted file left, and more beyond).
TEST_F(ImageTest, FilesReadAsTheyWereWrittenWhereverTheirClustersLie) {
    const Image floppy = Image::floppy(root_ / "floppy.img");
    // Its three clusters are freed again below, with KEPT.BIN behind them. SCATTER.BIN, 12
    // clusters for 6000 bytes, fills the hole and goes on after KEPT.BIN.
    floppy.put("GAP.BIN", varied_bytes(1500, 'g'));
    floppy.put("KEPT.BIN", varied_bytes(700, 'k'));
    floppy.remove("GAP.BIN");
    const std::string scattered = varied_bytes(6000, 's');
    floppy.put("SCATTER.BIN", scattered);
    const std::vector<uint32_t> clusters = floppy.clusters("SCATTER.BIN");
    ASSERT_EQ(clusters.size(), 12u);
    // Guards the test itself: if the file lay in one piece, the reads below would not show that
    // the chain is followed.
    ASSERT_NE(clusters[2] + 1, clusters[3]) << "its clusters are not in a row";
    // Among them nothing at all, and one byte short of a cluster's end, right on it and one past
    // it.
    const std::vector<size_t> sizes = {0, 1, 511, 512, 513, 1024, 5000};
    for (size_t size : sizes) floppy.put("S" + std::to_string(size) + ".BIN", varied_bytes(size, 'a'));
    ASSERT_EQ(map({{'D', floppy.path()}}), "");
    for (size_t size : sizes) {
        const std::string path = "D:\\S" + std::to_string(size) + ".BIN";
        const int handle = dos_open_read(path.c_str());
        ASSERT_GE(handle, 0) << path;
        EXPECT_EQ(dos_file_length(handle), static_cast<int64_t>(size)) << path;
        // 512 is no multiple of 333, so some reads run across the end of a cluster.
        EXPECT_EQ(read_all(handle, 333), varied_bytes(size, 'a')) << path;
        EXPECT_EQ(dos_close(handle), 0);
    }
    const int handle = dos_open_read("D:\\SCATTER.BIN");
    ASSERT_GE(handle, 0);
    EXPECT_EQ(read_all(handle, 4096), scattered);
    char piece[700];
    // Bytes 1200 to 1899 cross 1536, where the third cluster ends and the file jumps to its fourth
    // elsewhere.
    EXPECT_EQ(dos_read_at(handle, piece, sizeof piece, 1200), 700);
    EXPECT_EQ(std::string(piece, 700), scattered.substr(1200, 700));
    // Only 200 bytes are left from 5800 on; a read at the very end gives 0 and is no error.
    EXPECT_EQ(dos_read_at(handle, piece, sizeof piece, 5800), 200);
    EXPECT_EQ(dos_read_at(handle, piece, sizeof piece, 6000), 0);
    // The last argument says where to count from: 2 is the end, 0 the start, 1 the current
    // position. So 10 and then 5 more give 15, and a place before the start is refused.
    EXPECT_EQ(dos_seek(handle, -100, 2), 5900);
    EXPECT_EQ(read_all(handle), scattered.substr(5900));
    EXPECT_EQ(dos_seek(handle, 10, 0), 10);
    EXPECT_EQ(dos_seek(handle, 5, 1), 15);
    EXPECT_EQ(read_all(handle).size(), 6000u - 15);
    EXPECT_EQ(dos_seek(handle, -1, 0), -1);
    EXPECT_EQ(dos_close(handle), 0);
    EXPECT_EQ(dostest::critical_calls, 0);
}

TEST_F(ImageTest, StreamsReadThroughTheHandleTheirNumberIs) {
    const Image floppy = Image::floppy(root_ / "floppy.img");
    floppy.put("TEXT.TXT", "one\r\ntwo\r\n");
    floppy.put("DATA.BIN", varied_bytes(3000, 'x'));
    ASSERT_EQ(map({{'D', floppy.path()}}), "");
    FILE* binary = dos_fopen("D:\\DATA.BIN", "rb");
    ASSERT_NE(binary, nullptr);
    ASSERT_GE(fileno(binary), 0);
    EXPECT_EQ(read_all(fileno(binary)), varied_bytes(3000, 'x'));
    // The reads above left the handle at its end, and the stream reads through the same handle, so
    // it must go back to the start first.
    EXPECT_EQ(dos_seek(fileno(binary), 0, 0), 0);
    EXPECT_EQ(dostest::slurp(binary), varied_bytes(3000, 'x'));
    EXPECT_EQ(std::fclose(binary), 0);
    FILE* text = dos_fopen("D:\\TEXT.TXT", "r");
    ASSERT_NE(text, nullptr);
    // Opened as text, so each CR LF arrives as one newline.
    EXPECT_EQ(dostest::slurp(text), "one\ntwo\n");
    EXPECT_EQ(std::fclose(text), 0);
    FindRecord found{};
    ASSERT_EQ(dos_find_first("D:\\DATA.BIN", 0, &found), 0);
    FILE* by_id = dos_fopen_read_id("D:\\DATA.BIN", dos_find_file_id(&found));
    ASSERT_NE(by_id, nullptr);
    EXPECT_EQ(read_all(fileno(by_id)), varied_bytes(3000, 'x'));
    std::fclose(by_id);
}

TEST_F(ImageTest, AFileIsItsEntryAndItsFirstCluster) {
    const Image floppy = Image::floppy(root_ / "floppy.img");
    // The contents are the same in all three files, and the name too on both floppies, so that
    // only the identity can tell them apart.
    floppy.put("ONE.TXT", "same");
    floppy.put("TWO.TXT", "same");
    const Image other = Image::floppy(root_ / "other.img");
    other.put("ONE.TXT", "same");
    ASSERT_EQ(map({{'C', root_.string()}, {'D', floppy.path()}, {'E', other.path()}}), "");
    EXPECT_NE(dos_drive_device(dostest::D), dos_drive_device(dostest::E));
    EXPECT_NE(dos_drive_device(dostest::D), dos_drive_device(dostest::C));
    FindRecord one{}, two{}, elsewhere{};
    ASSERT_EQ(dos_find_first("D:\\ONE.TXT", 0, &one), 0);
    ASSERT_EQ(dos_find_first("D:\\TWO.TXT", 0, &two), 0);
    ASSERT_EQ(dos_find_first("E:\\ONE.TXT", 0, &elsewhere), 0);
    EXPECT_NE(dos_find_file_id(&one).inode, dos_find_file_id(&two).inode);

    const int a = dos_open_read_id("D:\\ONE.TXT", dos_find_file_id(&one));
    const int b = dos_open_read_id("E:\\ONE.TXT", dos_find_file_id(&elsewhere));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    FileIdentity ia{}, ib{};
    ASSERT_EQ(dos_file_identity(a, &ia), 0);
    ASSERT_EQ(dos_file_identity(b, &ib), 0);
    EXPECT_EQ(ia.device, dos_drive_device(dostest::D));
    EXPECT_EQ(ia.inode, dos_find_file_id(&one).inode);
    // The inodes of two images made alike may be equal, so device and inode count only as a pair.
    EXPECT_FALSE(ia.device == ib.device && ia.inode == ib.inode);
    dos_close(a);
    dos_close(b);
    // Another file's id, or another drive's, leads nowhere.
    EXPECT_EQ(dos_open_read_id("D:\\ONE.TXT", dos_find_file_id(&two)), -1);
    EXPECT_EQ(dos_last_error(), DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(dos_fopen_read_id("D:\\TWO.TXT", dos_find_file_id(&one)), nullptr);
}

TEST_F(ImageTest, AHandleClosedPastTheDosCallsStandsForNoImageFileOnceItsNumberIsReused) {
    const Image floppy = Image::floppy(root_ / "floppy.img");
    floppy.put("DATA.BIN", "image bytes");
    ASSERT_EQ(map({{'C', root_.string()}, {'D', floppy.path()}}), "");
    { std::ofstream(root_ / "HOST.TXT") << "host bytes"; }
    const int image = dos_open_read("D:\\DATA.BIN");
    ASSERT_GE(image, 0);
    close(image);  // past the DOS calls
    const int host = dos_open_read("C:\\HOST.TXT");
    ASSERT_GE(host, 0);
    // dup2 puts the host file on the number the image file had. If the closed handle were still
    // taken for an image's, the checks below would meet the image's 11 bytes instead of the host's
    // 10.
    ASSERT_EQ(dup2(host, image), image) << "the number given to a host file";
    EXPECT_EQ(read_all(image), "host bytes");
    EXPECT_EQ(dos_file_length(image), 10);
    EXPECT_EQ(dos_close(image), 0);
    EXPECT_EQ(dos_close(host), 0);
}

// Read as batches read: on the caller's thread, whatever helpers there are.
TEST_F(ImageTest, ABatchReadsImageFilesBesideHostFiles) {
    const Image floppy = Image::floppy(root_ / "floppy.img");
    floppy.mkdir("SUB");
    for (int i = 0; i < 6; ++i) floppy.put("SUB/F" + std::to_string(i) + ".BIN", varied_bytes(900 + 300 * i, 'b'));
    fs::create_directory(root_ / "host");
    for (int i = 0; i < 6; ++i) std::ofstream(root_ / "host" / ("H" + std::to_string(i) + ".BIN")) << i;
    ASSERT_EQ(map({{'C', (root_ / "host").string()}, {'D', floppy.path()}}), "");
    struct Batch {
        std::vector<std::string> paths;
        std::vector<std::string> read;
    } seen;
    for (int i = 0; i < 6; ++i) {
        // Image and host files alternate: F0 to F5 are at the even places 0 to 10, H0 to H5 at the
        // odd ones, which the checks at the end count on.
        seen.paths.push_back("D:\\SUB\\F" + std::to_string(i) + ".BIN");
        seen.paths.push_back("C:\\H" + std::to_string(i) + ".BIN");
    }
    // All the strings are there before the batch starts, so each item fills its own and the vector
    // never grows under them.
    seen.read.assign(seen.paths.size(), "");
    DosFileBatch batch{};
    batch.count = seen.paths.size();
    batch.files = 1;
    batch.context = &seen;
    // The functions capture nothing and reach the lists through context, so seen must live until
    // dos_read_files returns.
    batch.path_of = [](void* context, size_t item, int, char* path, DosFileId* file_id) {
        const std::string& wanted = static_cast<Batch*>(context)->paths[item];
        std::snprintf(path, 81, "%s", wanted.c_str());
        FindRecord found{};
        *file_id = dos_find_first(path, 0, &found) == 0 ? dos_find_file_id(&found) : DosFileId{};
        return true;
    };
    batch.use = [](void* context, size_t item, const int* handles) {
        static_cast<Batch*>(context)->read[item] = handles[0] < 0 ? "-1" : read_all(handles[0], 256);
    };
    dos_read_files(batch);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(seen.read[2 * static_cast<size_t>(i)], varied_bytes(900 + 300 * static_cast<size_t>(i), 'b')) << i;
        EXPECT_EQ(seen.read[2 * static_cast<size_t>(i) + 1], std::to_string(i)) << i;
    }
}

TEST_F(ImageTest, AnImageChangedSinceItWasMappedFindsAndReadsNothing) {
    const Image floppy = Image::floppy(root_ / "floppy.img");
    floppy.put("DATA.BIN", varied_bytes(2000, 'c'));
    ASSERT_EQ(map({{'D', floppy.path()}}), "");
    FindRecord found{};
    // The search result and the open handle are both taken while the image is unchanged, to be
    // tried again after the change.
    ASSERT_EQ(dos_find_first("D:\\DATA.BIN", 0, &found), 0);
    const int handle = dos_open_read("D:\\DATA.BIN");
    ASSERT_GE(handle, 0);
    char byte = 0;
    ASSERT_EQ(dos_read(handle, &byte, 1), 1);

    floppy.put("NEW.TXT", "written by mtools since");
    // What was found or opened before now fails as a file that is gone, with no critical error;
    // the calls on the drive itself below fail critically.
    EXPECT_EQ(dos_read(handle, &byte, 1), -1);
    EXPECT_EQ(dos_last_error(), DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(dos_open_read_id("D:\\DATA.BIN", dos_find_file_id(&found)), -1);
    EXPECT_EQ(dos_last_error(), DOSERR_FILE_NOT_FOUND);
    EXPECT_EQ(dostest::critical_calls, 0);
    // The drive's contents are gone, as a drive's whose root was removed.
    EXPECT_EQ(dos_find_first("D:\\*.*", 0, &found), DOSERR_NOT_READY);
    EXPECT_NE(dos_chdir("D:\\"), 0);
    DiskFree free{};
    EXPECT_EQ(dos_get_disk_free(dostest::D + 1, &free), -1);
    // One for each of the three calls above: the search, the change of directory and the question
    // for free space.
    EXPECT_EQ(dostest::critical_calls, 3);
    dos_close(handle);
}

TEST_F(ImageTest, NothingOnAnImageIsWrittenOrDeleted) {
    const Image floppy = Image::floppy(root_ / "floppy.img");
    fat_images::fill_every_kind(floppy);
    const std::string before = floppy.bytes();
    ASSERT_EQ(map({{'D', floppy.path()}}), "");
    FindRecord found{};
    ASSERT_EQ(dos_find_first("D:\\README.TXT", 0, &found), 0);
    for (const char* mode : {"wt", "at", "wb", "ab", "w", "a"}) {
        EXPECT_EQ(dos_fopen("D:\\README.TXT", mode), nullptr) << mode;
        EXPECT_EQ(dos_last_error(), DOSERR_ACCESS_DENIED) << mode;
        EXPECT_EQ(dos_fopen("D:\\NEW.TXT", mode), nullptr) << mode;
        EXPECT_EQ(dos_fopen_whole("D:\\README.TXT", mode), nullptr) << mode;
        EXPECT_EQ(dos_last_error(), DOSERR_ACCESS_DENIED) << mode;
    }
    EXPECT_EQ(error_of(dos_access("D:\\README.TXT", 0)), "0");
    EXPECT_EQ(error_of(dos_access("D:\\GAMES", 0)), "0");
    // Mode 0 asks only whether the name is there, for directories as well; mode 2 asks for
    // writing, which is refused although the file exists.
    EXPECT_EQ(error_of(dos_access("D:\\README.TXT", 2)), std::to_string(DOSERR_ACCESS_DENIED));
    EXPECT_EQ(error_of(dos_access("D:\\NONE.TXT", 0)), std::to_string(DOSERR_FILE_NOT_FOUND));
    EXPECT_EQ(error_of(dos_unlink("D:\\README.TXT")), std::to_string(DOSERR_ACCESS_DENIED));
    EXPECT_EQ(error_of(dos_unlink_id("D:\\README.TXT", dos_find_file_id(&found))),
              std::to_string(DOSERR_ACCESS_DENIED));
    EXPECT_EQ(error_of(dos_unlink("D:\\NONE.TXT")), std::to_string(DOSERR_FILE_NOT_FOUND));
    // Checked in the image's own bytes, as an error code alone would not prove that nothing was
    // written.
    EXPECT_EQ(floppy.bytes(), before);
    EXPECT_EQ(dostest::critical_calls, 0);
}

TEST_F(ImageTest, AnImageFileHasNoHostPathButItsImage) {
    const Image floppy = Image::floppy(root_ / "floppy.img");
    floppy.put("DATA.BIN", "data");
    ASSERT_EQ(map({{'D', floppy.path()}}), "");
    EXPECT_TRUE(dos_drive_is_image(dostest::D));
    EXPECT_FALSE(dos_drive_is_image(dostest::C));
    FindRecord found{};
    ASSERT_EQ(dos_find_first("D:\\DATA.BIN", 0, &found), 0);
    const DosFileId id = dos_find_file_id(&found);
    char out[DOS_HOST_PATH_ROOM];
    // The two calls complete each other: the first asks for the host file behind a DOS file, which
    // a file on an image does not have, the second for the image that holds it.
    EXPECT_EQ(dos_host_path("D:\\DATA.BIN", id, found.size, found.date, found.time, out, sizeof out), -1);
    ASSERT_EQ(dos_host_image("D:\\DATA.BIN", id, found.size, found.date, found.time, out, sizeof out), 0);
    EXPECT_EQ(std::string(out), fs::canonical(floppy.path()).string());
    // This and the next two each spoil one argument: a size that does not fit the entry, a name
    // that is not there, a buffer of 10 bytes, too small for the path.
    EXPECT_EQ(dos_host_image("D:\\DATA.BIN", id, found.size + 1, found.date, found.time, out, sizeof out), -1);
    EXPECT_EQ(dos_host_image("D:\\NONE.BIN", id, found.size, found.date, found.time, out, sizeof out), -1);
    EXPECT_EQ(dos_host_image("D:\\DATA.BIN", id, found.size, found.date, found.time, out, 10), -1);
    // Under another name the image is no longer where its path says.
    fs::rename(floppy.path(), root_ / "moved.img");
    EXPECT_EQ(dos_host_image("D:\\DATA.BIN", id, found.size, found.date, found.time, out, sizeof out), -1);
    EXPECT_EQ(dostest::critical_calls, 0);
}

}  // namespace
}  // namespace imagetest
