/*
 * Holds the host list back from standard output until it is complete. Descriptor 1 is made to lead
 * to standard error while a duplicate keeps the real output; the list goes into a scratch file,
 * which moves from writing to kept once flushed, and dos_host_list_output copies the kept one out
 * and closes it. One static state joins the steps, and at most one of its two streams is open at a
 * time.
 */
#include "platform/dos/host_list_out.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/dos.h"

namespace plat {

namespace {

struct HostListOut {
    int fd = STDOUT_FILENO;   // standard output as the run was given it
    FILE* writing = nullptr;  // the scratch being written
    FILE* kept = nullptr;     // the last one made whole, to be copied out
};

HostListOut& out() {
    static HostListOut state;
    return state;
}

void close_stream(FILE*& stream) {
    if (stream != nullptr) std::fclose(stream);
    stream = nullptr;
}

// Unnamed in $TMPDIR (else /tmp), so that nothing is left behind whatever
// ends the run; where the filesystem has no unnamed files, named and
// removed at once.
int scratch_descriptor() {
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string dir = tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
    const int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // Just the errors that can mean O_TMPFILE is not supported lead on to the named file; others,
    // such as a full disk, go back at once with errno as open set it.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    std::string name = dir + "/koz-host-list-XXXXXX";
    const int named = mkostemp(name.data(), O_CLOEXEC);
    if (named >= 0) unlink(name.c_str());
    return named;
}

// Every byte, however the descriptor takes them (a pipe may be non-blocking).
bool write_out(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t put = write(fd, bytes, size);
        if (put > 0) {
            bytes += put;
            size -= static_cast<size_t>(put);
        } else if (put < 0 && errno == EAGAIN) {
            // Blocks until the descriptor takes more, where retrying at once would spin on a full
            // pipe. The poll result can be ignored, since the next write reports an error itself.
            pollfd wait{fd, POLLOUT, 0};
            poll(&wait, 1, -1);
        } else if (put == 0 || errno != EINTR) {
            // A write of 0 bytes sets no errno, so the caller would otherwise see a stale one.
            if (put == 0) errno = EIO;
            return false;
        }
    }
    return true;
}

bool copy_out(int from, int to) {
    // Writing left the offset at the end. Reading past the stdio buffer works because
    // keep_host_list_scratch has flushed it.
    if (lseek(from, 0, SEEK_SET) != 0) return false;
    char block[65536];
    for (;;) {
        const ssize_t got = read(from, block, sizeof block);
        if (got == 0) return true;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 || !write_out(to, block, static_cast<size_t>(got))) return false;
    }
}

}  // namespace

bool keep_standard_output_for_host_list() {
    // The lower bound of 3 keeps the duplicate off descriptors 0 to 2 even if one of them is
    // closed.
    const int kept = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (kept < 0) return false;
    if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        close(kept);
        return false;
    }
    out().fd = kept;
    return true;
}

FILE* open_host_list_scratch() {
    HostListOut& state = out();
    close_stream(state.writing);
    close_stream(state.kept);
    const int fd = scratch_descriptor();
    if (fd < 0) return nullptr;
    state.writing = fdopen(fd, "w+b");
    if (state.writing == nullptr) {
        const int err = errno;
        close(fd);
        errno = err;
    }
    return state.writing;
}

bool is_host_list_scratch(FILE* stream) { return stream != nullptr && stream == out().writing; }

bool keep_host_list_scratch(FILE* stream) {
    HostListOut& state = out();
    if (!is_host_list_scratch(stream)) {
        errno = EBADF;
        return false;
    }
    // ferror catches a write that failed earlier although this flush succeeds; errno may then be
    // 0, and EIO stands in for it.
    if (std::fflush(stream) != 0 || std::ferror(stream)) {
        const int err = errno != 0 ? errno : EIO;
        close_stream(state.writing);
        errno = err;
        return false;
    }
    state.kept = state.writing;
    state.writing = nullptr;
    return true;
}

void drop_host_list_scratch(FILE* stream) {
    if (is_host_list_scratch(stream)) close_stream(out().writing);
}

void reset_host_list_out() {
    HostListOut& state = out();
    close_stream(state.writing);
    close_stream(state.kept);
    state.fd = STDOUT_FILENO;
}

}  // namespace plat

int dos_host_list_output() {
    plat::HostListOut& state = plat::out();
    // Nothing kept counts as success. The scratch is closed even when the copy fails, so a second
    // call writes nothing and returns 0.
    if (state.kept == nullptr) return 0;
    const bool copied = plat::copy_out(fileno(state.kept), state.fd);
    const int err = errno;
    plat::close_stream(state.kept);
    errno = err;
    return copied ? 0 : -1;
}
