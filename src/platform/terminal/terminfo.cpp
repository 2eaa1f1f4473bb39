// The only file that includes <term.h>: it defines a macro for every
// capability name (lines, columns, bell ...), which nothing else should see.
#include "platform/terminal/terminfo.h"

#include <fcntl.h>
#include <unistd.h>

#include <term.h>
#include "platform/terminal/curses_api.h"

namespace plat::terminfo {

namespace {

// Owned here; null until a load succeeds, and then replaced only by a later successful load.
TERMINAL* plain_terminal = nullptr;

// tputs passes its callback nothing but the character, so the destination goes through this
// variable. It is set only during without_padding, which therefore must not run on two threads at
// once.
std::string* capture_target = nullptr;

int capture_char(int c) {
    capture_target->push_back(static_cast<char>(c));
    return c;
}

// tigetstr returns null for an absent capability and (char*)-1 for a name that is not a string
// capability.
bool present(const char* value) { return value != nullptr && value != reinterpret_cast<char*>(-1); }

// Expands padding ($<5>) away: a terminal emulator needs none.
std::string without_padding(const char* value) {
    std::string out;
    if (!present(value)) return out;
    capture_target = &out;
    tputs(value, 1, capture_char);
    capture_target = nullptr;
    return out;
}

}  // namespace

bool load(const char* term_name, int fd) {
    TERMINAL* const previous = plain_terminal;
    // Given a place for the error, setupterm returns on failure; with a null pointer it would
    // print a message and exit the program.
    int error = 0;
    if (setupterm(term_name, fd, &error) != OK) {
        select();
        return false;
    }
    plain_terminal = cur_term;
    // The old description is freed only once the new one is current, and not if both are the same
    // object.
    if (previous != nullptr && previous != plain_terminal) del_curterm(previous);
    return true;
}

bool loaded() { return plain_terminal != nullptr; }

bool known(const char* term_name) {
    TERMINAL* const current = cur_term;
    int error = 0;
    const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const bool found = setupterm(term_name, null_fd, &error) == OK;
    if (found) {
        // The successful probe became current, so the caller's description is put back before the
        // probe is freed.
        TERMINAL* const probe = set_curterm(current);
        if (probe != current) del_curterm(probe);
    }
    if (null_fd >= 0) close(null_fd);
    return found;
}

void select() {
    if (plain_terminal != nullptr && cur_term != plain_terminal) set_curterm(plain_terminal);
}

std::string string_capability(const char* name) {
    if (!loaded()) return "";
    select();
    return without_padding(tigetstr(name));
}

std::string format(const char* name, int first) {
    if (!loaded()) return "";
    select();
    const char* value = tigetstr(name);
    if (!present(value)) return "";
    // tiparm's result lies in a buffer that its next call reuses; without_padding copies it into a
    // string.
    return without_padding(tiparm(value, first));
}

// For an xterm, format("cup", 4, 9) gives ESC[5;10H, as the capability itself adds 1 to both.
std::string format(const char* name, int first, int second) {
    if (!loaded()) return "";
    select();
    const char* value = tigetstr(name);
    if (!present(value)) return "";
    return without_padding(tiparm(value, first, second));
}

int number_capability(const char* name) {
    if (!loaded()) return -1;
    select();
    const int value = tigetnum(name);
    // tigetnum tells absent (-1) from not numeric (-2); callers see -1 for both.
    return value < 0 ? -1 : value;
}

}  // namespace plat::terminfo
