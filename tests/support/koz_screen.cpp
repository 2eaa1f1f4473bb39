/*
 * Gives tests a directory tree, starts koz on it in a tmux pane and turns captured rows into
 * strings that can be compared. FixtureTree owns its scratch directory and deletes it with
 * everything inside. start_koz only assembles the command and leaves the pane to TmuxScreen.
 */
#include "support/koz_screen.h"
#include "support/scratch_dir.h"
#include "support/state_home.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {

// Every program these tests start keeps its backups in a scratch directory,
// never in the real home; a test that looks at them makes its own.
const ScratchStateHome tests_state_home;

}  // namespace

FixtureTree::FixtureTree() { root_ = make_scratch_dir("koz-e2e-tree"); }

FixtureTree::~FixtureTree() { std::system(("rm -rf '" + root_ + "'").c_str()); }

// Makes one level only, so a parent has to be made before its child.
void FixtureTree::dir(const std::string& relative) const { mkdir(path(relative).c_str(), 0755); }

void FixtureTree::file(const std::string& relative, const std::string& content) const {
    std::ofstream(path(relative), std::ios::binary) << content;
}

std::unique_ptr<TmuxScreen> start_koz(const std::vector<std::string>& args, const std::string& cwd,
                                      const std::vector<std::string>& env, const std::vector<std::string>& launcher) {
    std::vector<std::string> argv = launcher;
    argv.push_back(KOZ_BINARY);
    argv.insert(argv.end(), args.begin(), args.end());
    TmuxScreen::Options options;
    options.cwd = cwd;
    options.env = env;
    return std::make_unique<TmuxScreen>(argv, options);
}

std::string cells_text(const std::string& line, int col, int width) {
    // Columns are counted in characters and turned into byte offsets: in "│AB", column 1 starts at
    // byte 3, because the line character takes three bytes. A field past the line's end comes back
    // shorter or empty.
    size_t at = 0;
    for (int i = 0; i < col && at < line.size(); ++i) at += utf8_length(static_cast<unsigned char>(line[at]));
    size_t end = at;
    for (int i = 0; i < width && end < line.size(); ++i) end += utf8_length(static_cast<unsigned char>(line[end]));
    return line.substr(at, end - at);
}

std::string row_look(TmuxScreen& screen, int row) {
    std::string look;
    const auto cells = screen.cells();
    for (const ScreenCell& cell : cells.at(static_cast<size_t>(row))) {
        // A bold cell with colour 7 on 4 adds "7/4h ".
        look += std::to_string(cell.fg) + "/" + std::to_string(cell.bg) + (cell.blink ? "b" : "") +
                (cell.bold ? "h" : "") + (cell.reverse ? "r" : "") + " ";
    }
    return look;
}
