// Decoding a terminal's key bytes exactly as the kit's screen does, through
// a real ncurses screen: for tests, and as a fuzz target.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace plat {

// The key words that ncurses, with this program's key handling, makes of
// the bytes a terminal of type `term` sends (multibyte characters in the
// current locale).  Empty when the type is unknown or the kit's screen is
// running.  Inputs beyond what a pipe holds are cut.
std::vector<uint16_t> decode_terminal_bytes(std::string_view bytes, const char* term);

}  // namespace plat
