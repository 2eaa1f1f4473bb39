// Routines at exit and the exit itself.  The program's routines run first
// (last registered first), then the platform stops its timer and gives the
// terminal back, whichever way the process ends normally.
#include <cstdlib>
#include <vector>

#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/runtime/exit_state.h"
#include "platform/runtime/runtime.h"
#include "platform/terminal/terminal.h"

namespace plat {

namespace {

std::vector<void (*)()>& exit_routines() {
    static std::vector<void (*)()> routines;
    return routines;
}

}  // namespace

void run_exit_routines() {
    auto& routines = exit_routines();
    while (!routines.empty()) {
        auto routine = routines.back();
        routines.pop_back();
        routine();
    }
}

void clear_exit_routines() { exit_routines().clear(); }

void platform_shutdown() {
    run_exit_routines();
    timer_stop();
    terminal_close();
}

}  // namespace plat

int dos_atexit(void (*routine)()) {
    if (routine == nullptr) return -1;
    plat::exit_routines().push_back(routine);
    return 0;
}

void dos_exit(int code) {
    if (plat::runtime().exit_trapped) {
        plat::run_exit_routines();
        throw HeadlessExit{code};
    }
    std::exit(code);
}
