#include "platform/hostfs/file_version.h"

namespace plat {

namespace {

uint64_t nanoseconds(const struct statx_timestamp& t) {
    return static_cast<uint64_t>(t.tv_sec) * 1'000'000'000u + t.tv_nsec;
}

// 32 bits of a nanosecond count, every bit of it mixed in (splitmix64's
// finaliser): two different times seldom give the same half.
uint64_t half_of(uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9u;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBu;
    return (x ^ (x >> 31)) >> 32;
}

}  // namespace

uint64_t file_version(const struct statx& st) {
    const uint64_t changed = nanoseconds(st.stx_ctime);
    const uint64_t born = (st.stx_mask & STATX_BTIME) != 0 ? nanoseconds(st.stx_btime) : 0;
    const uint64_t version = half_of(born) << 32 | half_of(changed);
    return version != 0 ? version : 1;  // 0 is no file
}

}  // namespace plat
