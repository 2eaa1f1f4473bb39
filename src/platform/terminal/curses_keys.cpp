#include "platform/terminal/curses_keys.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/terminal/curses_api.h"
#include "platform/terminal/escape_sequence.h"

namespace plat {

namespace {

constexpr wint_t ESC = 27;

// The keys xterm reports with a modifier parameter, and the terminfo names
// of their modified forms ("k" + name + modifier: kLFT5 is Ctrl-Left).
struct ModifiableKey {
    const char* name;
    const char* xterm_form;  // "1;%dD" style: the modifier goes where %d is
    NamedKey key;
};
// clang-format off
constexpr ModifiableKey modifiable_keys[] = {
    {"LFT", "\033[1;%dD", NamedKey::left}, {"RIT", "\033[1;%dC", NamedKey::right},
    {"UP", "\033[1;%dA", NamedKey::up},    {"DN", "\033[1;%dB", NamedKey::down},
    {"HOM", "\033[1;%dH", NamedKey::home}, {"END", "\033[1;%dF", NamedKey::end},
    {"PRV", "\033[5;%d~", NamedKey::pgup}, {"NXT", "\033[6;%d~", NamedKey::pgdn},
    {"IC", "\033[2;%d~", NamedKey::insert}, {"DC", "\033[3;%d~", NamedKey::del},
};
// clang-format on
constexpr int ctrl_parameter = 5;
// Codes for the sequences defined here, clear of the ones curses assigns.
constexpr int first_own_code = 0x2000;

bool present(const char* value) { return value != nullptr && value != reinterpret_cast<char*>(-1); }

std::string xterm_sequence(const char* form, int parameter) {
    std::string out;
    for (const char* c = form; *c != '\0'; ++c) {
        if (c[0] == '%' && c[1] == 'd') {
            out += std::to_string(parameter);
            ++c;
        } else {
            out.push_back(*c);
        }
    }
    return out;
}

int modified_key_code(const ModifiableKey& key, int parameter, int& next_own_code) {
    const std::string name = "k" + std::string(key.name) + std::to_string(parameter);
    const char* described = tigetstr(name.c_str());
    if (present(described)) {
        const int code = key_defined(described);
        if (code > 0) return code;
    }
    if (parameter != ctrl_parameter) return 0;
    const std::string sequence = xterm_sequence(key.xterm_form, parameter);
    const int known = key_defined(sequence.c_str());
    if (known > 0) return known;
    if (known < 0 || define_key(sequence.c_str(), next_own_code) != OK) return 0;
    return next_own_code++;
}

void push_back_chars(std::string_view chars) {
    for (auto c = chars.rbegin(); c != chars.rend(); ++c) unget_wch(static_cast<unsigned char>(*c));
}

// ESC and '[' or 'O' that curses did not know as a key: read the rest of the
// sequence that has already arrived and decode it here.
uint16_t finish_sequence(wint_t introducer) {
    std::string sequence = {'\033', static_cast<char>(introducer)};
    for (;;) {
        const EscapeParse parse = parse_escape_sequence(sequence, true);
        if (parse.complete) {
            push_back_chars(std::string_view(sequence).substr(parse.length));
            return parse.word;
        }
        wint_t next = 0;
        const int status = wget_wch(stdscr, &next);
        if (status == ERR) break;
        if (status == KEY_CODE_YES) {
            ungetch(static_cast<int>(next));
            break;
        }
        if (next > 0x7F) {
            unget_wch(static_cast<wchar_t>(next));
            break;
        }
        sequence.push_back(static_cast<char>(next));
    }
    const EscapeParse parse = parse_escape_sequence(sequence, false);
    push_back_chars(std::string_view(sequence).substr(parse.length));
    return parse.word;
}

// curses has returned ESC.  What came with it at once is Alt and a key, or
// a sequence curses did not decode; nothing means the Esc key.
uint16_t after_escape(const RuntimeKeyCodes& runtime_codes) {
    wtimeout(stdscr, 0);
    wint_t next = 0;
    const int status = wget_wch(stdscr, &next);
    if (status == ERR) return 0x011B;
    if (status == KEY_CODE_YES) {
        if (const auto named = curses_named_key(static_cast<int>(next), runtime_codes)) {
            return named_key_word(named->first, Modifier::alt);
        }
        ungetch(static_cast<int>(next));
        return 0x011B;
    }
    if (next == '[' || next == 'O') return finish_sequence(next);
    if (const auto alt = alt_key_word(next)) return *alt;
    unget_wch(static_cast<wchar_t>(next));
    return 0x011B;
}

// A key that the terminal's description gives as one control byte (the
// Linux console's Suspend key is Ctrl-Z) would hide that Ctrl key: curses
// forgets such keys, so the byte comes through as itself.  Backspace, sent
// as ^H by some terminals, keeps its code.
void keep_control_bytes_as_keys() {
    for (int code = KEY_MIN; code <= KEY_MAX; ++code) {
        if (code == KEY_BACKSPACE) continue;
        for (int count = 0;; ++count) {
            char* bound = keybound(code, count);
            if (bound == nullptr) break;
            const bool control_byte =
                bound[0] != '\0' && bound[1] == '\0' && static_cast<unsigned char>(bound[0]) < 0x20;
            std::free(bound);
            if (control_byte) {
                keyok(code, FALSE);
                break;
            }
        }
    }
}

}  // namespace

RuntimeKeyCodes prepare_curses_input() {
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    keep_control_bytes_as_keys();
    // No meta(): xterm's 8-bit meta mode would send Alt-x as a character of
    // its own instead of ESC x.
    set_escdelay(25);
    RuntimeKeyCodes codes;
    int next_own_code = first_own_code;
    for (const ModifiableKey& key : modifiable_keys) {
        for (int parameter = 2; parameter <= 8; ++parameter) {
            const int code = modified_key_code(key, parameter, next_own_code);
            if (code > 0) codes.push_back({code, {key.key, xterm_modifier(parameter)}});
        }
    }
    return codes;
}

KeyEvent read_curses_key(int timeout_ms, const RuntimeKeyCodes& runtime_codes) {
    wtimeout(stdscr, timeout_ms);
    wint_t input = 0;
    errno = 0;
    const int status = wget_wch(stdscr, &input);
    if (status == ERR) return {errno == EINTR ? KeyEventKind::interrupted : KeyEventKind::nothing, 0};
    if (status == KEY_CODE_YES) {
        if (input == KEY_RESIZE) return {KeyEventKind::resize, 0};
        const auto word = curses_key_word(static_cast<int>(input), runtime_codes);
        return word ? KeyEvent{KeyEventKind::key, *word} : KeyEvent{KeyEventKind::dropped, 0};
    }
    if (input == ESC) return {KeyEventKind::key, after_escape(runtime_codes)};
    const auto word = char_key_word(input);
    return word ? KeyEvent{KeyEventKind::key, *word} : KeyEvent{KeyEventKind::dropped, 0};
}

}  // namespace plat
