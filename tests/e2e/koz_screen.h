// Starting the real koz in tmux on fixture drives, and what its screens
// look like.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tmux_screen.h"

// A temporary directory tree for a test, removed afterwards.
class FixtureTree {
public:
    FixtureTree();
    ~FixtureTree();
    FixtureTree(const FixtureTree&) = delete;
    FixtureTree& operator=(const FixtureTree&) = delete;
    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }
    void dir(const std::string& relative) const;
    void file(const std::string& relative, const std::string& content) const;

private:
    std::string root_;
};

// koz in an 80 x 25 pane with the given arguments (platform options first).
std::unique_ptr<TmuxScreen> start_koz(const std::vector<std::string>& args, const std::string& cwd = "");

// Text that `width` cells of the screen show, from a line of UTF-8.
std::string cells_text(const std::string& line, int col, int width);

// The colours and styles of one screen row, to notice a key whose only effect
// is a bar that moves or changes colour.
std::string row_look(TmuxScreen& screen, int row);
