// Just enough JSON to read what the program writes for other programs: a
// strict parser of one value (objects, arrays, strings with every escape,
// integers, true, false, null) that refuses anything else.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Turns JSON text into a tree of JsonValue objects, and base64 text into bytes. parse() runs a
// Parser whose whole() picks a method by the first character of the value and descends into
// objects and arrays. The methods share one position, at_, and move it past what they consume; a
// false from one of them abandons the whole parse, so a half-filled value does not reach the
// caller. No step skips blanks, so whitespace between tokens is refused.
struct JsonValue {
    // Tells which of the fields below holds the value; the others keep their defaults.
    enum class Kind { null, boolean, number, string, array, object } kind = Kind::null;
    bool boolean = false;
    long long number = 0;
    std::string text;                          // a string, as UTF-8
    std::vector<JsonValue> items;              // an array
    std::map<std::string, JsonValue> members;  // an object
    std::vector<std::string> member_order;     // its keys as written

    bool has(const std::string& key) const { return members.count(key) != 0; }
    // A missing key throws std::out_of_range, because at() does not insert; ask has() first where
    // a key may be absent.
    const JsonValue& operator[](const std::string& key) const { return members.at(key); }
};

namespace json_lite {

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    std::optional<JsonValue> whole() {
        JsonValue value;
        if (!parse(value)) return std::nullopt;
        // Text left over after the value makes the whole input fail: "1,2" parses 1, stops at the
        // comma and gives nullopt.
        return at_ == text_.size() ? std::optional<JsonValue>(std::move(value)) : std::nullopt;
    }

private:
    bool parse(JsonValue& out) {
        if (at_ >= text_.size()) return false;
        const char c = text_[at_];
        if (c == '{') return object(out);
        if (c == '[') return array(out);
        if (c == '"') {
            out.kind = JsonValue::Kind::string;
            return string(out.text);
        }
        if (c == '-' || (c >= '0' && c <= '9')) return number(out);
        for (const auto& [word, kind, value] :
             {std::tuple{"null", JsonValue::Kind::null, false}, std::tuple{"true", JsonValue::Kind::boolean, true},
              std::tuple{"false", JsonValue::Kind::boolean, false}}) {
            // Matches a prefix only, so "trueish" passes here and is refused by the caller, which
            // finds "ish" where a comma, a bracket or the end must be.
            if (text_.substr(at_).starts_with(word)) {
                at_ += std::string_view(word).size();
                out.kind = kind;
                out.boolean = value;
                return true;
            }
        }
        return false;
    }
    bool take(char c) {
        if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
        return false;
    }
    bool object(JsonValue& out) {
        out.kind = JsonValue::Kind::object;
        ++at_;
        if (take('}')) return true;
        do {
            std::string key;
            JsonValue value;
            // The quote is checked first because string() skips one character without looking at
            // it. A comma brings the loop back here, so a trailing comma, as in {"a":1,}, fails on
            // the brace.
            if (at_ >= text_.size() || text_[at_] != '"' || !string(key) || !take(':') || !parse(value)) return false;
            // A repeated key is refused before either container changes, which keeps member_order
            // and members holding the same keys.
            if (out.members.count(key)) return false;
            out.member_order.push_back(key);
            out.members.emplace(key, std::move(value));
        } while (take(','));
        return take('}');
    }
    bool array(JsonValue& out) {
        out.kind = JsonValue::Kind::array;
        ++at_;
        if (take(']')) return true;
        do {
            // The element is parsed in place; the reference stays valid because nested parsing
            // adds to the element's own items, not to this vector.
            out.items.emplace_back();
            if (!parse(out.items.back())) return false;
        } while (take(','));
        return take(']');
    }
    bool number(JsonValue& out) {
        out.kind = JsonValue::Kind::number;
        const size_t start = at_;
        take('-');
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
        // At least one digit is required, so a lone minus is refused.
        if (at_ == start || (at_ == start + 1 && text_[start] == '-')) return false;
        out.number = std::stoll(std::string(text_.substr(start, at_ - start)));
        return true;
    }
    // Appends one code point in one to four bytes. Shifts bind tighter than & and |, so 0xE9 gives
    // 0xC0 | 3 and 0x80 | 0x29, the bytes C3 A9.
    static void put_utf8(std::string& out, uint32_t c) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6), out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12), out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18), out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F)), out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    bool hex4(uint32_t& value) {
        // Checked once for all four digits, so the loop can read without testing the end again.
        if (at_ + 4 > text_.size()) return false;
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text_[at_++];
            const int digit = h >= '0' && h <= '9'   ? h - '0'
                              : h >= 'a' && h <= 'f' ? h - 'a' + 10
                              : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                                     : -1;
            if (digit < 0) return false;
            value = value << 4 | static_cast<uint32_t>(digit);
        }
        return true;
    }
    bool string(std::string& out) {
        // Steps over the opening quote, which the caller has already seen.
        ++at_;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"') return true;
            if (static_cast<unsigned char>(c) < 0x20) return false;  // raw control characters are not JSON
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) return false;
            const char e = text_[at_++];
            switch (e) {
            case '"':
            case '\\':
            case '/': out += e; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                uint32_t c1 = 0;
                if (!hex4(c1)) return false;
                if (c1 >= 0xD800 && c1 < 0xDC00) {
                    uint32_t c2 = 0;
                    if (!take('\\') || !take('u') || !hex4(c2) || c2 < 0xDC00 || c2 > 0xDFFF) return false;
                    c1 = 0x10000 + ((c1 - 0xD800) << 10) + (c2 - 0xDC00);
                }
                put_utf8(out, c1);
                break;
            }
            default: return false;
            }
        }
        return false;
    }

    // A view, not a copy: the text must outlive the parser. The parsed values own their strings
    // and do not depend on it.
    std::string_view text_;
    size_t at_ = 0;
};

inline std::optional<JsonValue> parse(std::string_view text) { return Parser(text).whole(); }

// RFC 4648 base64 with padding; nullopt for anything else.
inline std::optional<std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::string out;
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t block = 0;
        int pads = 0;
        for (size_t j = 0; j < 4; ++j) {
            const char c = text[i + j];
            int v = c >= 'A' && c <= 'Z'   ? c - 'A'
                    : c >= 'a' && c <= 'z' ? c - 'a' + 26
                    : c >= '0' && c <= '9' ? c - '0' + 52
                    : c == '+'             ? 62
                    : c == '/'             ? 63
                                           : -1;
            // Padding counts only in the third and fourth places of the last block. Once one is
            // seen, anything but another pad is refused, so "TQ=A" fails.
            if (c == '=' && i + 4 == text.size() && j >= 2) v = 0, ++pads;
            else if (v < 0 || pads > 0) return std::nullopt;
            block = block << 6 | static_cast<uint32_t>(v);
        }
        // Four 6-bit values make 24 bits, or three bytes, less one for each pad: "TWE=" gives
        // 0x4D6100 with one pad, so "Ma" comes out.
        out += static_cast<char>(block >> 16);
        if (pads < 2) out += static_cast<char>(block >> 8 & 0xFF);
        if (pads < 1) out += static_cast<char>(block & 0xFF);
    }
    return out;
}

}  // namespace json_lite
