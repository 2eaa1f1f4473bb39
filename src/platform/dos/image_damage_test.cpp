// Damaged images: chains that loop, lead outside the volume or end before
// their file does, directories that lead back to themselves or above, a
// size larger than the volume.  What is damaged cannot be entered or read
// (access denied, never a critical error), the rest reads as it was, and
// nothing is read beyond the image.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/image_test_support.h"

namespace imagetest {
namespace {

// Low byte first, as FAT stores its numbers; the bits above the sixteenth are dropped, so 1537
// (0x0601) becomes the bytes 01 06.
std::string stored16(uint32_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)}; }
// The low half comes first here too: 1537 becomes 01 06 00 00.
std::string stored32(uint32_t value) { return stored16(value & 0xFFFF) + stored16(value >> 16); }

// Where the parts of the tree lie, to be damaged.
struct Tree {
    const Image& image;
    int bits;
    // The cases call this for the arguments of link, which are worked out before link changes the
    // chain. at() throws when the file has no such cluster.
    uint32_t cluster(const std::string& dos) const { return image.clusters(dos).at(0); }
    uint32_t cluster(const std::string& dos, size_t n) const { return image.clusters(dos).at(n); }
    void link(uint32_t from, uint32_t to) const { image.set_fat_entry(bits, from, to); }
    // The first cluster stored in an entry, and its size.
    void first_cluster(const std::string& padded_name, uint32_t cluster) const {
        const uint64_t entry = image.entry_offset(padded_name);
        // The low half of the first cluster lies at byte 26 of the entry and, on FAT32 alone, the
        // high half at byte 20. On FAT12 the bytes at 20 are left as they are.
        image.patch(entry + 26, stored16(cluster & 0xFFFF));
        if (bits == 32) image.patch(entry + 20, stored16(cluster >> 16));
    }
    void size(const std::string& padded_name, uint32_t bytes) const {
        image.patch(image.entry_offset(padded_name) + 28, stored32(bytes));
    }
};

// A.TXT of three clusters beside B.TXT; DIR1 holds C.TXT and SUB, SUB
// holds D.TXT and DEEP.
void fill_damage_tree(const Image& image) {
    // 1500 bytes need three clusters of 512 (1536 bytes), so the chain has a start, a middle and
    // an end to damage, and a size of 1537 is the first it cannot hold.
    image.put("A.TXT", varied_bytes(1500, 'a'));
    image.put("B.TXT", "bee");
    image.mkdir("DIR1");
    image.put("DIR1/C.TXT", "sea");
    image.mkdir("DIR1/SUB");
    image.put("DIR1/SUB/D.TXT", "dee");
    image.mkdir("DIR1/SUB/DEEP");
}

enum class Damaged { file, directory };

struct Case {
    const char* what;
    Damaged damaged;
    std::string path;  // what can no longer be read or entered
    std::function<void(const Tree&)> damage;
};

// Clusters are numbered from 2, and a floppy has 2847 of them, so the last is 2848 and 2849 is the
// first number past them.
const uint32_t kLastFloppyCluster = 2848;

