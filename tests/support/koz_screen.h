// Starting the real koz in tmux on fixture drives, and what its screens
// look like.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/screen_text.h"
#include "support/tmux_screen.h"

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

// koz in an 80 x 25 pane with the given arguments (platform options first),
// and the environment's additions (holds), started through the launcher's
// command when there is one (setsid -w).
std::unique_ptr<TmuxScreen> start_koz(const std::vector<std::string>& args, const std::string& cwd = "",
                                      const std::vector<std::string>& env = {},
                                      const std::vector<std::string>& launcher = {});

// Text that `width` cells of the screen show, from a line of UTF-8.
std::string cells_text(const std::string& line, int col, int width);

// The colours and styles of one screen row, to notice a key whose only effect
// is a bar that moves or changes colour.
std::string row_look(TmuxScreen& screen, int row);

// A test of koz on its own fixture tree: what the tests read off the main
// screen, and a key pressed once koz waits for it.
class KozScreenTest : public ::testing::Test {
protected:
    std::string field(int row, int col, int width) { return cells_text(screen_->line(row), col, width); }
    std::string list_row(int row) { return field(10 + row, 1, 78); }  // the list window's row
    std::string status() { return trimmed(screen_->line(8)); }
    bool shows(const std::string& text) {
        for (const std::string& line : screen_->lines()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // Fails the test when koz does not come to read the key, or the key
    // does not bring about `done`.
    void press(const std::string& key, const std::function<bool()>& done) {
        ASSERT_TRUE(screen_->press(key, done)) << key << "\n" << screen_->dump();
    }

    FixtureTree tree_;
    std::unique_ptr<TmuxScreen> screen_;
};
