/*
 * Turns bytes that begin with ESC into one key word and the number of bytes that key took. The
 * second byte picks the path: '[' and 'O' lead to a parser that looks for the final byte and then
 * translates it together with the parameters, while another byte is tried as an Alt key. Nothing
 * is kept between calls, so after an incomplete result the sequence has to be passed again from
 * its ESC.
 */
#include "platform/terminal/escape_sequence.h"

#include <algorithm>
#include <optional>

#include "platform/terminal/key_map.h"

namespace plat {

namespace {

constexpr char ESC_BYTE = '\033';

bool is_parameter(char c) { return c >= 0x30 && c <= 0x3F; }
bool is_intermediate(char c) { return c >= 0x20 && c <= 0x2F; }
bool is_final(char c) { return c >= 0x40 && c <= 0x7E; }

// A key that ends in a letter: CSI [1;m] X and SS3 [m] X.
std::optional<NamedKey> letter_key(char final) {
    switch (final) {
    case 'A': return NamedKey::up;
    case 'B': return NamedKey::down;
    case 'C': return NamedKey::right;
    case 'D': return NamedKey::left;
    case 'E': return NamedKey::center;
    case 'F': return NamedKey::end;
    case 'H': return NamedKey::home;
    case 'P': return NamedKey::f1;
    case 'Q': return NamedKey::f2;
    case 'R': return NamedKey::f3;
    case 'S': return NamedKey::f4;
    default: return std::nullopt;
    }
}

// A key that ends in '~' (or rxvt's '^' with Ctrl, '$' with Shift): CSI n [;m] ~.
std::optional<NamedKey> numbered_key(int number) {
    switch (number) {
    case 1:
    case 7: return NamedKey::home;
    case 2: return NamedKey::insert;
    case 3: return NamedKey::del;
    case 4:
    case 8: return NamedKey::end;
    case 5: return NamedKey::pgup;
    case 6: return NamedKey::pgdn;
    case 11:
    case 12:
    case 13:
    case 14:
    // The numbers run alongside the enum here, so 15 gives f1 + 4, which is f5. 16 is no key,
    // hence the fresh start at 17 for f6.
    case 15: return static_cast<NamedKey>(static_cast<int>(NamedKey::f1) + number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return static_cast<NamedKey>(static_cast<int>(NamedKey::f6) + number - 17);
    case 23: return NamedKey::f11;
    case 24: return NamedKey::f12;
    default: return std::nullopt;
    }
}

// A parameter left out counts as 1: CSI A keeps second = 1, which xterm_modifier reads as no
// modifier.
struct Parameters {
    int first = 1;
    int second = 1;
    bool private_marker = false;  // '<' '=' '>' '?': mouse and other reports
};

Parameters read_parameters(std::string_view text) {
    Parameters out;
    int index = 0;
    int value = -1;
    auto store = [&] {
        // A value still at -1 means that no digit came, so the default stays: ";5" leaves first at
        // 1 and sets second to 5.
        if (value >= 0) (index == 0 ? out.first : out.second) = value;
        ++index;
        value = -1;
    };
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            // The cap is applied at each digit, so a long run of digits cannot overflow: the
            // largest sum is 9999 * 10 + 9.
            value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 9999);
        } else if (c == ';') {
            store();
        } else {
            out.private_marker = true;
        }
    }
    store();
    return out;
}

uint16_t csi_word(std::string_view parameters, char final) {
    const Parameters p = read_parameters(parameters);
    if (p.private_marker) return KEYWORD_OTHER_EXTENDED;
    if (final == 'Z') return 0x0F00;  // Back-Tab
    if (const auto key = letter_key(final)) return named_key_word(*key, xterm_modifier(p.second));
    const auto key = numbered_key(p.first);
    if (!key) return KEYWORD_OTHER_EXTENDED;
    switch (final) {
    case '~': return named_key_word(*key, xterm_modifier(p.second));
    case '^': return named_key_word(*key, Modifier::ctrl);
    case '$': return named_key_word(*key, Modifier::shift);
    default: return KEYWORD_OTHER_EXTENDED;
    }
}

