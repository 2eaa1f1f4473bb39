// dos_fopen: binary reads through stdio, and streams whose text mode stores
// each line feed as CR LF (and reads CR LF back as a line feed).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "platform/dos.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/image_files.h"
#include "platform/runtime/seams.h"

namespace plat {

namespace {

enum class Direction { read, write };

struct StreamMode {
    Direction direction = Direction::read;
    WriteMode write_mode = WriteMode::truncate;
    bool text = true;
};

// Takes r, w or a, alone or followed by t or b; a lone letter means text. Anything else, such as
// "r+" or "rbt", is refused. On refusal out may already be partly changed, as with "wx", so it
// must not be used then.
bool parse_mode(std::string_view text, StreamMode& out) {
    if (text.empty() || text.size() > 2) return false;
    switch (text[0]) {
    case 'r': out.direction = Direction::read; break;
    case 'w': out.direction = Direction::write, out.write_mode = WriteMode::truncate; break;
    case 'a': out.direction = Direction::write, out.write_mode = WriteMode::append; break;
    default: return false;
    }
    if (text.size() == 2 && text[1] != 't' && text[1] != 'b') return false;
    out.text = text.size() == 1 || text[1] == 't';
    return true;
}

struct StreamCookie {
    int fd = -1;
    bool text = true;
    bool image = false;  // fd is a handle of an image drive's file
    // Text reads: translated bytes not yet handed out, and a CR that may
    // start a CR LF in the next block.
    std::string pending;
    size_t pending_start = 0;
    bool held_cr = false;
    // A write failed: the close says so too, so that a caller who checks
    // only fclose still learns the file is short.
    bool write_failed = false;
    bool owns_fd = true;  // fclose closes it
    // Writes: the stream's buffer, freed with the cookie once the stream
    // has flushed it.
    std::unique_ptr<char[]> buffer;
};

bool write_all(int fd, const char* data, size_t size) {
    if (seams().hold != nullptr) hold_point(HoldPoint::write_file, nullptr, lseek(fd, 0, SEEK_CUR));
    if (seams().fail_writes) {  // a full disk, for tests
        errno = ENOSPC;
        return false;
    }
    while (size > 0) {
        const ssize_t done = write(fd, data, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) {
            if (done == 0) errno = ENOSPC;
            return false;
        }
        data += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

// The run-time calls the stream's functions: nothing may be thrown
// through it, so memory that runs out is a failed write or read.
bool write_text(int fd, const char* buffer, size_t size) {
    std::string translated;
    try {
        translated.reserve(size + size / 8);
        for (const char* at = buffer; at < buffer + size;) {
            const char* line_end =
                static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(buffer + size - at)));
            if (line_end == nullptr) {
                translated.append(at, static_cast<size_t>(buffer + size - at));
                break;
            }
            translated.append(at, static_cast<size_t>(line_end - at));
            translated += "\r\n";
            at = line_end + 1;
        }
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return false;
    }
    return write_all(fd, translated.data(), translated.size());
}

ssize_t stream_write(void* raw, const char* buffer, size_t size) {
    auto* cookie = static_cast<StreamCookie*>(raw);
    const bool written = cookie->text ? write_text(cookie->fd, buffer, size) : write_all(cookie->fd, buffer, size);
    if (!written) {
        report(errno_failure(errno, Missing::file, Intent::write));
        cookie->write_failed = true;
        return 0;  // the stream's error flag: fprintf and fclose fail
    }
    return static_cast<ssize_t>(size);
}

// A CR is withheld until the byte after it is known, and held_cr carries it over a block boundary.
// For "a\r\r\nb" the second CR releases the first, the line feed swallows the second, and "a\r\nb"
// comes out.
void translate_block(StreamCookie& cookie, const char* block, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        const char c = block[i];
        if (cookie.held_cr && c != '\n') cookie.pending += '\r';
        cookie.held_cr = c == '\r';
        if (!cookie.held_cr) cookie.pending += c;
    }
}

// The next bytes of the file; a failure is reported.
ssize_t read_file(const StreamCookie& cookie, char* buffer, size_t size) {
    if (cookie.image) return dos_read(cookie.fd, buffer, static_cast<unsigned>(std::min<size_t>(size, INT_MAX)));
    for (;;) {
        const ssize_t got = read(cookie.fd, buffer, size);
        if (got >= 0) return got;
        if (errno == EINTR) continue;
        report(errno_failure(errno, Missing::file, Intent::read));
        return -1;
    }
}

ssize_t stream_read(void* raw, char* buffer, size_t size) {
    auto* cookie = static_cast<StreamCookie*>(raw);
    if (!cookie->text) return read_file(*cookie, buffer, size);
    while (cookie->pending_start == cookie->pending.size()) {
        cookie->pending.clear();
        cookie->pending_start = 0;
        char block[4096];
        const ssize_t got = read_file(*cookie, block, sizeof block);
        if (got < 0) return -1;
        try {
            if (got == 0) {
                if (!cookie->held_cr) return 0;
                cookie->held_cr = false;
                cookie->pending = "\r";
                break;
            }
            translate_block(*cookie, block, static_cast<size_t>(got));
        } catch (const std::bad_alloc&) {
            report(errno_failure(ENOMEM, Missing::file, Intent::read));
            return -1;
        }
    }
    const size_t count = std::min(size, cookie->pending.size() - cookie->pending_start);
    cookie->pending.copy(buffer, count, cookie->pending_start);
    cookie->pending_start += count;
    return static_cast<ssize_t>(count);
}

int stream_close(void* raw) {
    auto* cookie = static_cast<StreamCookie*>(raw);
    if (cookie->image) {
        const int closed = dos_close(cookie->fd);
        delete cookie;
        return closed;
    }
    const int result = cookie->owns_fd ? close(cookie->fd) : 0;
    const int err = errno;
    const bool write_failed = cookie->write_failed;
    delete cookie;
    if (result != 0 && err != EINTR) {
        report(errno_failure(err, Missing::file, Intent::write));
        return -1;
    }
    return write_failed ? -1 : 0;
}

constexpr size_t kWriteBuffer = 64 * 1024;

// A stream through fd, which its fclose closes where it `owns` it (an image
// drive's handle as a handle); nullptr (fd left open) when memory is short.
FILE* cookie_stream(int fd, const StreamMode& mode, bool owns, bool image = false) {
    auto* cookie = new StreamCookie;
    cookie->fd = fd;
    cookie->text = mode.text;
    cookie->owns_fd = owns;
    cookie->image = image;
    cookie_io_functions_t calls{};
    if (mode.direction == Direction::read) calls.read = stream_read;
    else calls.write = stream_write;
    calls.close = stream_close;
    FILE* stream = fopencookie(cookie, mode.direction == Direction::read ? "r" : "w", calls);
    if (stream == nullptr) {
        delete cookie;
        report(fault(kDosErrNoMemory));
        return nullptr;
    }
    // A list of a large tree runs to megabytes: a larger buffer, fewer calls.
    if (mode.direction == Direction::write) {
        cookie->buffer.reset(new (std::nothrow) char[kWriteBuffer]);
        if (cookie->buffer) setvbuf(stream, cookie->buffer.get(), _IOFBF, kWriteBuffer);
    }
    return stream;
}

FILE* owning_stream(UniqueFd fd, const StreamMode& mode, bool image = false) {
    FILE* stream = cookie_stream(fd.get(), mode, true, image);
    if (stream != nullptr) fd.release();
    return stream;
}

// A stream that reads an image drive's file through its handle, which is
// the stream's fileno as a host file's descriptor is: glibc tells a cookie
// stream's number as any other, and only the cookie's calls use it.
FILE* image_read_stream(UniqueFd handle, const StreamMode& mode) {
    const int number = handle.get();
    FILE* stream = owning_stream(std::move(handle), mode, true);
    if (stream != nullptr && !mode.text) stream->_fileno = number;
    return stream;
}

FILE* binary_read_stream(UniqueFd fd) {
    if (image_file_of(fd.get())) return image_read_stream(std::move(fd), {Direction::read, WriteMode::truncate, false});
    FILE* stream = fdopen(fd.get(), "rb");
    if (stream == nullptr) report(fault(kDosErrNoMemory));
    else fd.release();
    return stream;
}

}  // namespace

