// Opening and giving back the controlling terminal, and the bell.
#include <fcntl.h>
#include <langinfo.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstring>

#include "platform/runtime/runtime.h"
#include "platform/terminal/curses_api.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminfo.h"
#include "platform/terminal/tty_state.h"

namespace plat {

namespace {

// Most terminals in use today understand xterm's sequences.
constexpr const char* stand_in_term = "xterm";

// Reset sequences, ready before any signal can need them.
struct ResetBytes {
    // A fixed array, so the signal path can send it without touching the heap. Text beyond 256
    // bytes is cut off.
    char bytes[256];
    size_t length = 0;
    void set(const std::string& text) {
        length = std::min(text.size(), sizeof bytes);
        std::memcpy(bytes, text.data(), length);
    }
};
ResetBytes plain_reset;
ResetBytes screen_reset;
// Atomic because the emergency restore may read it inside a signal handler to choose between the
// two resets.
std::atomic<bool> screen_on{false};

bool locale_is_utf8() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset != nullptr && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "UTF8") == 0);
}

// The fallback applies only when no description is loaded. A loaded one that lacks the capability
// gives an empty string, so the terminal is not sent a sequence its description does not offer.
std::string capability_or(const char* name, const char* fallback) {
    std::string value = terminfo::string_capability(name);
    return value.empty() && !terminfo::loaded() ? fallback : value;
}

void prepare_reset_bytes() {
    const std::string normal = capability_or("sgr0", "\033[0m") + capability_or("cnorm", "\033[?25h");
    plain_reset.set(normal);
    // Leaves the alternate screen first, so that the attribute and cursor resets act on the normal
    // one.
    screen_reset.set(capability_or("rmcup", "\033[?1049l") + normal + capability_or("rmkx", ""));
}

void write_raw(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        const ssize_t done = write(fd, bytes, length);
        // A signal can interrupt the write before any byte is out, so it is tried again; other
        // errors give up. After a partial write the loop goes on with the rest.
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return;
        bytes += done;
        length -= static_cast<size_t>(done);
    }
}

// Where the process has no controlling terminal (su user -c koz, setsid:
// /dev/tty gives ENXIO) but its standard input and output are one
// terminal, a copy of whichever of the two was opened for reading and
// writing, as a shell opens its terminal.  -1 otherwise: output sent to a
// file or a pipe is no screen.
int standard_terminal() {
    struct stat in {
    }, out{};
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || fstat(STDIN_FILENO, &in) != 0 ||
        fstat(STDOUT_FILENO, &out) != 0 || in.st_rdev != out.st_rdev)
        return -1;
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO}) {
        const int flags = fcntl(fd, F_GETFL);
        if (flags >= 0 && (flags & O_ACCMODE) == O_RDWR) return fcntl(fd, F_DUPFD_CLOEXEC, 0);
    }
    return -1;
}

}  // namespace

TtyState& tty() {
    // Never destroyed: the exit handlers and the signal handlers need it last.
    static TtyState& state = *new TtyState;
    return state;
}

void tty_write(std::string_view bytes) {
    const int fd = runtime().tty_fd;
    if (fd >= 0) write_raw(fd, bytes.data(), bytes.size());
}

void note_screen_active(bool active) { screen_on.store(active); }

bool tty_attach(int fd) {
    TtyState& state = tty();
    if (tcgetattr(fd, &state.saved) != 0) return false;
    const char* term = getenv("TERM");
    state.term_name = term != nullptr && term[0] != '\0' ? term : stand_in_term;
    if (!terminfo::load(state.term_name.c_str(), fd) && terminfo::load(stand_in_term, fd)) {
        state.term_name = stand_in_term;
    }
    state.colours = std::max(terminfo::number_capability("colors"), 0);
    state.utf8 = locale_is_utf8();
    state.controlling = tcgetsid(fd) == getsid(0);
    state.open = true;
    runtime().tty_fd = fd;
    runtime().keys_lost = false;
    prepare_reset_bytes();
    forget_plain_attr();
    return true;
}

bool tty_open() {
    if (tty().open) return true;
    int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) fd = standard_terminal();
    if (fd < 0) return false;
    // The screen's characters are the locale's; a run without a terminal
    // writes bytes and needs none (loading one touched 150 KB).  Only the
    // character type: printf's decimal point must stay a '.'.
    std::setlocale(LC_CTYPE, "");
    if (tty_attach(fd)) return true;
    close(fd);
    return false;
}

int tty_colors() { return tty().colours; }

bool tty_addressable() { return !terminfo::string_capability("cup").empty(); }

// With tty_fd at -1 and open false, later writes, bells and restores do nothing, and tty_open can
// open the terminal anew. The settings are not restored here.
void tty_release() {
    TtyState& state = tty();
    if (!state.open) return;
    close(runtime().tty_fd);
    runtime().tty_fd = -1;
    state.open = false;
}

void terminal_bell() {
    const Runtime& rt = runtime();
    if (rt.headless || rt.tty_fd < 0) return;
    if (rt.screen_active) {
        beep();
    } else {
        tty_write("\a");
    }
}

// Uses only bytes prepared by tty_attach and the saved settings, because building strings in a
// signal handler could allocate.
void terminal_restore_emergency() {
    const int fd = runtime().tty_fd;
    if (fd < 0) return;
    const ResetBytes& reset = screen_on.load() ? screen_reset : plain_reset;
    write_raw(fd, reset.bytes, reset.length);
    // The saved settings are valid only after an attach, which is what open records.
    if (tty().open) tcsetattr(fd, TCSANOW, &tty().saved);
}

void terminal_close() {
    // The screen goes first, so the plain reset below reaches the normal screen and the user's
    // settings are applied last.
    if (runtime().screen_active) screen_stop();
    if (!tty().open) return;
    const int fd = runtime().tty_fd;
    write_raw(fd, plain_reset.bytes, plain_reset.length);
    tcsetattr(fd, TCSANOW, &tty().saved);
    // The descriptor stays open, so plain text can still be written after this. The reset changed
    // the attributes, so what was remembered of them no longer holds.
    forget_plain_attr();
}

}  // namespace plat
