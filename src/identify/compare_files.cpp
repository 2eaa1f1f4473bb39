// The byte comparison of two open files.
#include <cstring>
#include <memory>
#include <new>

#include "identify/content_identify.h"
#include "platform/dos.h"

int16_t compare_status = COMPARE_DONE;

namespace {

constexpr unsigned first_read = 512;  // most different files differ in their first sector
constexpr unsigned chunk = 16000;

// As many bytes as the file still has, up to count: a disk read gives its
// full count except at the end of the file.  -1 when a read failed.
int read_fully(int handle, uint8_t* buffer, unsigned count) {
    unsigned got = 0;
    while (got < count) {
        int n = dos_read(handle, buffer + got, count - got);
        if (n < 0) return -1;
        if (n == 0) break;
        got += static_cast<unsigned>(n);
    }
    return static_cast<int>(got);
}

// 1 equal so far and both ended, 0 different (or a failed read), -1 equal
// so far with more to read.
int compare_block(int a, int b, uint8_t* buffer_a, uint8_t* buffer_b, unsigned count) {
    int got_a = read_fully(a, buffer_a, count);
    int got_b = read_fully(b, buffer_b, count);
    if (got_a < 0 || got_b < 0 || got_a != got_b) return 0;
    if (std::memcmp(buffer_a, buffer_b, static_cast<size_t>(got_a)) != 0) return 0;
    return static_cast<unsigned>(got_a) < count ? 1 : -1;
}

}  // namespace

int compare_handles(int a, int b, bool (*keep_going)()) {
    std::unique_ptr<uint8_t[]> buffer_a(new (std::nothrow) uint8_t[chunk]);
    std::unique_ptr<uint8_t[]> buffer_b(new (std::nothrow) uint8_t[chunk]);
    if (!buffer_a || !buffer_b) return -1;
    int result = compare_block(a, b, buffer_a.get(), buffer_b.get(), first_read);
    while (result < 0) {
        if (keep_going != nullptr && !keep_going()) return -2;
        result = compare_block(a, b, buffer_a.get(), buffer_b.get(), chunk);
    }
    return result;
}

int compare_files(FILE* a, FILE* b, bool (*keep_going)()) {
    compare_status = COMPARE_DONE;
    if (a == nullptr || b == nullptr) {
        compare_status = COMPARE_MISSING;
        return 0;
    }
    const int result = compare_handles(fileno(a), fileno(b), keep_going);
    if (result < 0) {
        compare_status = result == -2 ? COMPARE_STOPPED : COMPARE_NO_MEMORY;
        return 0;
    }
    return result;
}
