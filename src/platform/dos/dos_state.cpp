/*
 * Keeps the break settings and the smallest file size, and resets them together with the drive
 * table. The break values are atomic, since a signal handler may call the hook while the program
 * changes it.
 */
#include "platform/dos/dos_state.h"

#include <atomic>

#include "platform/dos.h"
#include "platform/hostfs/exclusions.h"

namespace plat {

namespace {

std::atomic<bool> break_checking{true};
std::atomic<int (*)()> break_hook{nullptr};
int64_t min_file_size = 0;

}  // namespace

bool dos_call_break_hook() {
    // Loaded once, so that the hook tested is the one called even if it is cleared in between.
    auto hook = break_hook.load();
    if (hook == nullptr) return false;
    hook();
    return true;
}

void reset_drive_state() {
    for (Drive& drive : drive_table()) drive = Drive{};
    current_drive() = kDriveC;
    break_checking = true;
    break_hook = nullptr;
    dos_set_filters({}, 0);
}

void dos_set_filters(const std::vector<std::string>& excludes, int64_t smallest) {
    set_exclusions(excludes);
    min_file_size = smallest;
}

}  // namespace plat

void dos_set_break_checking(int on) { plat::break_checking = on != 0; }
int dos_get_break_checking() { return plat::break_checking ? 1 : 0; }
int64_t dos_min_file_size() { return plat::min_file_size; }
void dos_set_break_hook(int (*hook)()) { plat::break_hook = hook; }
