// The manual page against what it describes: the options koz --help
// prints, the exit codes the README lists, and groff's own checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/host_file.h"
#include "support/process.h"

namespace {

const std::string manual_path = std::string(KOZ_SOURCE_DIR) + "/doc/koz.1";

// The file's text; a failure when it is not there to be read.
std::string read_file(const std::string& path) {
    EXPECT_TRUE(std::ifstream(path)) << path;
    return read_host_file(path);
}

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// A line of roff as it reads: no font changes, \- a hyphen, \e a
// backslash, \(aq a quote; the macro of a font line (.B) taken off.
std::string roff_text(std::string line) {
    if (line.rfind(".B ", 0) == 0 || line.rfind(".I ", 0) == 0) line = line.substr(3);
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
        } else if (line[i + 1] == 'f') {
            i += 2;
        } else if (line[i + 1] == '-' || line[i + 1] == 'e') {
            out += line[i + 1] == '-' ? '-' : '\\';
            ++i;
        } else if (line.compare(i + 1, 3, "(aq") == 0) {
            out += '\'';
            i += 3;
        } else {
            out += line[i];
        }
    }
    return out;
}

// The lines of one section (.SH NAME), up to the next.
std::vector<std::string> section(const std::string& name) {
    std::vector<std::string> lines;
    bool inside = false;
    for (const std::string& line : lines_of(read_file(manual_path))) {
        if (line.rfind(".SH ", 0) == 0) inside = line.substr(4) == name || line.substr(4) == "\"" + name + "\"";
        else if (inside) lines.push_back(line);
    }
    EXPECT_FALSE(lines.empty()) << name;
    return lines;
}

// Each .TP entry's tag and the text of its paragraphs, joined by blanks.
std::vector<std::pair<std::string, std::string>> entries(const std::vector<std::string>& lines) {
    std::vector<std::pair<std::string, std::string>> found;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] != ".TP" || i + 1 == lines.size()) continue;
        std::string text;
        for (size_t j = i + 2; j < lines.size() && lines[j].rfind(".TP", 0) != 0 && lines[j].rfind(".SS", 0) != 0 &&
                               lines[j].rfind(".PP", 0) != 0;
             ++j)
            text += (text.empty() ? "" : " ") + roff_text(lines[j]);
        found.emplace_back(roff_text(lines[i + 1]), text);
    }
    return found;
}

TEST(Manual, HelpAndTheManualPageListTheSameOptions) {
    const ProcessResult help = run_process({KOZ_BINARY, "--help"});
    ASSERT_EQ(help.exit_code, 0);
    std::vector<std::string> from_help;
    for (const std::string& line : lines_of(help.out)) {
        if (line.rfind("  -", 0) != 0 && line.rfind("  /", 0) != 0) continue;
        from_help.push_back(line.substr(2, line.find("  ", 2) - 2));
    }
    std::vector<std::string> from_manual;
    for (const auto& [tag, text] : entries(section("OPTIONS"))) from_manual.push_back(tag);
    EXPECT_EQ(from_help, from_manual);
    EXPECT_EQ(from_manual.size(), 14u)
        << "--drive, --mono, --host-list, --host-list0, --keep, --list-exists, --exclude, "
           "--min-size, --help, --version, /d /m /f /l";
}

TEST(Manual, ExitStatusIsTheReadmesTableOfExitCodes) {
    std::vector<std::pair<std::string, std::string>> readme;
    bool in_table = false;
    for (const std::string& line : lines_of(read_file(std::string(KOZ_SOURCE_DIR) + "/README.md"))) {
        if (line == "### Exit codes") in_table = true;
        else if (in_table && line.rfind("| ", 0) == 0 && line.find(" | ", 2) != std::string::npos) {
            const size_t bar = line.find(" | ", 2);
            std::string text = line.substr(bar + 3, line.size() - bar - 5);
            std::erase(text, '`');
            if (line.substr(2, bar - 2) != "code") readme.emplace_back(line.substr(2, bar - 2), text);
        } else if (in_table && !readme.empty() && line.empty()) {
            break;
        }
    }
    const auto manual = entries(section("EXIT STATUS"));
    ASSERT_EQ(readme.size(), 6u);
    EXPECT_EQ(manual, readme);
}

// The recipes that delete the extra copies, which the README's tests run:
// the manual gives them as they are there.
TEST(Manual, TheExamplesGiveTheReadmesRecipes) {
    std::vector<std::string> examples;
    for (const std::string& line : section("EXAMPLES")) examples.push_back(roff_text(line));
    int recipes = 0;
    for (const std::string& line : lines_of(read_file(std::string(KOZ_SOURCE_DIR) + "/README.md"))) {
        if (line.rfind("    ", 0) != 0 || !line.ends_with(" | xargs -0r rm --")) continue;
        ++recipes;
        EXPECT_NE(std::find(examples.begin(), examples.end(), line.substr(4)), examples.end()) << line;
    }
    EXPECT_EQ(recipes, 2) << "one from each form of the host list";
}

TEST(Manual, GroffFindsNothingToWarnAbout) {
    if (run_process({"sh", "-c", "command -v groff"}).exit_code != 0) {
        GTEST_SKIP() << "groff is not installed (Debian: groff-base)";
    }
    const ProcessResult groff = run_process({"groff", "-ww", "-man", "-z", manual_path});
    EXPECT_EQ(groff.exit_code, 0);
    EXPECT_EQ(groff.err, "");
}

}  // namespace
