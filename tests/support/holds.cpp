/*
 * Hands a test's hold points to the program through two environment variables and follows its
 * progress through marker files in a scratch directory. A point counts as held while its marker
 * exists, and release() removes the marker. The index into points_ ties the list, released_ and
 * the file names together, so the order must not change.
 */
#include "support/holds.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support/scratch_dir.h"

ProgramHolds::ProgramHolds(const std::vector<Point>& points)
    : points_(points), released_(points.size(), false), dir_(make_scratch_dir("koz-holds").string()) {}

ProgramHolds::~ProgramHolds() {
    for (size_t i = 0; i < points_.size(); ++i) release(i);
    std::system(("rm -rf '" + dir_ + "'").c_str());
}

std::vector<std::string> ProgramHolds::env() const {
    std::string list;
    // Points "open", "\ONE.DAT" and "read", "1048576" become "open:\ONE.DAT;read:1048576".
    for (const Point& point : points_) list += (list.empty() ? "" : ";") + point.kind + ":" + point.where;
    return {"KOZ_TEST_HOLDS=" + list, "KOZ_TEST_HOLD_DIR=" + dir_};
}

std::string ProgramHolds::file(size_t i) const { return dir_ + "/" + std::to_string(i) + ".held"; }

bool ProgramHolds::held(size_t i) const { return access(file(i).c_str(), F_OK) == 0; }

bool ProgramHolds::wait_held(size_t i, std::chrono::milliseconds timeout) {
    const auto give_up = std::chrono::steady_clock::now() + timeout;
    while (!held(i)) {
        if (std::chrono::steady_clock::now() > give_up) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void ProgramHolds::release(size_t i) {
    // Noted before the marker goes: afterwards describe() could not tell a point let go from one
    // never reached.
    if (held(i)) released_[i] = true;
    std::remove(file(i).c_str());
}

std::string ProgramHolds::describe() const {
    std::string text;
    for (size_t i = 0; i < points_.size(); ++i) {
        text += "hold " + std::to_string(i) + " (" + points_[i].kind + " " + points_[i].where + "): " +
                (held(i)        ? "the program is held there"
                 : released_[i] ? "let go"
                                : "not reached") +
                "\n";
    }
    return text;
}
