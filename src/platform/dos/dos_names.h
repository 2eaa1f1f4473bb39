// 8.3 names: which host names DOS can show as they are, and VFAT-style
// aliases ("MYDOCU~1.TXT") for the rest.  Pure functions over bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// Letters, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~ (ASCII only).
bool is_dos_name_char(unsigned char c);

char ascii_upper(char c);
std::string ascii_upper(std::string_view text);

// An upper-case 8.3 name: base of 1 to 8 name characters, optionally a dot
// and an extension of 1 to 3.
bool is_valid_short_name(std::string_view name);

// The DOS names of the host names of one directory, in the same order.  A
// name that is a valid 8.3 name once upper-cased, and unique that way,
// keeps it; every other one gets an alias with the lowest free ~N tail,
// given in ascending byte order of the host names.  An empty result means
// no alias was left (more than 999999 names sharing one alias stem).
std::vector<std::string> short_names(const std::vector<std::string>& host_names);

}  // namespace plat
