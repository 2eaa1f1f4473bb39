// Keys of the plain terminal (before the kit's screen starts): the terminal
// goes raw for each read only, so that it stays as the user had it between.
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>

#include "platform/charset/cp437.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"
#include "platform/terminal/escape_sequence.h"
#include "platform/terminal/key_map.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/tty_state.h"

namespace plat {

namespace {

constexpr int sequence_wait_ms = 25;  // the rest of an escape sequence comes at once

std::string& pending_bytes() {  // bytes read but not yet decoded
    static std::string bytes;
    return bytes;
}

class RawModeForRead {
public:
    explicit RawModeForRead(int fd) : fd_(fd) {
        if (tcgetattr(fd_, &before_) != 0) return;
        termios raw = before_;
        raw.c_iflag &= ~(IGNBRK | BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON);
        raw.c_lflag &= ~(ICANON | ECHO | ISIG | IEXTEN);
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        active_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
    }
    ~RawModeForRead() {
        if (active_) tcsetattr(fd_, TCSANOW, &before_);
    }
    RawModeForRead(const RawModeForRead&) = delete;
    RawModeForRead& operator=(const RawModeForRead&) = delete;

private:
    int fd_;
    termios before_{};
    bool active_ = false;
};

long now_ms() { return static_cast<long>(monotonic_ns() / ns_per_ms); }

// Appends what arrives within timeout_ms (-1: waits); false when nothing did.
bool read_more(int fd, int timeout_ms) {
    pollfd watch{fd, POLLIN, 0};
    const long deadline = timeout_ms < 0 ? 0 : now_ms() + timeout_ms;
    for (;;) {
        const int wait = timeout_ms < 0 ? -1 : static_cast<int>(std::max(0L, deadline - now_ms()));
        const int ready = poll(&watch, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || (watch.revents & POLLIN) == 0) return false;
        char buffer[64];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return false;
        pending_bytes().append(buffer, static_cast<size_t>(got));
        return true;
    }
}

// One key off the front of the pending bytes, waiting briefly for the rest
// of an escape sequence or a UTF-8 character; nullopt when the bytes are no
// key (they are dropped).
std::optional<uint16_t> take_key(int fd) {
    std::string& bytes = pending_bytes();
    if (bytes[0] == '\033') {
        EscapeParse parse = parse_escape_sequence(bytes, true);
        while (!parse.complete) {
            const bool more = read_more(fd, sequence_wait_ms);
            parse = parse_escape_sequence(bytes, more);
        }
        bytes.erase(0, parse.length);
        return parse.word;
    }
    if (!tty().utf8 && static_cast<unsigned char>(bytes[0]) >= 0x80) {
        bytes.erase(0, 1);  // a byte of some other character set
        return std::nullopt;
    }
    char32_t character = 0;
    int length = decode_utf8(bytes, &character);
    while (length == 0 && read_more(fd, sequence_wait_ms)) length = decode_utf8(bytes, &character);
    if (length <= 0) {
        bytes.erase(0, 1);
        return std::nullopt;
    }
    bytes.erase(0, static_cast<size_t>(length));
    return char_key_word(character);
}

}  // namespace

bool tty_read_key_raw(int timeout_ms, uint16_t* key_word) {
    const int fd = runtime().tty_fd;
    if (fd < 0) return false;
    RawModeForRead raw(fd);
    const long deadline = now_ms() + std::max(timeout_ms, 0);
    for (;;) {
        if (pending_bytes().empty()) {
            const int wait = timeout_ms < 0 ? -1 : static_cast<int>(std::max(0L, deadline - now_ms()));
            if (!read_more(fd, wait)) return false;
        }
        if (const auto word = take_key(fd)) {
            *key_word = *word;
            return true;
        }
    }
}

}  // namespace plat