// In a FAT12 chain 0 marks a free cluster, 0xFF0 to 0xFF6 are reserved, 0xFF7 is a bad cluster,
// and 0xFF8 and above end the chain. The loop back to the start leaves the three clusters that
// 1500 bytes need, so it is found only by looking past them for the end. A first cluster of 0
// stands for the root where a directory is meant, and for no data where a file is.
std::vector<Case> fat12_cases() {
    return {
        {"a file's chain loops back to its start", Damaged::file, "A.TXT",
         [](const Tree& t) { t.link(t.cluster("A.TXT", 2), t.cluster("A.TXT")); }},
        {"a file's chain loops on its first cluster", Damaged::file, "A.TXT",
         [](const Tree& t) { t.link(t.cluster("A.TXT"), t.cluster("A.TXT")); }},
        {"a file's chain leads past the last cluster", Damaged::file, "A.TXT",
         [](const Tree& t) { t.link(t.cluster("A.TXT"), kLastFloppyCluster + 1); }},
        {"a file's chain leads to a reserved value", Damaged::file, "A.TXT",
         [](const Tree& t) { t.link(t.cluster("A.TXT"), 0xFF0); }},
        {"a file's chain ends before its size", Damaged::file, "A.TXT",
         [](const Tree& t) { t.link(t.cluster("A.TXT"), 0xFFF); }},
        {"a file's chain reaches a free cluster", Damaged::file, "A.TXT",
         [](const Tree& t) { t.link(t.cluster("A.TXT", 1), 0); }},
        {"a file's chain meets a bad cluster", Damaged::file, "A.TXT",
         [](const Tree& t) { t.link(t.cluster("A.TXT", 1), 0xFF7); }},
        {"a file starts outside the volume", Damaged::file, "A.TXT",
         [](const Tree& t) { t.first_cluster("A       TXT", 0xFFF0); }},
        {"a file of bytes starts nowhere", Damaged::file, "A.TXT",
         [](const Tree& t) { t.first_cluster("A       TXT", 0); }},
        {"a file is larger than the volume", Damaged::file, "A.TXT",
         [](const Tree& t) { t.size("A       TXT", 0xFFFFFFFF); }},
        {"a file is larger than its chain", Damaged::file, "A.TXT", [](const Tree& t) { t.size("A       TXT", 1537); }},
        {"a directory leads to the one holding it", Damaged::directory, "DIR1\\SUB",
         [](const Tree& t) { t.first_cluster("SUB        ", t.cluster("DIR1")); }},
        {"a directory leads to the one above that", Damaged::directory, "DIR1\\SUB\\DEEP",
         [](const Tree& t) { t.first_cluster("DEEP       ", t.cluster("DIR1")); }},
        {"a directory leads to the root", Damaged::directory, "DIR1\\SUB",
         [](const Tree& t) { t.first_cluster("SUB        ", 0); }},
        {"a directory of the root leads to the root", Damaged::directory, "DIR1",
         [](const Tree& t) { t.first_cluster("DIR1       ", 0); }},
        {"a directory starts outside the volume", Damaged::directory, "DIR1",
         [](const Tree& t) { t.first_cluster("DIR1       ", 0xFF5); }},
        {"a directory's chain loops", Damaged::directory, "DIR1",
         [](const Tree& t) { t.link(t.cluster("DIR1"), t.cluster("DIR1")); }},
        {"a directory's chain leads outside", Damaged::directory, "DIR1",
         [](const Tree& t) { t.link(t.cluster("DIR1"), 0xFF2); }},
        {"a directory's chain reaches a free cluster", Damaged::directory, "DIR1",
         [](const Tree& t) { t.link(t.cluster("DIR1"), 0); }},
    };
}

// FAT32 entries have 28 bits, so the reserved value is 0x0FFFFFF0. The first cluster 0x0FF00003
// has a low half of 3, an ordinary cluster number: reading only the low half would take it as
// good. Cluster 2 is where the root of the freshly made volume lies.
std::vector<Case> fat32_cases() {
    return {
        {"a file's chain loops", Damaged::file, "A.TXT",
         [](const Tree& t) { t.link(t.cluster("A.TXT", 1), t.cluster("A.TXT")); }},
        {"a file starts past the last cluster by its high half", Damaged::file, "A.TXT",
         [](const Tree& t) { t.first_cluster("A       TXT", 0x0FF00003); }},
        {"a directory leads to the root's cluster", Damaged::directory, "DIR1",
         [](const Tree& t) { t.first_cluster("DIR1       ", 2); }},
        {"a directory's chain leads to a reserved value", Damaged::directory, "DIR1\\SUB",
         [](const Tree& t) { t.link(t.cluster("DIR1/SUB"), 0x0FFFFFF0); }},
    };
}

