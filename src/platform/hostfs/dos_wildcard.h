// DOS wildcard matching, done as DOS does it on the 11-character blank-padded
// form of a name (8 base + 3 extension).
#pragma once

#include <array>
#include <string_view>

namespace plat {

using PaddedName = std::array<char, 11>;

// "*" fills the rest of its part with '?'; characters past 8 (base) or 3
// (extension) are ignored.  "." and ".." keep their dots in the base.
PaddedName padded_pattern(std::string_view pattern);
// An 8.3 name ("README.TXT", ".", "..") in padded form.
PaddedName padded_name(std::string_view name);
// '?' matches any character, a blank included.
bool wildcard_matches(const PaddedName& pattern, const PaddedName& name);

}  // namespace plat
