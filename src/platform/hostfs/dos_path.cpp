/*
 * Turns DOS path text into checked 8.3 components and resolves them against a current directory.
 * parse_dos_path reads the drive and separators and passes each piece through dos_component;
 * normalize_dos_path then applies the parts to the directory list that split_dos_dir makes, and
 * join_dos_dir turns such a list back into text. Functions that can fail return a DOS error code,
 * or 0.
 */
#include "platform/hostfs/dos_path.h"

#include <algorithm>

#include "platform/hostfs/dos_codes.h"
#include "platform/hostfs/dos_names.h"

namespace plat {

namespace {

bool component_char_ok(char c, bool wildcards) {
    if (wildcards && (c == '*' || c == '?')) return true;
    return is_dos_name_char(static_cast<unsigned char>(c));
}

}  // namespace

// An empty result means refused. Characters are checked before the cut, so a bad one beyond the
// eighth still refuses the name; "readme.text" becomes "README.TEX" and "A." becomes "A".
std::string dos_component(std::string_view raw, bool wildcards) {
    if (raw == "." || raw == "..") return std::string(raw);
    const std::string upper = ascii_upper(raw);
    const size_t dot = upper.find('.');
    const std::string_view whole = upper;
    const std::string_view base = whole.substr(0, dot);
    const std::string_view ext = dot == std::string::npos ? "" : whole.substr(dot + 1);
    if (base.empty()) return {};
    for (char c : base)
        if (!component_char_ok(c, wildcards)) return {};
    // A second dot is refused here, being no name character.
    for (char c : ext)
        if (!component_char_ok(c, wildcards)) return {};

    std::string name(base.substr(0, 8));
    if (!ext.empty()) name += "." + std::string(ext.substr(0, 3));
    return name;
}

// On failure, out keeps what was read up to that point.
int parse_dos_path(std::string_view text, LastPart last, DosPath& out) {
    out = DosPath{};
    if (text.size() >= 2 && text[1] == ':') {
        const char letter = ascii_upper(text[0]);
        if (letter < 'A' || letter > 'Z') return DOSERR_INVALID_DRIVE;
        out.drive = letter - 'A';
        text.remove_prefix(2);
    } else if (text.empty()) {
        return DOSERR_PATH_NOT_FOUND;
    }
    if (!text.empty() && text.front() == '\\') {
        out.absolute = true;
        text.remove_prefix(1);
    }
    // "\" and "C:" end here, valid with no parts.
    if (text.empty()) return 0;
    if (text.back() == '\\') {
        out.trailing_separator = true;
        text.remove_suffix(1);
    }

    std::vector<std::string_view> raw_parts;
    for (size_t start = 0;;) {
        const size_t end = text.find('\\', start);
        raw_parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    for (size_t i = 0; i < raw_parts.size(); ++i) {
        // Only a last part with no separator after it may hold wildcards or count as a file:
        // "A+B\C" gives path not found, "C\A+B" file not found.
        const bool is_last = i + 1 == raw_parts.size() && !out.trailing_separator;
        std::string part = dos_component(raw_parts[i], is_last && last == LastPart::pattern);
        if (part.empty()) return is_last ? DOSERR_FILE_NOT_FOUND : DOSERR_PATH_NOT_FOUND;
        out.parts.push_back(std::move(part));
    }
    return 0;
}

// The parts must not lie in out, which is overwritten before they are read. Going above the root
// is an error: from "\A", ".." gives the root and a second ".." fails.
int normalize_dos_path(std::string_view cwd, bool absolute, std::span<const std::string> parts,
                       std::vector<std::string>& out) {
    out = absolute ? std::vector<std::string>{} : split_dos_dir(cwd);
    for (const std::string& part : parts) {
        if (part == ".") continue;
        if (part == "..") {
            if (out.empty()) return DOSERR_PATH_NOT_FOUND;
            out.pop_back();
            continue;
        }
        out.push_back(part);
    }
    return 0;
}

// Runs of separators yield no empty parts: "\A\\B\" gives A and B.
std::vector<std::string> split_dos_dir(std::string_view dir) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start < dir.size()) {
        if (dir[start] == '\\') {
            ++start;
            continue;
        }
        const size_t end = std::min(dir.find('\\', start), dir.size());
        parts.emplace_back(dir.substr(start, end - start));
        start = end;
    }
    return parts;
}

// Only the root ends in a separator.
std::string join_dos_dir(std::span<const std::string> parts) {
    if (parts.empty()) return "\\";
    std::string dir;
    for (const std::string& part : parts) dir += "\\" + part;
    return dir;
}

}  // namespace plat