class ImageDamage : public ImageTest {
protected:
    // The case's damage done to a fresh image of the tree, mapped as D:.
    void damage(const Case& c, int bits) {
        // The same file name serves every case, so the image of the case before goes first and its
        // damage with it; removing a file that is not there is no error.
        fs::remove(root_ / "damaged.img");
        image_ =
            bits == 12 ? Image::floppy(root_ / "damaged.img") : Image::formatted(root_ / "damaged.img", 32, 40960, 1);
        fill_damage_tree(*image_);
        // The tree must be whole before it is damaged, as the cases look up its clusters and
        // entries. The copy for comparison is taken after the damage, and mapping comes last,
        // because an image changed after it was mapped shows nothing any more.
        c.damage(Tree{*image_, bits});
        before_ = image_->bytes();
        ASSERT_EQ(map({{'D', image_->path()}}), "") << c.what;
    }
    void check(const Case& c) {
        const std::string damaged = "D:\\" + c.path;
        if (c.damaged == Damaged::file) {
            // The file is refused when it is opened, before any read could return part of it.
            EXPECT_EQ(dos_open_read(damaged.c_str()), -1) << c.what;
            EXPECT_EQ(dos_last_error(), DOSERR_ACCESS_DENIED) << c.what;
            EXPECT_EQ(dos_fopen(damaged.c_str(), "rb"), nullptr) << c.what;
            EXPECT_EQ(dostest::find_names(damaged, 0), std::vector<std::string>{"A.TXT"}) << c.what << ": still listed";
        } else {
            EXPECT_NE(dos_chdir(damaged.c_str()), 0) << c.what;
            EXPECT_EQ(dos_last_error(), DOSERR_ACCESS_DENIED) << c.what;
            FindRecord found{};
            EXPECT_EQ(dos_find_first((damaged + "\\*.*").c_str(), FA_DIREC, &found), DOSERR_ACCESS_DENIED) << c.what;
            // The listing gives the last part alone: DIR1\SUB\DEEP is found as DEEP, and DIR1,
            // which has no separator, as it is.
            const size_t cut = c.path.rfind('\\');
            const std::string name = cut == std::string::npos ? c.path : c.path.substr(cut + 1);
            EXPECT_EQ(dostest::find_names(damaged, FA_DIREC), std::vector<std::string>{name})
                << c.what << ": still listed";
        }
        // The rest as it was.
        const int b = dos_open_read("D:\\B.TXT");
        EXPECT_EQ(read_all(b), "bee") << c.what;
        dos_close(b);
        // With DIR1 shut, A.TXT, B.TXT and DIR1 itself in the root are still shown, the least that
        // a case leaves. That the walk comes back at all shows that no loop holds it.
        EXPECT_GE(walked('D').size(), 3u) << c.what;
        EXPECT_EQ(dostest::critical_calls, 0) << c.what;
        EXPECT_EQ(image_->bytes(), before_) << c.what;
    }

    std::optional<Image> image_;
    std::string before_;
};

TEST_F(ImageDamage, WhatIsDamagedOnAFloppyCannotBeReadTheRestCan) {
    for (const Case& c : fat12_cases()) {
        damage(c, 12);
        check(c);
    }
}

TEST_F(ImageDamage, WhatIsDamagedOnAFat32VolumeCannotBeReadTheRestCan) {
    for (const Case& c : fat32_cases()) {
        damage(c, 32);
        check(c);
    }
}

TEST_F(ImageDamage, ARootWhoseChainLoopsShowsNothingAndIsNoCriticalError) {
    const Image image = Image::formatted(root_ / "fat32.img", 32, 40960, 1);
    fill_damage_tree(image);
    // On FAT32 the root is a chain like any other directory's, and the four bytes at 44 of the
    // boot sector give its first cluster. The tree is filled before, while the root is still
    // whole.
    const uint32_t root = image.le(44, 4);
    image.set_fat_entry(32, root, root);
    ASSERT_EQ(map({{'D', image.path()}}), "");
    FindRecord found{};
    EXPECT_EQ(dos_find_first("D:\\*.*", FA_DIREC, &found), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(dos_open_read("D:\\B.TXT"), -1);
    EXPECT_EQ(dos_last_error(), DOSERR_ACCESS_DENIED);
    EXPECT_EQ(dostest::critical_calls, 0);
}

}  // namespace
}  // namespace imagetest
