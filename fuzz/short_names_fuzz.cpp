// The 8.3 names of one directory of any host names: one valid, distinct
// 8.3 name for each; a name DOS shows whole that is a valid 8.3 name once
// upper-cased (and unique that way) keeps it; an alias has the lowest ~N
// tail still free; and the order the names are listed in changes nothing.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fuzz_support.h"
#include "platform/charset/cp437.h"
#include "platform/charset/unicode.h"
#include "platform/hostfs/dos_names.h"

namespace {

// Enough for tails of three digits; more would only slow every input.
constexpr size_t most_names = 500;

// ASCII name characters, and the bytes of code page 437 above 0x7F whose
// character is its own capital (É, ß, £), but its blank 0xFF.
bool dos_char(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
        const char32_t character = plat::cp437_to_unicode(byte);
        return byte != 0xFF && plat::simple_upper(character) == character;
    }
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'()-@^_`{}~").find(c) != std::string_view::npos;
}

bool valid_8_3(std::string_view name) {
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.empty() || base.size() > 8 || ext.size() > 3 || (dot != std::string_view::npos && ext.empty()))
        return false;
    return std::all_of(base.begin(), base.end(), dos_char) && std::all_of(ext.begin(), ext.end(), dos_char);
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Names a directory can hold: not empty, no '/' or NUL, not "." or "..",
// each once.
std::vector<std::string> host_names(std::string_view bytes) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (std::string& name : fuzz::split(bytes, '/', most_names)) {
        if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos) continue;
        if (name.find('/') != std::string::npos) continue;  // the unsplit rest
        if (seen.insert(name).second) names.push_back(name);
    }
    return names;
}

// "BASE~N.EXT": the tail's number, 0 for a name without one.
unsigned tail_number(const std::string& alias, std::string& base, std::string& ext) {
    const size_t dot = alias.find('.');
    const std::string stem = alias.substr(0, dot);
    ext = dot == std::string::npos ? "" : alias.substr(dot);
    const size_t tilde = stem.rfind('~');
    if (tilde == std::string::npos || tilde + 1 == stem.size()) return 0;
    const std::string digits = stem.substr(tilde + 1);
    if (digits.find_first_not_of("0123456789") != std::string::npos || digits[0] == '0') return 0;
    base = stem.substr(0, tilde);
    return static_cast<unsigned>(std::stoul(digits));
}

void check_names(const std::vector<std::string>& names, const std::vector<std::string>& shown) {
    FUZZ_CHECK(shown.size() == names.size(), "one DOS name per host name");
    // Hashed: the checks of every input must not cost more than the names.
    // Each name as DOS shows its characters, and whether it shows them all.
    std::vector<std::string> own_names(names.size());
    std::vector<bool> whole(names.size());
    std::unordered_map<std::string, int> upper_count;
    for (size_t i = 0; i < names.size(); ++i) {
        bool lossy = false;
        own_names[i] = upper(plat::dos_chars(names[i], lossy));
        whole[i] = !lossy;
        ++upper_count[own_names[i]];
    }
    const std::unordered_set<std::string> taken(shown.begin(), shown.end());
    FUZZ_CHECK(taken.size() == shown.size(), "two host names show the same DOS name");
    for (size_t i = 0; i < names.size(); ++i) {
        // Made only for a failure's message.
        const auto note = [&] { return "host name [" + names[i] + "] shows [" + shown[i] + "]"; };
        FUZZ_CHECK(valid_8_3(shown[i]), note());
        const std::string& own = own_names[i];
        if (whole[i] && valid_8_3(own) && upper_count[own] == 1) {
            FUZZ_CHECK(shown[i] == own, note() + ": a valid name keeps itself");
            continue;
        }
        std::string base, ext;
        const unsigned n = tail_number(shown[i], base, ext);
        FUZZ_CHECK(n > 0, note() + ": an alias has a ~N tail");
        // Every lower tail of as many digits is taken: the lowest free one was given.
        const std::string digits = std::to_string(n);
        for (unsigned m =
                 digits.size() == 1 ? 1 : static_cast<unsigned>(std::stoul("1" + std::string(digits.size() - 1, '0')));
             m < n; ++m)
            FUZZ_CHECK(taken.count(base + "~" + std::to_string(m) + ext) == 1,
                       note() + ": ~" + std::to_string(m) + " was free");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> names = host_names(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<std::string> shown = plat::short_names(names);
    check_names(names, shown);

    // The same directory listed in another order shows the same names.
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    const std::vector<std::string> shown_reversed = plat::short_names(reversed);
    FUZZ_CHECK(shown_reversed.size() == names.size(), "one DOS name per host name, reversed");
    for (size_t i = 0; i < names.size(); ++i)
        FUZZ_CHECK(
            shown_reversed[names.size() - 1 - i] == shown[i],
            "[" + names[i] + "] shows [" + shown[i] + "] or [" + shown_reversed[names.size() - 1 - i] + "] by order");
    return 0;
}
