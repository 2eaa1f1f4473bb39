/*
 * Turns host files into text wholly in memory: a group into one JSON line, or a single file into a
 * NUL-ended record. json_group_line first settles whether the sizes agree, then has append_file
 * write one object for each file in the order given. The key of that object tells a reader whether
 * the path is plain text or base64. The record form escapes nothing and leaves out the DOS path
 * and both flags.
 */
#include "output/host_list_format.h"

#include <cstdio>

#include "platform/charset/cp437.h"

namespace {

// A JSON string of UTF-8 text: the quote, the backslash and every control
// character escaped.
void append_json_string(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        // Where char is signed, a byte such as 0xC3 is negative and would pass for a control
        // character below 0x20. As unsigned it is 195 and is copied, so UTF-8 sequences stay
        // whole.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                out += escape;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// A DOS path as the characters code page 437 shows (0xFF is the no-break
// space it stands for).
std::string dos_text(std::string_view dos_path) {
    std::string text;
    for (const char c : dos_path) {
        const auto byte = static_cast<uint8_t>(c);
        plat::append_utf8(text, byte == 0xFF ? U'\u00A0' : plat::cp437_to_unicode(byte));
    }
    return text;
}

void append_file(std::string& out, const HostListedFile& file, bool with_size) {
    const bool utf8 = is_utf8(file.host_path);
    out += file.in_image ? (utf8 ? "{\"image\":" : "{\"image_bytes\":") : (utf8 ? "{\"path\":" : "{\"path_bytes\":");
    append_json_string(out, utf8 ? file.host_path : base64(file.host_path));
    out += ",\"dos\":";
    append_json_string(out, dos_text(file.dos_path));
    if (with_size) out += ",\"size\":" + std::to_string(file.size);
    if (file.keep) out += ",\"keep\":true";
    out += '}';
}

}  // namespace

std::string json_group_line(uint32_t group, const std::vector<HostListedFile>& files) {
    // An empty group leaves this true without front() being called; the emptiness test below then
    // gives null.
    bool one_size = true;
    for (const HostListedFile& file : files) one_size = one_size && file.size == files.front().size;
    std::string line = "{\"group\":" + std::to_string(group) + ",\"size\":";
    line += one_size && !files.empty() ? std::to_string(files.front().size) : "null";
    line += ",\"files\":[";
    for (size_t i = 0; i < files.size(); ++i) {
        if (i > 0) line += ',';
        append_file(line, files[i], !one_size);
    }
    line += "]}\n";
    return line;
}

std::string nul_record(uint32_t group, const HostListedFile& file) {
    std::string record = std::to_string(group) + '\t' + std::to_string(file.size) + '\t' + file.host_path;
    // Added as a character, since the literal "\0" would append nothing. The path comes last, so
    // tabs and line feeds within it are unambiguous after the first two tabs.
    record += '\0';
    return record;
}

std::string base64(std::string_view bytes) {
    static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // "f" is 0x66, so the block is 0x660000: its top six bits are 25, Z, the next six 32, g, and
    // two signs of padding make "Zg==".
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t left = bytes.size() - i;
        uint32_t block = static_cast<uint8_t>(bytes[i]) << 16;
        if (left > 1) block |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (left > 2) block |= static_cast<uint8_t>(bytes[i + 2]);
        out += digits[block >> 18 & 0x3F];
        out += digits[block >> 12 & 0x3F];
        out += left > 1 ? digits[block >> 6 & 0x3F] : '=';
        out += left > 2 ? digits[block & 0x3F] : '=';
    }
    return out;
}

bool is_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        char32_t character = 0;
        const int length = plat::decode_utf8(bytes, &character);
        // Stopping at zero also keeps the loop from running forever, as nothing would be taken
        // off.
        if (length <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(length));
    }
    return true;
}
