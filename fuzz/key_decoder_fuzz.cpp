// The key decoder over any bytes a terminal might send, for several
// terminal types: it never yields more keys than bytes came, decodes the
// same bytes the same way every time, and a run of plain ASCII (no Esc,
// nothing above 0x7F) is one key per byte, each the character it is.
#include <clocale>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/terminal/key_decoder.h"

namespace {

constexpr size_t twice_up_to = 6;  // shorter inputs are decoded twice: a lone Esc and its neighbours

const std::vector<std::string>& terminal_types() {
    static const std::vector<std::string> types = [] {
        std::setlocale(LC_CTYPE, "C.UTF-8");
        std::vector<std::string> found;
        for (const char* type :
             {"xterm", "xterm-256color", "screen", "tmux-256color", "linux", "rxvt-unicode", "vt100"}) {
            for (const char* dir : {"/lib/terminfo/", "/usr/share/terminfo/", "/etc/terminfo/"}) {
                if (std::filesystem::exists(std::string(dir) + type[0] + "/" + type)) {
                    found.emplace_back(type);
                    break;
                }
            }
        }
        FUZZ_CHECK(!found.empty(), "no terminal description to decode with");
        return found;
    }();
    return types;
}

// The character a plain ASCII byte gives as the key's ASCII byte: DEL is
// Backspace, whose ASCII byte is 8.
uint8_t ascii_of(uint8_t byte) { return byte == 0x7F ? 0x08 : byte; }

bool plain_ascii(uint8_t byte) { return byte != 0x1B && byte != 0x00 && byte < 0x80; }

std::string words_text(const std::vector<uint16_t>& words) {
    std::string text;
    char one[8];
    for (uint16_t word : words) {
        std::snprintf(one, sizeof one, " %04X", word);
        text += one;
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string>& types = terminal_types();
    fuzz::Input input(data, size);
    const std::string& term = types[input.byte() % types.size()];
    const std::string_view bytes = input.all();
    const std::vector<uint16_t> words = plat::decode_terminal_bytes(bytes, term.c_str());
    const std::string note = term + ":" + words_text(words);

    FUZZ_CHECK(words.size() <= bytes.size(), "more keys than bytes: " + note);
    if (bytes.size() <= twice_up_to)
        FUZZ_CHECK(plat::decode_terminal_bytes(bytes, term.c_str()) == words, "decoded differently again: " + note);

    // The plain bytes before anything else are keys of their own.
    size_t plain = 0;
    while (plain < bytes.size() && plain_ascii(static_cast<uint8_t>(bytes[plain]))) ++plain;
    FUZZ_CHECK(words.size() >= plain, "plain bytes lost: " + note);
    for (size_t i = 0; i < plain; ++i) {
        const auto byte = static_cast<uint8_t>(bytes[i]);
        FUZZ_CHECK((words[i] & 0xFF) == ascii_of(byte) && (words[i] >> 8) != 0,
                   "byte " + std::to_string(byte) + " at " + std::to_string(i) + ": " + note);
    }
    if (plain == bytes.size()) FUZZ_CHECK(words.size() == plain, "keys beyond the plain bytes: " + note);
    return 0;
}
