// The harness's start: every level of the platform reset, the test's drives
// mapped, and the seams the harness steps in through set.
#include "platform/headless.h"

#include "platform/console/console_state.h"
#include "platform/dos/dos_clock.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/host_list.h"
#include "platform/dos/list_exists.h"
#include "platform/pc/pc_state.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/runtime.h"
#include "platform/runtime/seams.h"
#include "platform/start/exit_state.h"
#include "platform/video/video_state.h"
#include "platform/winkit/kit_state.h"

namespace {

// dos_exit comes back to the test, after the routines registered to run at exit.
[[noreturn]] void trapped_exit(int code) {
    // The routines run before the throw, so their effects are already visible to the test that
    // catches HeadlessExit.
    plat::run_exit_routines();
    throw HeadlessExit{code};
}

}  // namespace

std::string headless_start(const HeadlessConfig& config) {
    plat::timer_stop();
    plat::Runtime& rt = plat::runtime();
    // The whole state is replaced, so the fields set below must come after this line, or they
    // would be lost.
    rt = plat::Runtime{};
    rt.headless = true;
    rt.mono = config.mono;
    rt.console_script = config.console_keyboard;
    // Fresh seams also drop the write fault of an earlier test. The exit trap has to be put in
    // again after them.
    plat::seams() = plat::Seams{};
    plat::seams().exit = trapped_exit;
    // Clearing the seam alone would leave the harness's own copy of the hook in place; this call
    // empties both.
    headless_before_key(nullptr);
    // Routines left from an earlier run are dropped here, not run.
    plat::clear_exit_routines();
    plat::clear_exit_notes();

    plat::video_reset();
    plat::console_reset();
    plat::winkit_reset();
    plat::keyboard_reset();
    plat::hold_clocks(false);
    plat::speaker_reset();
    plat::fix_dos_clock(0);

    plat::dos_reset();
    std::vector<plat::DriveOption> drives;
    for (const HeadlessDrive& drive : config.drives) {
        // The third field spells the drive as a command line option, such as "--drive D=/tmp/x",
        // so that an error can quote it.
        drives.push_back({drive.letter, drive.host_dir, std::string("--drive ") + drive.letter + "=" + drive.host_dir});
    }
    // The same directory, given or the process's own, serves both mapping calls below.
    const std::string cwd = config.cwd.empty() ? plat::current_host_directory() : config.cwd;
    plat::dos_set_filters(config.excludes, config.min_size);
    std::string error = plat::dos_map_drives(drives, cwd);
    // Tried only once the listed drives are mapped without error.
    if (error.empty() && config.start_directory_drive) plat::dos_map_start_directory(cwd);
    for (const HeadlessDiskFigures& figures : config.disk_figures) {
        // Drives are numbered from A as 0, so 'C' gives 2. After the first error the remaining
        // figures are skipped, and that error is the one returned.
        if (error.empty() && !plat::give_disk_figures(figures.letter - 'A', figures.total_bytes, figures.free_bytes))
            error = std::string("no drive ") + figures.letter + ": for its disk figures";
    }
    return error;
}

std::string headless_exit_notes() { return plat::exit_notes_text(); }

void headless_forget_dos_caches() { plat::dos_forget_caches(); }

void headless_host_list(const std::string& file, bool nul_records, const std::string& keep_rule) {
    plat::set_host_list(file, nul_records ? plat::HostListForm::nul_records : plat::HostListForm::json_lines,
                        keep_rule);
}

void headless_list_exists(char answer) { plat::set_list_exists_answer(answer); }

void headless_set_clock(std::time_t when) { plat::fix_dos_clock(when); }

void headless_hold_clock(bool on) { plat::hold_clocks(on); }

void headless_advance_clock(int milliseconds) { plat::advance_held_clocks(milliseconds); }

void headless_fail_writes(bool on) { plat::seams().fail_writes = on; }
