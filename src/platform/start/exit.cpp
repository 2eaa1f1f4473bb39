// Routines at exit and the exit itself.  The program's routines run first
// (last registered first), then the platform stops its timer and gives the
// terminal back, whichever way the process ends normally.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/dos.h"
#include "platform/hostfs/listing_prefetch.h"
#include "platform/pc/pc_state.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/seams.h"
#include "platform/start/exit_state.h"
#include "platform/terminal/terminal.h"

namespace plat {

namespace {

// A fixed table, as the run-time's: it has no destructor, so it is still
// there when the process's own exit handlers run after static objects are gone.
constexpr int max_exit_routines = 32;
void (*exit_routines[max_exit_routines])();
int exit_routine_count = 0;

// Room for a host path (PATH_MAX) under its line.
constexpr int max_exit_notes = 32;
constexpr size_t exit_note_room = 4200;
char exit_notes[max_exit_notes][exit_note_room];
int exit_note_count = 0;

// Standard error may be closed or a broken pipe: the notes are lost then,
// and nothing else.
void write_exit_notes() {
    for (int i = 0; i < exit_note_count; ++i) {
        std::fputs(exit_notes[i], stderr);
        std::fputc('\n', stderr);
    }
    std::fflush(stderr);
}

}  // namespace

std::string exit_notes_text() {
    std::string text;
    for (int i = 0; i < exit_note_count; ++i) text += std::string(exit_notes[i]) + "\n";
    return text;
}

void clear_exit_notes() { exit_note_count = 0; }

void run_exit_routines() {
    while (exit_routine_count > 0) {
        auto routine = exit_routines[--exit_routine_count];
        routine();
    }
}

void clear_exit_routines() { exit_routine_count = 0; }

void platform_shutdown() {
    run_exit_routines();
    stop_prefetching();
    timer_stop();
    terminal_close();
    write_exit_notes();
}

}  // namespace plat

int dos_atexit(void (*routine)()) {
    if (routine == nullptr || plat::exit_routine_count == plat::max_exit_routines) return -1;
    plat::exit_routines[plat::exit_routine_count++] = routine;
    return 0;
}

void dos_note_at_exit(const char* line) {
    if (line == nullptr || plat::exit_note_count == plat::max_exit_notes) return;
    std::snprintf(plat::exit_notes[plat::exit_note_count++], plat::exit_note_room, "%s", line);
}

void dos_exit(int code) {
    if (plat::seams().exit != nullptr) plat::seams().exit(code);
    std::exit(code);
}
