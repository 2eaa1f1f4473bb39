// Which life of an inode a file is: a new life (a freed inode given to
// another file, with the size and time copied) and a changed status (chmod,
// a new link, a rewrite) each make another version, and only a new life is
// another file for reading.
#include "platform/hostfs/file_version.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/scratch_dir.h"

namespace {

uint64_t version_of(int fd) {
    struct statx st {};
    EXPECT_EQ(statx(fd, "", AT_EMPTY_PATH, plat::kVersionFields, &st), 0);
    return plat::file_version(st);
}

struct statx status(uint64_t born_ns, uint64_t changed_ns, bool birth_known = true) {
    struct statx st {};
    st.stx_mask = STATX_CTIME | (birth_known ? STATX_BTIME : 0);
    st.stx_ino = 1234;
    st.stx_btime = {static_cast<int64_t>(born_ns / 1'000'000'000u), static_cast<uint32_t>(born_ns % 1'000'000'000u), 0};
    st.stx_ctime = {static_cast<int64_t>(changed_ns / 1'000'000'000u),
                    static_cast<uint32_t>(changed_ns % 1'000'000'000u), 0};
    return st;
}

TEST(FileVersion, ANewLifeAndAChangedStatusAreEachAnotherVersion) {
    constexpr uint64_t born = 1'790'000'000'123'456'789u;
    constexpr uint64_t changed = born + 5'000'000'000u;
    const struct {
        const char* what;
        struct statx later;
        bool same_version, same_life;
    } cases[] = {
        {"untouched", status(born, changed), true, true},
        {"status changed a nanosecond later", status(born, changed + 1), false, true},
        {"born again, the change time the same", status(born + 1, changed), false, false},
        {"born again a second later", status(born + 1'000'000'000u, changed + 1'000'000'000u), false, false},
    };
    const uint64_t first = plat::file_version(status(born, changed));
    for (const auto& c : cases) {
        const uint64_t later = plat::file_version(c.later);
        EXPECT_EQ(later == first, c.same_version) << c.what;
        EXPECT_EQ(plat::same_life(first, later), c.same_life) << c.what;
        EXPECT_NE(later, 0u) << c.what << ": 0 is no file";
    }
    // Without a birth time every life looks alike; the change time, which
    // moves with every reuse too, still tells the versions apart.
    const uint64_t unborn = plat::file_version(status(0, changed, false));
    EXPECT_TRUE(plat::same_life(unborn, plat::file_version(status(born, changed + 1, false))));
    EXPECT_NE(unborn, plat::file_version(status(born, changed + 1, false)));
}

// The version the walk takes from a name and the one an open file gives
// are the same, until the status changes.
TEST(FileVersion, ByNameAndByDescriptorAlike) {
    const std::string dir = make_scratch_dir("koz-version");
    const std::string file = dir + "/f";
    const int fd = open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    struct statx st {};
    ASSERT_EQ(statx(AT_FDCWD, file.c_str(), AT_SYMLINK_NOFOLLOW, plat::kVersionFields, &st), 0);
    EXPECT_EQ(version_of(fd), plat::file_version(st));
    // A chmod moves the change time, once the coarse clock filesystems
    // stamp with has moved on from the creation.
    for (int i = 0; i < 2000 && version_of(fd) == plat::file_version(st); ++i) {
        usleep(1000);
        ASSERT_EQ(fchmod(fd, i % 2 == 0 ? 0600 : 0644), 0);
    }
    EXPECT_NE(version_of(fd), plat::file_version(st)) << "chmod moves the change time";
    EXPECT_TRUE(plat::same_life(version_of(fd), plat::file_version(st)));
    close(fd);
    unlink(file.c_str());
    rmdir(dir.c_str());
}

}  // namespace
