/*
 * Plays a fixed string of bytes to a temporary curses screen and collects the key words it yields
 * until the input ends. The bytes go through a pipe, and the screen's input is prepared once
 * before the reading loop, which needs the codes that step returns. Curses keeps global state, so
 * nothing is decoded while runtime().screen_active is set.
 */
#include "platform/terminal/key_decoder.h"

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>

#include "platform/runtime/runtime.h"
#include "platform/terminal/curses_api.h"
#include "platform/terminal/curses_keys.h"
#include "platform/terminal/terminfo.h"

namespace plat {

namespace {

// A pipe holding the bytes, its writing end closed: curses reads them and
// then the end of the input.
FILE* input_of(std::string_view bytes) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return nullptr;
    if (bytes.size() > 65536) fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(std::min<size_t>(bytes.size(), 1 << 20)));
    // Nobody reads the pipe yet, so a blocking write into a full one would hang here; this way it
    // fails and the rest is cut.
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    while (!bytes.empty()) {
        const ssize_t done = write(ends[1], bytes.data(), bytes.size());
        if (done <= 0) break;
        bytes.remove_prefix(static_cast<size_t>(done));
    }
    close(ends[1]);
    FILE* input = fdopen(ends[0], "r");
    if (input == nullptr) close(ends[0]);
    return input;
}

}  // namespace

std::vector<uint16_t> decode_terminal_bytes(std::string_view bytes, const char* term) {
    std::vector<uint16_t> words;
    if (runtime().screen_active || !terminfo::known(term)) return words;
    FILE* input = input_of(bytes);
    FILE* output = std::fopen("/dev/null", "we");
    SCREEN* screen = input != nullptr && output != nullptr ? newterm(term, output, input) : nullptr;
    if (screen != nullptr) {
        set_term(screen);
        const RuntimeKeyCodes codes = prepare_curses_input();
        for (;;) {
            const KeyEvent event = read_curses_key(-1, codes);
            if (event.kind == KeyEventKind::nothing || event.kind == KeyEventKind::interrupted) break;
            if (event.kind == KeyEventKind::key) words.push_back(event.word);
        }
        endwin();
        delscreen(screen);
    }
    // delscreen does not close the streams, and the screen uses them until then.
    if (input != nullptr) std::fclose(input);
    if (output != nullptr) std::fclose(output);
    terminfo::select();
    return words;
}

}  // namespace plat