// The keypad in application mode: SS3 and a letter for each key.
std::optional<uint16_t> keypad_word(char final) {
    // The two strings pair up by position and must keep the same length: 'q' is at 1 in finals,
    // chars[1] is '1', and the word is 0x0231.
    constexpr std::string_view finals = "pqrstuvwxyjkmnoX";
    constexpr std::string_view chars = "0123456789*+-./=";
    if (final == 'M') return 0x1C0D;  // keypad Enter
    const size_t at = finals.find(final);
    if (at == std::string_view::npos) return std::nullopt;
    return char_key_word(static_cast<unsigned char>(chars[at]));
}

uint16_t ss3_word(std::string_view parameters, char final) {
    const Parameters p = read_parameters(parameters);
    // SS3 carries its modifier in the first parameter, unlike CSI: ESC O 5 D is Ctrl-Left.
    if (const auto key = letter_key(final)) return named_key_word(*key, xterm_modifier(p.first));
    return keypad_word(final).value_or(KEYWORD_OTHER_EXTENDED);
}

EscapeParse key(size_t length, uint16_t word) { return {true, length, word}; }

// A sequence that stops before its final byte: wait for the rest, or take
// what came as a key of its own.
EscapeParse cut_short(std::string_view bytes, bool more_may_come) {
    if (more_may_come) return {false, 0, 0};
    if (bytes.size() == 2) return key(2, alt_key_word(static_cast<unsigned char>(bytes[1])).value_or(0x011B));
    return key(bytes.size(), KEYWORD_OTHER_EXTENDED);
}

EscapeParse parse_csi(std::string_view bytes, bool more_may_come) {
    // This must come before the general scan, because '[' is itself in the final range: ESC [ [
    // would pass for a whole sequence and the letter after it for typed text.
    if (bytes.size() > 2 && bytes[2] == '[') {  // the Linux console's F1-F5: ESC [ [ A..E
        if (bytes.size() == 3) return cut_short(bytes, more_may_come);
        const char final = bytes[3];
        const bool function_key = final >= 'A' && final <= 'E';
        return key(4, function_key ? named_key_word(static_cast<NamedKey>(final - 'A'), Modifier::none)
                                   : KEYWORD_OTHER_EXTENDED);
    }
    size_t end = 2;
    while (end < bytes.size() && is_parameter(bytes[end])) ++end;
    const size_t parameters_end = end;
    while (end < bytes.size() && is_intermediate(bytes[end])) ++end;
    if (end == bytes.size()) return cut_short(bytes, more_may_come);
    if (!is_final(bytes[end])) return key(end, KEYWORD_OTHER_EXTENDED);  // the stray byte is a key of its own
    if (parameters_end != end) return key(end + 1, KEYWORD_OTHER_EXTENDED);
    return key(end + 1, csi_word(bytes.substr(2, parameters_end - 2), bytes[end]));
}

EscapeParse parse_ss3(std::string_view bytes, bool more_may_come) {
    size_t end = 2;
    while (end < bytes.size() && bytes[end] >= '0' && bytes[end] <= '9') ++end;
    if (end == bytes.size()) return cut_short(bytes, more_may_come);
    if (!is_final(bytes[end])) return key(end, KEYWORD_OTHER_EXTENDED);
    return key(end + 1, ss3_word(bytes.substr(2, end - 2), bytes[end]));
}

}  // namespace

EscapeParse parse_escape_sequence(std::string_view bytes, bool more_may_come) {
    // This result has complete = false, just like a request for more bytes, so a caller that waits
    // on it must make sure that the first byte is ESC.
    if (bytes.empty() || bytes[0] != ESC_BYTE) return {};
    if (bytes.size() == 1) return more_may_come ? EscapeParse{} : key(1, 0x011B);
    // '[' and 'O' have Alt words too, so they are tested before alt_key_word; Alt-[ and Alt-O come
    // out of cut_short when nothing follows them.
    if (bytes[1] == '[') return parse_csi(bytes, more_may_come);
    if (bytes[1] == 'O') return parse_ss3(bytes, more_may_come);
    if (const auto alt = alt_key_word(static_cast<unsigned char>(bytes[1]))) return key(2, *alt);
    return key(1, 0x011B);  // Esc; what follows is a key of its own
}

}  // namespace plat
