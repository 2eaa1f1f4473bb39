// 8.3 names: which host names DOS can show as they are, and VFAT-style
// aliases ("MYDOCU~1.TXT") for the rest.  Names are in code page 437, as
// DOS would show them.  Pure functions over bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace plat {

// An 8.3 name held in place: listings hold one for every entry they keep.
class DosName {
public:
    DosName() = default;
    explicit DosName(std::string_view name) { *this = name; }
    DosName& operator=(std::string_view name) {
        length_ = static_cast<uint8_t>(name.size() < sizeof text_ ? name.size() : sizeof text_);
        for (uint8_t i = 0; i < length_; ++i) text_[i] = name[i];
        return *this;
    }
    operator std::string_view() const { return {text_, length_}; }
    bool empty() const { return length_ == 0; }

private:
    char text_[12] = {};
    uint8_t length_ = 0;
};

// Letters, digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~, and the bytes of
// code page 437 above 0x7F that are capitals or have no case (É, Ñ, ß, £).
bool is_dos_name_char(unsigned char c);

// A host name's characters as DOS shows them, one byte each: ASCII as it
// is, any other character (UTF-8, composed) as the code page 437 byte of
// its capital (é: É, 0x90).  A character whose capital code page 437 lacks
// (á, α, 日), and each byte that is not UTF-8, becomes one '_', and makes
// the conversion lossy.
std::string dos_chars(std::string_view host_name, bool& lossy);

char ascii_upper(char c);
std::string ascii_upper(std::string_view text);

// An upper-case 8.3 name: base of 1 to 8 name characters, optionally a dot
// and an extension of 1 to 3.
bool is_valid_short_name(std::string_view name);

// The DOS names of the host names of one directory, in the same order.  A
// name whose characters DOS shows whole and that is a valid 8.3 name once
// upper-cased, and unique that way, keeps it; every other one gets an
// alias with the lowest free ~N tail, given in ascending byte order of the
// host names.  An empty result means
// no alias was left (more than 999999 names sharing one alias stem).
std::vector<std::string> short_names(const std::vector<std::string>& host_names);

// The same for a later listing of a directory: given[i] is the DOS name an
// earlier listing gave host_names[i] ("" for a name not seen before), which
// it keeps; held is every DOS name given in the directory so far, which no
// new name takes, nor any alias of theirs.
std::vector<std::string> short_names(const std::vector<std::string>& host_names, const std::vector<std::string>& given,
                                     const std::unordered_set<std::string>& held);

}  // namespace plat
