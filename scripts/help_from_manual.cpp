// Makes the text of koz --help from the manual page, so that the two tell
// one story: the usage from SYNOPSIS, the summary from NAME, and under each
// subsection of OPTIONS each option's tag and the first sentence of its
// paragraph.  Run by the build:
//   help_from_manual doc/koz.1 usage_text.cpp
// It knows only the roff the manual page uses in those sections and stops
// the build at anything else, rather than print it wrong.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr size_t width = 79;
constexpr size_t description_column = 22;

// One line of text without its font changes and with its escapes as the
// characters they stand for.
std::string plain(const std::string& roff) {
    std::string out;
    for (size_t i = 0; i < roff.size(); ++i) {
        if (roff[i] != '\\') {
            out += roff[i];
            continue;
        }
        const std::string rest = roff.substr(i + 1);
        struct Escape {
            const char* roff;
            const char* text;
        };
        static const Escape escapes[] = {{"fB", ""},  {"fI", ""},   {"fR", ""},   {"fP", ""}, {"-", "-"},
                                         {"e", "\\"}, {"(aq", "'"}, {"(ti", "~"}, {"&", ""},  {" ", " "}};
        bool known = false;
        for (const Escape& e : escapes) {
            if (rest.rfind(e.roff, 0) == 0) {
                out += e.text;
                i += std::string(e.roff).size();
                known = true;
                break;
            }
        }
        if (!known) throw std::runtime_error("an escape this tool does not know: \\" + rest);
    }
    return out;
}

// The arguments of a macro line, quotes taken off.
std::vector<std::string> arguments(const std::string& line) {
    std::vector<std::string> args;
    size_t i = line.find(' ');
    while (i != std::string::npos && i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        std::string arg;
        if (line[i] == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string::npos) throw std::runtime_error("an unended quote: " + line);
            arg = line.substr(i + 1, end - i - 1);
            i = end + 1;
        } else {
            const size_t end = line.find(' ', i);
            arg = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
            i = end;
        }
        args.push_back(arg);
    }
    return args;
}

std::string macro_of(const std::string& line) {
    if (line.empty() || line[0] != '.') return "";
    const size_t end = line.find(' ');
    return line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
}

// The text of a line: plain text, or a font macro's arguments (.B and .I
// joined by blanks, the alternating ones run together).  Empty for a
// macro of layout.
bool text_of(const std::string& line, std::string& text) {
    const std::string macro = macro_of(line);
    if (line.empty() || line[0] != '.') {
        text = plain(line);
        return true;
    }
    const std::vector<std::string> args = arguments(line);
    std::string joined;
    if (macro == "B" || macro == "I") {
        for (size_t i = 0; i < args.size(); ++i) joined += (i > 0 ? " " : "") + args[i];
    } else if (macro == "BR" || macro == "RB" || macro == "IR" || macro == "RI" || macro == "BI" || macro == "IB") {
        for (const std::string& arg : args) joined += arg;
    } else {
        return false;
    }
    text = plain(joined);
    return true;
}

// Words filled into lines of `width`, the first after `first`, the others
// after `indent` blanks.
std::string fill(const std::string& first, const std::string& text, size_t indent) {
    std::string out = first;
    size_t column = first.size();
    bool line_has_words = false;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (line_has_words && column + 1 + word.size() > width) {
            out += "\n" + std::string(indent, ' ');
            column = indent;
            line_has_words = false;
        }
        if (line_has_words) out += ' ', ++column;
        out += word;
        column += word.size();
        line_has_words = true;
    }
    return out + "\n";
}

std::string first_sentence(const std::string& paragraph) {
    const size_t end = paragraph.find(". ");
    return end == std::string::npos ? paragraph : paragraph.substr(0, end + 1);
}

struct Manual {
    std::string name;
    std::vector<std::string> synopsis;  // one text per form
    std::string options;                // the help's text of the options
};

