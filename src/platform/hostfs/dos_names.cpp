#include "platform/hostfs/dos_names.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/charset/cp437.h"
#include "platform/charset/unicode.h"

namespace plat {

namespace {

constexpr std::string_view kSpecialNameChars = "!#$%&'()-@^_`{}~";
constexpr unsigned kLastTail = 999999;  // "~999999" leaves one base character

// The parts an alias is built from: the base (only its first six characters
// ever appear in an alias) and the extension.
struct AliasStem {
    std::string base;
    std::string ext;
};

char alias_char(char c) {
    c = ascii_upper(c);
    return is_dos_name_char(static_cast<unsigned char>(c)) ? c : '_';
}

// A character of a host name as DOS shows it: ASCII as it is, any other
// character as the code page 437 byte of its capital, where there is one.
bool cp437_capital(char32_t c, char& byte) {
    if (c < 0x80) {
        byte = static_cast<char>(c);
        return true;
    }
    if (c == kNotUtf8) return false;
    const std::optional<uint8_t> shown = unicode_to_cp437(simple_upper(c));
    if (!shown || *shown == 0xFF || !is_dos_name_char(*shown)) return false;
    byte = static_cast<char>(*shown);
    return true;
}

// The bytes of code page 437 above 0x7F that are capitals or have no case:
// what the conversion gives, and what a valid name may hold.
bool is_cp437_capital(unsigned char byte) {
    if (byte < 0x80 || byte == 0xFF) return false;
    const char32_t c = cp437_to_unicode(byte);
    return simple_upper(c) == c;
}

AliasStem alias_stem(std::string_view host_name) {
    std::string name;
    for (char c : host_name)
        if (c != ' ') name += c;
    name.erase(0, name.find_first_not_of('.'));  // all dots: nothing is left

    const size_t last_dot = name.rfind('.');
    const std::string_view whole = name;
    const std::string_view base_part = whole.substr(0, last_dot);
    const std::string_view ext_part = last_dot == std::string::npos ? std::string_view() : whole.substr(last_dot + 1);

    AliasStem stem;
    for (char c : base_part)
        if (c != '.' && stem.base.size() < 6) stem.base += alias_char(c);
    for (char c : ext_part.substr(0, 3)) stem.ext += alias_char(c);
    if (stem.base.empty()) stem.base = "_";
    return stem;
}

std::string alias_with_tail(const AliasStem& stem, unsigned n) {
    const std::string tail = "~" + std::to_string(n);
    std::string alias = stem.base.substr(0, 8 - tail.size()) + tail;
    if (!stem.ext.empty()) alias += "." + stem.ext;
    return alias;
}

// Hands out the lowest free ~N per stem.  Names only ever get taken, so a
// tail that was taken once stays taken and each stem's search resumes
// where it stopped: a directory costs about one probe per name.
class AliasAllocator {
public:
    void take(const std::string& name) { taken_.insert(name); }

    std::string next(const AliasStem& stem) {
        unsigned& n = next_tail_[stem.base + '.' + stem.ext];
        if (n == 0) n = 1;
        for (; n <= kLastTail; ++n) {
            std::string alias = alias_with_tail(stem, n);
            if (taken_.insert(alias).second) {
                ++n;
                return alias;
            }
        }
        return {};
    }

private:
    std::unordered_set<std::string> taken_;
    std::unordered_map<std::string, unsigned> next_tail_;
};

}  // namespace

std::string dos_chars(std::string_view host_name, bool& lossy) {
    lossy = false;
    if (std::all_of(host_name.begin(), host_name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return std::string(host_name);
    std::string shown;
    for (char32_t c : decode_composed(host_name)) {
        char byte = '_';
        if (!cp437_capital(c, byte)) lossy = true;
        shown += byte;
    }
    return shown;
}

bool is_dos_name_char(unsigned char c) {
    if (c >= 0x80) return is_cp437_capital(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
    return kSpecialNameChars.find(static_cast<char>(c)) != std::string_view::npos;
}

char ascii_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string ascii_upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = ascii_upper(c);
    return upper;
}

bool is_valid_short_name(std::string_view name) {
    const size_t dot = name.find('.');
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? "" : name.substr(dot + 1);
    if (base.empty() || base.size() > 8) return false;
    if (dot != std::string_view::npos && (ext.empty() || ext.size() > 3)) return false;
    auto valid = [](char c) { return is_dos_name_char(static_cast<unsigned char>(c)) && !(c >= 'a' && c <= 'z'); };
    return std::all_of(base.begin(), base.end(), valid) && std::all_of(ext.begin(), ext.end(), valid);
}

std::vector<std::string> short_names(const std::vector<std::string>& host_names) {
    return short_names(host_names, std::vector<std::string>(host_names.size()), {});
}

std::vector<std::string> short_names(const std::vector<std::string>& host_names, const std::vector<std::string>& given,
                                     const std::unordered_set<std::string>& held) {
    std::vector<std::string> result(host_names.size());
    std::vector<std::string> shown(host_names.size());  // as DOS shows the characters
    std::vector<std::string> upper(host_names.size());
    std::vector<bool> lossy(host_names.size());
    std::unordered_map<std::string, int> upper_count;
    std::vector<size_t> fresh;
    for (size_t i = 0; i < host_names.size(); ++i) {
        if (!given[i].empty()) {
            result[i] = given[i];
            continue;
        }
        bool replaced = false;
        shown[i] = dos_chars(host_names[i], replaced);
        lossy[i] = replaced;
        upper[i] = ascii_upper(shown[i]);
        ++upper_count[upper[i]];
        fresh.push_back(i);
    }

    std::vector<size_t> need_alias;
    AliasAllocator aliases;
    for (const std::string& name : held) aliases.take(name);
    for (size_t i : fresh) {
        // A name DOS cannot show whole always gets an alias, as on VFAT.
        if (!lossy[i] && upper_count[upper[i]] == 1 && is_valid_short_name(upper[i]) && !held.contains(upper[i])) {
            result[i] = upper[i];
            aliases.take(upper[i]);
        } else {
            need_alias.push_back(i);
        }
    }

    std::sort(need_alias.begin(), need_alias.end(), [&](size_t a, size_t b) { return host_names[a] < host_names[b]; });
    for (size_t i : need_alias) result[i] = aliases.next(alias_stem(shown[i]));
    return result;
}

}  // namespace plat
