// A scratch directory as the user's state directory (XDG_STATE_HOME) while
// it lives, for this process and the programs it starts: the backups of
// lists written in place go there, and no test touches the real home's.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/scratch_dir.h"

class ScratchStateHome {
public:
    ScratchStateHome() : dir_(make_scratch_dir("koz-state").string()) {
        if (const char* old = std::getenv("XDG_STATE_HOME")) saved_ = old, had_ = true;
        setenv("XDG_STATE_HOME", dir_.c_str(), 1);
    }
    ~ScratchStateHome() {
        if (had_) setenv("XDG_STATE_HOME", saved_.c_str(), 1);
        else unsetenv("XDG_STATE_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    ScratchStateHome(const ScratchStateHome&) = delete;
    ScratchStateHome& operator=(const ScratchStateHome&) = delete;

    const std::string& dir() const { return dir_; }
    // Where the program keeps its backups.
    std::string backups() const { return dir_ + "/koz"; }
    // For a program's environment.
    std::string env() const { return "XDG_STATE_HOME=" + dir_; }

private:
    std::string dir_;
    std::string saved_;
    bool had_ = false;
};