// The OPTIONS section as help text: what it is parsing now.
class Options {
public:
    void line(const std::string& roff, std::string& out) {
        const std::string macro = macro_of(roff);
        if (macro == "SS") {
            end_entry(out);
            std::string title;
            for (const std::string& arg : arguments(roff)) title += (title.empty() ? "" : " ") + arg;
            out += "\n" + plain(title) + ":\n";
            state_ = State::intro;
        } else if (macro == "TP") {
            end_entry(out);
            state_ = State::tag;
        } else if (state_ == State::tag) {
            if (!text_of(roff, tag_)) throw std::runtime_error("an option's tag that is no text: " + roff);
            state_ = State::paragraph;
        } else if (state_ == State::paragraph || state_ == State::intro) {
            std::string text;
            if (text_of(roff, text)) paragraph_ += (paragraph_.empty() ? "" : " ") + text;
            else if (state_ == State::intro) end_entry(out);
            else state_ = State::rest;  // the first paragraph has ended
        }
    }
    void end_entry(std::string& out) {
        if (state_ == State::intro && !paragraph_.empty()) out += fill("  ", paragraph_, 2);
        if (state_ == State::paragraph || state_ == State::rest) {
            if (tag_.empty() || paragraph_.empty()) throw std::runtime_error("an option without its text");
            std::string first = "  " + tag_;
            if (first.size() + 2 > description_column) {
                out += first + "\n";
                first.clear();
            }
            first.resize(description_column, ' ');
            out += fill(first, first_sentence(paragraph_), description_column);
        }
        tag_.clear();
        paragraph_.clear();
        state_ = State::none;
    }

private:
    enum class State { none, intro, tag, paragraph, rest } state_ = State::none;
    std::string tag_;
    std::string paragraph_;
};

Manual read_manual(std::istream& in) {
    Manual manual;
    std::string section;
    Options options;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".\\\"", 0) == 0) continue;
        if (macro_of(line) == "SH") {
            if (section == "OPTIONS") options.end_entry(manual.options);
            section = arguments(line).empty() ? "" : arguments(line)[0];
            if (section == "SYNOPSIS") manual.synopsis.emplace_back();
            continue;
        }
        std::string text;
        if (section == "NAME" && text_of(line, text)) {
            manual.name += (manual.name.empty() ? "" : " ") + text;
        } else if (section == "SYNOPSIS") {
            if (macro_of(line) == "br") manual.synopsis.emplace_back();
            else if (text_of(line, text)) manual.synopsis.back() += (manual.synopsis.back().empty() ? "" : " ") + text;
            else throw std::runtime_error("a SYNOPSIS line this tool does not know: " + line);
        } else if (section == "OPTIONS") {
            options.line(line, manual.options);
        }
    }
    if (section == "OPTIONS") options.end_entry(manual.options);
    if (manual.name.empty() || manual.synopsis.empty() || manual.options.empty())
        throw std::runtime_error("no NAME, SYNOPSIS or OPTIONS section");
    return manual;
}

std::string help_text(const Manual& manual) {
    std::string text;
    for (size_t i = 0; i < manual.synopsis.size(); ++i) {
        const std::string& form = manual.synopsis[i];
        const size_t program = form.find(' ');
        const std::string lead = i == 0 ? "Usage: " : "       ";
        text += fill(lead + form.substr(0, program + 1), form.substr(program + 1), lead.size() + program + 1);
    }
    text += "\n" + fill("", manual.name, 0);
    text += manual.options;
    text += "\nThe manual page, koz(1), tells more: the keys, the files and the exit status.\n";
    return text;
}

// The text as a C++ string literal, a line of the help a line of source.
std::string literal(const std::string& text) {
    std::string out = "    \"";
    for (const char c : text) {
        if (c == '\n') out += "\\n\"\n    \"";
        else if (c == '"' || c == '\\') out += std::string("\\") + c;
        else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            throw std::runtime_error("a character --help should not print");
        else out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: help_from_manual MANUAL.1 OUT.cpp\n";
        return 2;
    }
    try {
        std::ifstream in(argv[1]);
        if (!in) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        const std::string text = help_text(read_manual(in));
        std::ofstream out(argv[2], std::ios::trunc);
        out << "// Made from the manual page " << argv[1] << " by scripts/help_from_manual.cpp:\n"
            << "// edit the manual page, not this file.\n"
            << "#include \"platform/runtime/options.h\"\n\n"
            << "namespace plat {\n\n"
            << "const char* const platform_usage_text =\n"
            << literal(text) << ";\n\n"
            << "}  // namespace plat\n";
        if (!out.flush()) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