FILE* writing_stream_through(int fd, bool text) {
    StreamMode mode;
    mode.direction = Direction::write;
    mode.text = text;
    return cookie_stream(fd, mode, false);
}

}  // namespace plat

FILE* dos_fopen_read_id(const char* path, DosFileId file_id) {
    using namespace plat;
    hold_point(HoldPoint::open_file, path);
    UniqueFd fd;
    if (Failure why = open_file_for_reading(path, fd, file_id)) {
        report(why);
        return nullptr;
    }
    return binary_read_stream(std::move(fd));
}

FILE* dos_fopen(const char* path, const char* mode_text) {
    using namespace plat;
    StreamMode mode;
    if (mode_text == nullptr || !parse_mode(mode_text, mode)) {
        report(fault(kDosErrInvalidAccess));
        errno = EINVAL;
        return nullptr;
    }
    UniqueFd fd;
    const Failure why = mode.direction == Direction::read ? open_file_for_reading(path, fd)
                                                          : open_file_for_writing(path, mode.write_mode, fd);
    if (why) {
        report(why);
        return nullptr;
    }
    if (mode.direction == Direction::read && !mode.text) return binary_read_stream(std::move(fd));
    if (image_file_of(fd.get())) return image_read_stream(std::move(fd), mode);
    return owning_stream(std::move(fd), mode);
}
