// DOS path syntax: "D:\A\B", "A\B", "\A", "..\X", "." with an optional
// drive prefix and backslash separators.  Pure functions; the drive's own
// directory is passed in.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct DosPath {
    int drive = -1;                   // 0 = A; -1 when the path names no drive
    bool absolute = false;            // starts at the root
    std::vector<std::string> parts;   // upper case, cut to 8.3; "." and ".." kept
    bool trailing_separator = false;  // "A\B\"
};

// Whether the last part may hold the wildcards '*' and '?'.
enum class LastPart { name, pattern };

// One path component as DOS reads it: upper-cased, the base cut to 8
// characters and the extension (after the first dot) to 3.  Returns "" when
// it holds a character DOS never allows in a name.
std::string dos_component(std::string_view raw, bool wildcards);

// Splits a DOS path.  Returns 0, DOSERR_INVALID_DRIVE for a drive prefix
// that is not a letter, DOSERR_PATH_NOT_FOUND for an empty path or a bad
// directory component, DOSERR_FILE_NOT_FOUND for a bad last component.
int parse_dos_path(std::string_view text, LastPart last, DosPath& out);

// The directory names of the path taken from the directory cwd ("\" or
// "\A\B"), with "." and ".." applied.  Returns 0, or DOSERR_PATH_NOT_FOUND
// when ".." would climb above the root.
int normalize_dos_path(std::string_view cwd, bool absolute, std::span<const std::string> parts,
                       std::vector<std::string>& out);

// "\A\B" <-> {"A", "B"}; the root is "\".
std::vector<std::string> split_dos_dir(std::string_view dir);
std::string join_dos_dir(std::span<const std::string> parts);

}  // namespace plat
