/*
 * Parses one small mount table and uses the records to turn host paths into paths within the
 * filesystem that holds them. The records from the parser go straight into the lookup, so the
 * second test depends on what the first one checks. The slash-boundary test stands alone and needs
 * no table.
 */
#include "platform/hostfs/mountinfo.h"

#include <sys/sysmacros.h>

#include <gtest/gtest.h>

namespace {

// A root filesystem, a bind mount of /srv/data at /mnt/data\040copy (a name
// with a blank), and a tmpfs over /mnt/data\040copy/tmp.
constexpr const char* kTable =
    "21 1 254:1 / / rw,relatime shared:1 - ext4 /dev/vda1 rw\n"
    "35 21 254:1 /srv/data /mnt/data\\040copy rw,relatime shared:1 - ext4 /dev/vda1 rw\n"
    "36 35 0:40 / /mnt/data\\040copy/tmp rw - tmpfs tmpfs rw,size=4k\n"
    "garbage line\n";

TEST(Mountinfo, ParsesRecordsAndUnescapesPaths) {
    const auto mounts = plat::parse_mountinfo(kTable);
    // The table's fourth line has no valid fields; it is dropped without losing the three records
    // before it.
    ASSERT_EQ(mounts.size(), 3u);
    EXPECT_EQ(mounts[1].id, 35u);
    EXPECT_EQ(mounts[1].dev, makedev(254, 1));
    EXPECT_EQ(mounts[1].root, "/srv/data");
    EXPECT_EQ(mounts[1].mount_point, "/mnt/data copy");
    EXPECT_EQ(mounts[2].dev, makedev(0, 40));
}

TEST(Mountinfo, FilesystemPathSeesThroughBindMounts) {
    const auto mounts = plat::parse_mountinfo(kTable);
    const dev_t disk = makedev(254, 1);
    // For id 35 the mount point /mnt/data copy is cut from the path and the root /srv/data put
    // before the remaining /sub. With id 0 both disk mounts contain that path, and the deeper
    // mount point must win. Id 99 is in no record and gives nothing, although its device is
    // mounted.
    const struct {
        uint64_t mount_id;
        dev_t dev;
        const char* host_path;
        const char* expected;  // nullptr: no mount holds it
    } cases[] = {
        {21, disk, "/srv/data/sub", "/srv/data/sub"},
        {35, disk, "/mnt/data copy/sub", "/srv/data/sub"},
        {35, disk, "/mnt/data copy", "/srv/data"},
        {0, disk, "/mnt/data copy/sub", "/srv/data/sub"},  // mount id unknown: by device
        {0, disk, "/home", "/home"},
        {21, disk, "/", "/"},
        {36, makedev(0, 40), "/mnt/data copy/tmp/x", "/x"},
        {99, disk, "/srv", nullptr},
    };
    for (const auto& c : cases) {
        const auto path = plat::filesystem_path(mounts, c.mount_id, c.dev, c.host_path);
        if (c.expected == nullptr) {
            EXPECT_FALSE(path.has_value()) << c.host_path;
        } else {
            ASSERT_TRUE(path.has_value()) << c.host_path;
            EXPECT_EQ(*path, c.expected) << c.host_path;
        }
    }
}

// A plain prefix test would accept /ab under /a.
TEST(Mountinfo, PathWithinRespectsSlashBoundaries) {
    EXPECT_TRUE(plat::path_within("/a/b", "/a"));
    EXPECT_TRUE(plat::path_within("/a", "/a"));
    EXPECT_TRUE(plat::path_within("/anything", "/"));
    EXPECT_FALSE(plat::path_within("/ab", "/a"));
    EXPECT_FALSE(plat::path_within("/a", "/a/b"));
}

}  // namespace
