/*
 * Checks how a host entry's metadata looks to DOS: the attribute byte, and the date and time
 * packed from local time. The stamp tests set a time zone for a scope, then compare pack_mtime
 * either with fields packed by hand or with pack_stamp applied to what localtime_r returns. The
 * second comparison matters because pack_mtime reckons most times from hours it keeps per thread,
 * which must hold across changes of offset and of zone.
 */
#include "platform/hostfs/dos_stamp.h"

#include <sys/stat.h>

#include <ctime>
#include <utility>

#include <gtest/gtest.h>

#include "platform/hostfs/dos_codes.h"
#include "platform/hostfs/hostfs_test_support.h"

namespace {

using dostest::utc;

// The modes carry permission bits only, as the type comes from the flag. Mode 0200 shows that a
// file its owner cannot read gets no extra attribute.
TEST(DosAttributes, FollowTypeOwnerWriteBitAndLeadingDot) {
    const struct {
        bool directory;
        mode_t mode;
        const char* name;
        uint8_t expected;
    } cases[] = {
        {false, 0644, "a.txt", FA_ARCH},
        {false, 0444, "a.txt", FA_ARCH | FA_RDONLY},
        {false, 0466, "a.txt", FA_ARCH | FA_RDONLY},  // only the owner's bit counts
        {false, 0200, "a.txt", FA_ARCH},
        {false, 0644, ".profile", FA_ARCH | FA_HIDDEN},
        {false, 0400, ".key", FA_ARCH | FA_HIDDEN | FA_RDONLY},
        {true, 0755, "dir", FA_DIREC},
        {true, 0555, ".git", FA_DIREC | FA_HIDDEN | FA_RDONLY},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::dos_attributes(c.directory, c.mode, c.name), c.expected) << c.name;
}

TEST(DosStamps, PackLocalTimeClampedToTheDosRange) {
    dostest::TimeZone zone("UTC0");
    const uint16_t first_day = (1 << 5) | 1;                 // 1 Jan 1980
    // 127 is 2107 - 1980, the most that seven bits of year can hold.
    const uint16_t last_day = (127 << 9) | (12 << 5) | 31;   // 31 Dec 2107
    // Seconds are stored halved, so 58 becomes 29, and 59 does too.
    const uint16_t last_time = (23 << 11) | (59 << 5) | 29;  // 23:59:58
    const struct {
        const char* what;
        int64_t when;
        uint16_t date, time;
        // clang-format off
    } cases[] = {
        {"before the epoch", -86400 * 400, first_day, 0},
        {"1979", utc(1979, 12, 31, 23, 59, 59), first_day, 0},
        {"first second of 1980", utc(1980, 1, 1), first_day, 0},
        {"odd seconds round down", utc(1980, 1, 1, 0, 0, 59), first_day, 29},
        {"leap day", utc(2024, 2, 29, 13, 45, 17), (44 << 9) | (2 << 5) | 29,
         (13 << 11) | (45 << 5) | 8},
        {"last second of 2107", utc(2107, 12, 31, 23, 59, 59), last_day, last_time},
        {"2108", utc(2108, 1, 1), last_day, last_time},
        {"far future", int64_t{1} << 60, last_day, last_time},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The first and last rows fall outside the range of kept hours and go straight to
        // localtime_r; the others are packed from a kept hour.
        const plat::PackedStamp stamp = plat::pack_mtime(c.when);
        EXPECT_EQ(stamp.date, c.date) << c.what;
        EXPECT_EQ(stamp.time, c.time) << c.what;
    }
}

// EST5 is five hours behind UTC with no summer time, so 17:00 UTC in June is noon.
TEST(DosStamps, UseTheLocalTimeZone) {
    dostest::TimeZone zone("EST5");
    // 03:00 UTC on 1 Jan 1980 is still 1979 in New York: clamped.
    EXPECT_EQ(plat::pack_mtime(utc(1980, 1, 1, 3)).date, (1 << 5) | 1);
    // The local time is 22:00 on 31 Dec 1979; clamping replaces the time along with the date.
    EXPECT_EQ(plat::pack_mtime(utc(1980, 1, 1, 3)).time, 0);
    const plat::PackedStamp noon = plat::pack_mtime(utc(2000, 6, 15, 17));
    EXPECT_EQ(noon.date, (20 << 9) | (6 << 5) | 15);
    EXPECT_EQ(noon.time, 12 << 11);
}

// Each hour's local time is worked out once; across a change of offset,
// on the hour or within one, every second packs as localtime_r has it.
TEST(DosStamps, EverySecondAroundAChangeOfOffsetIsAsLocaltimeHasIt) {
    constexpr const char* berlin = "CET-1CEST,M3.5.0,M10.5.0/3";
    // At 15:30 UTC the offset goes from 10:30 to 11:00. The hour from 15:00 starts at 01:30 local
    // and its last second is 02:59:59, which is 5399 seconds on instead of 3599, so that hour is
    // not uniform and localtime_r is asked for each of its times.
    constexpr const char* lord_howe = "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0";  // half an hour, at :30 UTC
    const struct {
        const char* what;
        const char* zone;
        int64_t change;
    } cases[] = {
        {"an hour on", berlin, utc(2024, 3, 31, 1)},
        {"an hour back", berlin, utc(2024, 10, 27, 1)},
        {"half an hour on", lord_howe, utc(2024, 10, 5, 15, 30)},
        {"half an hour back", lord_howe, utc(2024, 4, 6, 15)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dostest::TimeZone zone(c.zone);
        int wrong = 0;
        int64_t first_wrong = 0;
        for (int64_t when = c.change - 3 * 3600; when < c.change + 3 * 3600; ++when) {
            const std::time_t t = static_cast<std::time_t>(when);
            std::tm local{};
            ASSERT_NE(localtime_r(&t, &local), nullptr);
            // Both sides go through pack_stamp, so a difference can only come from how the local
            // time was found.
            const plat::PackedStamp expected = plat::pack_stamp(local);
            const plat::PackedStamp stamp = plat::pack_mtime(when);
            if (stamp.date != expected.date || stamp.time != expected.time) {
                // Only the first mismatch is kept, so a bad zone gives one message instead of
                // thousands.
                if (wrong++ == 0) first_wrong = when;
            }
        }
        EXPECT_EQ(wrong, 0) << "first at " << first_wrong - c.change << " s from the change";
    }
    dostest::TimeZone zone(berlin);
    // Fixed values besides the reference: 01:59:58 is followed two seconds later by 03:00.
    EXPECT_EQ(plat::pack_mtime(utc(2024, 3, 31, 0, 59, 58)).time, (1 << 11) | (59 << 5) | 29);
    EXPECT_EQ(plat::pack_mtime(utc(2024, 3, 31, 1)).time, 3 << 11);
    // In October 02:59:58 is followed by 02:00, the same local hour a second time.
    EXPECT_EQ(plat::pack_mtime(utc(2024, 10, 27, 0, 59, 58)).time, (2 << 11) | (59 << 5) | 29);
    EXPECT_EQ(plat::pack_mtime(utc(2024, 10, 27, 1)).time, 2 << 11);
}

// A zone set afresh is the one packed in, whatever the threads kept of the last.
TEST(DosStamps, AZoneSetAfreshIsTheOneUsed) {
    const int64_t noon = utc(2000, 6, 15, 12);
    // The moment is the same in each round, so it falls in the same kept hour; only the zone
    // generation tells the old entry from a valid one. Coming back to UTC0 after EST5 must give 12
    // again.
    for (const auto& [zone, hour] : {std::pair{"UTC0", 12}, {"EST5", 7}, {"UTC0", 12}, {"JST-9", 21}}) {
        dostest::TimeZone in(zone);
        EXPECT_EQ(plat::pack_mtime(noon).time, hour << 11) << zone;
    }
}

}  // namespace
