// Code page 437, the PC's character set, and its Unicode counterparts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plat {

// The glyph the PC shows for a byte: box drawing, blocks, arrows and the
// pictures of the control codes.  0x00 and 0xFF show as a blank.
char32_t cp437_to_unicode(uint8_t byte);

// What a terminal without UTF-8 shows instead: box lines as - | +, arrows as
// ^ v < >, blocks as #, anything else outside ASCII as '?'.
char ascii_fallback(uint8_t byte);

// The byte of 0x80..0xFF whose glyph is this character (typed text), if any.
// The pictures of the control codes are not reversed: typing a smiley must
// not read as Ctrl-A.
std::optional<uint8_t> unicode_to_cp437(char32_t character);

// Appends the character in UTF-8.
void append_utf8(std::string& out, char32_t character);

// Decodes one UTF-8 character at the start of bytes.  Returns its length,
// 0 when the bytes end inside it, -1 when they are not valid UTF-8 (skip one
// byte).
int decode_utf8(std::string_view bytes, char32_t* character);

}  // namespace plat
