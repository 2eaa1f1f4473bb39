// The byte comparison of two open files, and of two files opened in turn.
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

// 1 equal so far and both ended, 0 different, -1 equal so far with more
// to read, -3 a read of a failed, -4 one of b.
int compare_block(int a, int b, uint8_t* buffer_a, uint8_t* buffer_b, unsigned count) {
    int got_a = read_fully(a, buffer_a, count);
    if (got_a < 0) return -3;
    int got_b = read_fully(b, buffer_b, count);
    if (got_b < 0) return -4;
    if (got_a != got_b) return 0;
    if (std::memcmp(buffer_a, buffer_b, static_cast<size_t>(got_a)) != 0) return 0;
    return static_cast<unsigned>(got_a) < count ? 1 : -1;
}

// The comparison of two handles at their start: 1 equal, 0 different, -1
// when the buffers could not be had, -2 when keep_going stopped it, -3
// when a read of a failed, -4 one of b.
int compare_handles(int a, int b, bool (*keep_going)()) {
    std::unique_ptr<uint8_t[]> buffer_a(new (std::nothrow) uint8_t[chunk]);
    std::unique_ptr<uint8_t[]> buffer_b(new (std::nothrow) uint8_t[chunk]);
    if (!buffer_a || !buffer_b) return -1;
    int result = compare_block(a, b, buffer_a.get(), buffer_b.get(), first_read);
    while (result == -1) {
        if (keep_going != nullptr && !keep_going()) return -2;
        result = compare_block(a, b, buffer_a.get(), buffer_b.get(), chunk);
    }
    return result;
}

}  // namespace

int compare_files(FILE* a, FILE* b, bool (*keep_going)()) {
    compare_status = COMPARE_DONE;
    if (a == nullptr || b == nullptr) {
        compare_status = COMPARE_MISSING;
        return 0;
    }
    const int result = compare_handles(fileno(a), fileno(b), keep_going);
    switch (result) {
    case -1: compare_status = COMPARE_NO_MEMORY; return 0;
    case -2: compare_status = COMPARE_STOPPED; return 0;
    case -3: compare_status = COMPARE_FIRST_UNREADABLE; return 0;
    case -4: compare_status = COMPARE_SECOND_UNREADABLE; return 0;
    default: break;
    }
    return result;
}

namespace {

// Large blocks: each costs an open of each file.
constexpr unsigned turn_block = 256 * 1024;

struct TurnFile {
    const char* path;
    DosFileId file_id;
    FileIdentity identity{};
    bool known = false;
};

// As many bytes of the file from `offset` as it has, up to count, through
// an open of its own; -1 when it could not be opened or read.
int read_in_turn(TurnFile& file, uint8_t* buffer, unsigned count, int64_t offset) {
    const int handle = dos_open_read_id(file.path, file.file_id);
    if (handle < 0) return -1;
    if (!file.known) file.known = dos_file_identity(handle, &file.identity) == 0;
    const int got = dos_seek(handle, offset, 0) == offset ? read_fully(handle, buffer, count) : -1;
    dos_close(handle);
    return got;
}

}  // namespace

int compare_in_turns(const char* path_a, DosFileId id_a, const char* path_b, DosFileId id_b, bool (*keep_going)()) {
    std::unique_ptr<uint8_t[]> buffer_a(new (std::nothrow) uint8_t[turn_block]);
    std::unique_ptr<uint8_t[]> buffer_b(new (std::nothrow) uint8_t[turn_block]);
    if (!buffer_a || !buffer_b) return -1;
    TurnFile files[2] = {{path_a, id_a}, {path_b, id_b}};
    uint8_t* buffers[2] = {buffer_a.get(), buffer_b.get()};
    for (int64_t offset = 0;; offset += turn_block) {
        if (offset > 0 && keep_going != nullptr && !keep_going()) return -2;
        int got[2];
        for (int f = 0; f < 2; ++f) {
            if ((got[f] = read_in_turn(files[f], buffers[f], turn_block, offset)) < 0)
                return dos_last_error() == DOSERR_NO_MEMORY ? -1 : -3 - f;
        }
        const FileIdentity& a = files[0].identity;
        const FileIdentity& b = files[1].identity;
        if (files[0].known && files[1].known && a.device == b.device && a.inode == b.inode) return 0;
        if (got[0] != got[1] || std::memcmp(buffers[0], buffers[1], static_cast<size_t>(got[0])) != 0) return 0;
        if (static_cast<unsigned>(got[0]) < turn_block) return 1;
    }
}
