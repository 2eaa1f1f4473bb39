#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>

#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/console/console_state.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/host_list.h"
#include "platform/dos/host_list_out.h"
#include "platform/dos/list_backups.h"
#include "platform/dos/list_exists.h"
#include "platform/hostfs/kept_dirs.h"
#include "platform/pc/pc_state.h"
#include "platform/platform.h"
#include "platform/runtime/options.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/seams.h"
#include "platform/runtime/signals.h"
#include "platform/start/exit_state.h"
#include "platform/terminal/terminal.h"
#include "platform/video/video_state.h"
#include "platform/winkit/kit_state.h"

namespace plat {

namespace {

[[noreturn]] void refuse(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(1);
}

// A standard stream that was closed gets /dev/null: the first file opened
// would take its number otherwise, and messages meant for the stream would
// be written into it.
void keep_standard_streams_open() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int null_fd = open("/dev/null", O_RDWR);
        if (null_fd >= 0 && null_fd != fd) {
            dup2(null_fd, fd);
            close(null_fd);
        }
    }
}

// The program's option that makes a run unattended: /l=FILE.
bool asks_for_list_file(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.size() >= 3 && arg[0] == '/' && (arg[1] == 'l' || arg[1] == 'L') && arg[2] == '=') return true;
    }
    return false;
}

// Under a limit on the address space, a heap for each thread (64 MiB set
// aside apiece) would take most of it, and malloc would try for a new one
// at every allocation its own heap could not serve, thousands of times a
// second: the threads share one heap then.
void share_one_heap_under_a_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) mallopt(M_ARENA_MAX, 1);
}

std::string term_name() {
    const char* term = std::getenv("TERM");
    return term != nullptr && *term != '\0' ? term : "unset";
}

bool no_color_requested() {
    const char* value = std::getenv("NO_COLOR");
    return value != nullptr && value[0] != '\0';
}

void reset_screen_services() {
    video_reset();
    console_reset();
    winkit_reset();
    keyboard_reset();
    speaker_reset();
}

int start(int argc, char** argv) {
    plat::keep_standard_streams_open();
    // Read once, before the descriptors can run short: the first look-up
    // of local time would take UTC for good where /etc/localtime could not
    // be opened then, and every file's time would be shown so.
    tzset();
    plat::share_one_heap_under_a_limit();
    plat::PlatformOptions options = plat::take_platform_options(argc, argv);
    if (!options.error.empty()) plat::refuse(options.error);
    if (options.help || options.version) {
        // A text that did not reach its reader is no success.
        const char* text = options.help ? plat::platform_usage_text : plat::platform_version_text;
        const bool written = std::fputs(text, stdout) != EOF && std::fflush(stdout) == 0;
        std::exit(written ? 0 : 1);
    }
    // Before anything else a run says: a list a killed run left unfinished.
    plat::tell_left_backups();

    // A current directory without a path is a start drive that cannot be
    // logged to: the program says so in its own way.
    std::string cwd = plat::current_host_directory();
    plat::dos_set_filters(options.excludes, options.min_size);
    std::string error = plat::dos_map_drives(options.drives, cwd);
    if (!error.empty()) plat::refuse(error);
    plat::dos_map_start_directory(cwd);
    if (!options.host_list.empty()) {
        // Where it was asked for, whatever the program makes current later.
        const std::string& file = options.host_list;
        const bool out = file == "-";
        if (out && !plat::keep_standard_output_for_host_list())
            plat::refuse("koz: standard output cannot be kept for the host list");
        if (!out && file.front() != '/' && cwd.empty())
            plat::refuse("koz: --host-list " + file + ": a relative name, and the current directory cannot be read");
        plat::set_host_list(out || file.front() == '/' ? file : cwd + "/" + file,
                            options.host_list_nul ? plat::HostListForm::nul_records : plat::HostListForm::json_lines,
                            options.keep);
    }
    plat::set_list_exists_answer(options.list_exists);
    if (plat::seams().started != nullptr) plat::seams().started();

    plat::Runtime& rt = plat::runtime();
    rt.headless = !plat::tty_open();
    if (!rt.headless && !plat::tty_addressable()) {
        // A run that writes its list needs no screen; any other one does.
        if (!plat::asks_for_list_file(argc, argv)) {
            plat::refuse("koz: this terminal (TERM=" + plat::term_name() +
                         ") cannot place the cursor, and KOZ needs a full screen.  Run it in a terminal such as "
                         "xterm, or give an output file (/l=FILE) to run without one.");
        }
        plat::tty_release();
        rt.headless = true;
    }
    rt.mono = options.mono || plat::no_color_requested() || (!rt.headless && plat::tty_colors() < 8);
    plat::reset_screen_services();

    plat::add_signal_cleanup(plat::terminal_restore_emergency);  // first: the user's terminal
    plat::install_signal_handling();
    std::atexit(plat::platform_shutdown);
    plat::reserve_descriptor_table();
    plat::timer_start();
    return argc;
}

}  // namespace

}  // namespace plat

// Memory, or a thread (the timer's), that cannot be had ends the start as
// the program's own first block of memory would: with 2.
int platform_start(int argc, char** argv) {
    try {
        return plat::start(argc, argv);
    } catch (const std::bad_alloc&) {
    } catch (const std::system_error&) {
    }
    std::fputs("koz: too little memory to start.\n", stderr);
    std::exit(2);
}
