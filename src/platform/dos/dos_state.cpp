#include "platform/dos/dos_state.h"

#include <atomic>

#include "platform/dos.h"

namespace plat {

namespace {

std::atomic<bool> break_checking{true};
std::atomic<int (*)()> break_hook{nullptr};

}  // namespace

bool dos_call_break_hook() {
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
}

}  // namespace plat

void dos_set_break_checking(int on) { plat::break_checking = on != 0; }
int dos_get_break_checking() { return plat::break_checking ? 1 : 0; }
void dos_set_break_hook(int (*hook)()) { plat::break_hook = hook; }
