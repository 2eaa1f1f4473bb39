/*
 * Brings the platform to one known start state for a test, with no terminal and with exits
 * trapped. headless_start replaces the shared Runtime, resets the services, then maps the
 * configured drives and sets their disk figures; the figures come last because they need their
 * drives. It returns the first error as text, or an empty string.
 */
#include "platform/headless.h"

#include "platform/dos/dos_state.h"
#include "platform/dos/host_list.h"
#include "platform/runtime/exit_state.h"
#include "platform/runtime/runtime.h"

std::string headless_start(const HeadlessConfig& config) {
    // No tick may run while the state below is replaced, so the tick thread stops first.
    plat::timer_stop();
    plat::Runtime& rt = plat::runtime();
    rt = plat::Runtime{};
    rt.headless = true;
    rt.mono = config.mono;
    rt.exit_trapped = true;
    rt.console_script = config.console_keyboard;
    plat::clear_exit_routines();
    plat::clear_exit_notes();

    plat::video_reset();
    plat::console_reset();
    plat::winkit_reset();
    plat::keyboard_reset();
    headless_hold_clock(false);
    plat::speaker_reset();
    headless_set_clock(0);

    plat::dos_reset();
    std::vector<plat::DriveOption> drives;
    for (const HeadlessDrive& drive : config.drives) {
        // The option text has the command-line form, so a message about a drive reads as it does
        // at start-up.
        drives.push_back({drive.letter, drive.host_dir, std::string("--drive ") + drive.letter + "=" + drive.host_dir});
    }
    std::string error = plat::dos_map_drives(drives, config.cwd.empty() ? plat::current_host_directory() : config.cwd);
    for (const HeadlessDiskFigures& figures : config.disk_figures) {
        // The letter becomes an index, 'C' giving 2; after an error the remaining figures are
        // skipped, so the first message stays.
        if (error.empty() && !plat::set_test_disk_figures(figures.letter - 'A', figures.total_bytes, figures.free_bytes))
            error = std::string("no drive ") + figures.letter + ": for its disk figures";
    }
    return error;
}

std::string headless_exit_notes() { return plat::exit_notes_text(); }

void headless_forget_dos_caches() { plat::dos_forget_caches(); }

void headless_host_list(const std::string& file, bool nul_records) {
    plat::set_host_list(file, nul_records ? plat::HostListForm::nul_records : plat::HostListForm::json_lines);
}
