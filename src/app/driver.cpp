#include "app/driver.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "app/command_line.h"
#include "app/files_not_read.h"
#include "app/key_loop.h"
#include "core/driver_state_writes.h"
#include "core/not_searched_state.h"
#include "core/tag_state.h"
#include "identify/content_identify.h"
#include "identify/gap_sort.h"
#include "identify/name_identify.h"
#include "output/host_list.h"
#include "output/output_dialog.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "platform/winkit.h"
#include "scan/drives.h"
#include "scan/file_table.h"
#include "scan/walk.h"
#include "scan/walk_estimate.h"
#include "ui/main_screen.h"
#include "ui/popup_images.h"
#include "ui/popups.h"
#include "ui/progress.h"
#include "ui/tone.h"

// 65 characters as a format; the version fills in 4 of its 7.
const char* const banner_text = " KOZ v%d.%02d - Duplicate file finder.  Copyright (C) KOZ authors";

int break_handler() { return 1; }

namespace {

char root_name[3] = "C:";  // its letter set before each drive is walked

// A cleared screen with the banner on its first row, centred by the length
// of the unformatted text.
void show_banner_screen() {
    win_shutdown();
    con_window(1, 1, 80, 25);
    con_textattr(0x0F);
    con_clrscr();
    con_textattr(0x1F);
    con_gotoxy(static_cast<int>((80 - std::strlen(banner_text)) / 2) + 1, 1);
    con_cprintf(banner_text, version_major, version_minor);
}

[[noreturn]] void error_exit() {
    show_banner_screen();
    con_textattr(0x0F);
    con_gotoxy(1, 3);
    con_cputs("Problem logging to current disk.\n");
    dos_exit(2);
}

// A line on standard error for each drive of the set.
void note_drives(uint32_t drives, const char* what) {
    for (int drive = 0; drive < DRIVE_COUNT; ++drive) {
        if ((drives >> drive & 1) == 0) continue;
        char line[64];
        std::snprintf(line, sizeof line, "Drive %c: %s.", 'A' + drive, what);
        dos_note_at_exit(line);
    }
}

// A line under the banner.  Memory may be short even for that: the exit
// code and the notes on standard error need none.
void say(const char* format, const char* text) {
    try {
        con_cprintf(format, text);
    } catch (const std::bad_alloc&) {
    }
}

void note_memory_ran_out() {
    if (memory_ran_out) dos_note_at_exit("Too little memory: the run was cut short.");
}

bool any_dir_not_searched() {
    for (int reason = 0; reason < NOT_SEARCHED_REASONS; ++reason) {
        if (dirs_not_searched(static_cast<NotSearchedReason>(reason)) != 0) return true;
    }
    return false;
}

// For each drive and reason a line, and under it the host paths of the
// first directories left out (their DOS paths where the host has none now).
void note_dirs_not_searched() {
    for (int drive = 0; drive < DRIVE_COUNT; ++drive) {
        for (int r = 0; r < NOT_SEARCHED_REASONS; ++r) {
            const auto reason = static_cast<NotSearchedReason>(r);
            const int32_t count = dirs_not_searched(drive, reason);
            if (count == 0) continue;
            char text[NOT_SEARCHED_TEXT_ROOM];
            describe_dirs_not_searched(text, count, reason);
            char line[NOT_SEARCHED_TEXT_ROOM + 16];
            std::snprintf(line, sizeof line, "Drive %c: %s", 'A' + drive, text);
            dos_note_at_exit(line);
            for (int i = 0; i < named_dirs_not_searched(); ++i) {
                const NamedDirNotSearched& dir = named_dir_not_searched(i);
                if (dir.drive != drive || dir.reason != reason) continue;
                char host[4096];
                const char* shown = dos_host_dir_path(dir.path, host, sizeof host) == 0 ? host : dir.path;
                dos_note_at_exit((std::string("  ") + shown).c_str());
            }
        }
    }
    if (dirs_not_searched(NOT_SEARCHED_TOO_DEEP) != 0)
        dos_note_at_exit("Give a directory too deep a drive of its own (--drive C=DIR) to search it.");
}

// What part of what was asked the run did not search or finish, on
// standard error: false when there is none.
bool note_what_was_left_out() {
    const uint32_t gone = drives_gone & ~drives_not_scanned;
    note_drives(drives_not_scanned, "could not be scanned");
    note_drives(gone, "was gone after its scan");
    note_dirs_not_searched();
    note_files_not_read();
    note_memory_ran_out();
    return drives_not_scanned != 0 || gone != 0 || any_dir_not_searched() || files_not_read != 0 || memory_ran_out;
}

// An unattended run ends with a code that says whether it did what it was
// asked: whoever started it must not take a missing or partial list for done.
// What its passed-over boxes said stands under the banner.  A list of a
// run that left part of what was asked unsearched or unfinished ends it
// with 5, what was left out told on standard error.
[[noreturn]] void end_unattended_run() {
    for (int i = 0; i < passed_message_count(); ++i) say("%s\n", passed_message(i));
    const bool listed = list_outcome == LIST_WRITTEN || (list_outcome == LIST_EMPTY && drives_walked != 0);
    if (!listed) {
        const bool host_list_failed = list_outcome == LIST_HOST_NOT_WRITTEN;
        if (host_list_failed) say("%s", "Unable to write the host list.\n");
        if (!host_list_failed || dup_count > 0) say("Unable to write the list file %s.\n", list_file_path);
        note_what_was_left_out();
        dos_exit(EXIT_LIST_NOT_WRITTEN);
    }
    // The list stands; a script reading standard output has not had it.
    if (!put_out_host_list()) {
        say("%s", "Unable to write the host list.\n");
        note_what_was_left_out();
        dos_exit(EXIT_LIST_NOT_WRITTEN);
    }
    dos_exit(note_what_was_left_out() ? EXIT_NOT_ALL_SEARCHED : 0);
}

// Memory short on the way out leaves the start directory or the screen as
// they are: the run's outcome is known by then.  A host list for standard
// output goes there last, onto the plain screen; one that cannot ends the
// run as a list not written.
[[noreturn]] void normal_end() {
    try {
        log_to_drive(start_drive);
        dos_chdir(start_directory);
    } catch (const std::bad_alloc&) {
    }
    try {
        show_banner_screen();
        con_textattr(0x07);
        con_gotoxy(1, 3);
    } catch (const std::bad_alloc&) {
    }
    if (unattended_run) end_unattended_run();
    dos_exit(put_out_host_list() ? 0 : EXIT_LIST_NOT_WRITTEN);
}

// No memory to start with: as when the first block of the table cannot be
// had, said once the terminal is given back.
[[noreturn]] void start_without_memory() {
    dos_note_at_exit("Memory allocation failure.  Program aborted.");
    dos_exit(2);
}

void register_all_popups() {
    if (register_viewer_popups() != 0 || register_popups() != 0 || register_keep_popup() != 0) {
        std::fputs("Need more memory.\n", stdout);
        dos_exit(3);
    }
}

void start_timing() {
    con_textattr(0x07);
    con_cputs("Timing system...");
    tone(3000);
}

// One selected drive into the table.  A drive that cannot be logged, or
// that fails under the walk, is noted as not scanned, and so is one that
// memory ran out for before its walk could start.  Memory that runs out
// in the walk ends it there (out_of_memory set).
void scan_drive(int drive) {
    if (!log_to_drive(drive)) {
        writable::drives_not_scanned |= uint32_t{1} << drive;
        return;
    }
    progress_open();
    walk_work_start();
    root_name[0] = static_cast<char>('A' + current_drive);
    int32_t root = add_dir_entry(0, root_name);
    if (out_of_memory) {
        writable::abort_requested = 0;
        writable::drives_not_scanned |= uint32_t{1} << drive;
        return;
    }
    clear_critical_error();
    writable::drives_walked |= uint32_t{1} << drive;
    walk_directory(root, "");
    if (critical_error) writable::drives_not_scanned |= uint32_t{1} << drive;
}

// The selected drives after the one memory ran out in are not scanned:
// what the table holds is identified as it is.
void skip_drives_left() {
    for (int drive = next_selected_drive(); drive != 0; drive = next_selected_drive())
        writable::drives_not_scanned |= uint32_t{1} << drive;
}

// A box for each reason directories were left out of the scan; an
// unattended run tells them, with their paths, when it ends.
void tell_dirs_not_searched() {
    if (unattended_run) return;
    for (int reason = 0; reason < NOT_SEARCHED_REASONS; ++reason) {
        const int32_t count = dirs_not_searched(static_cast<NotSearchedReason>(reason));
        if (count == 0) continue;
        char text[NOT_SEARCHED_TEXT_ROOM];
        describe_dirs_not_searched(text, count, static_cast<NotSearchedReason>(reason));
        message_box(text);
    }
}

// Every selected drive, until Esc or until memory runs out; what was found
// is indexed either way, and what was not searched is told.
void scan_selected_drives() {
    table_reset();
    reset_not_searched_state();
    show_status("Building file list.  Please wait...");
    writable::rescan_needed = 0;
    writable::drives_walked = 0;
    writable::drives_gone = 0;
    writable::memory_ran_out = 0;
    // A drive selected that is not there cannot be scanned either.
    writable::drives_not_scanned = 0;
    for (int drive = 0; drive < DRIVE_COUNT; ++drive) {
        if ((DriveTable[drive].flags & (DRIVE_AVAILABLE | DRIVE_SELECTED)) == DRIVE_SELECTED)
            writable::drives_not_scanned |= uint32_t{1} << drive;
    }
    start_drive_iteration();
    for (int drive = next_selected_drive(); drive != 0; drive = next_selected_drive()) {
        try {
            scan_drive(drive);
        } catch (const std::bad_alloc&) {
            table_out_of_memory();
        }
        win_hide(progress_window);
        if (out_of_memory) {
            skip_drives_left();
            break;
        }
        if (abort_requested) {
            writable::abort_requested = 0;
            writable::rescan_needed = 1;
            break;
        }
    }
    tell_dirs_not_searched();
    try {
        build_index();
    } catch (const std::bad_alloc&) {
        table_out_of_memory();
    }
}

// In the current mode, on whatever the table holds (F4 then F5 identifies
// the same scan again).  Esc during the sort empties the table.  Memory
// that runs out ends the identification with what it has grouped so far
// listed (nothing, in the sort).
void identify_table() {
    forget_dup_list();  // the sort moves the entries it pointed at
    writable::files_not_read = 0;
    try {
        const bool by_content = ScanMode == MODE_ALIAS;
        by_content ? sort_by_size() : sort_by_name();
        if (abort_requested) {
            writable::abort_requested = 0;
            table_reset();
        }
        by_content ? identify_by_content() : identify_by_name();
    } catch (const std::bad_alloc&) {
        win_hide(progress_window);
        report_out_of_memory();
    }
    if (abort_requested) {
        writable::abort_requested = 0;
        writable::rescan_needed = 1;
        win_hide(progress_window);
    }
    tell_files_not_read();
}

}  // namespace

int init_program() {
    if (win_init(-1, 3, 10, 1) != 0) {
        std::fputs("Window unit initialization failure.  Program aborted.\r\n", stdout);
        dos_exit(1);
    }
    build_main_screen();
    clear_critical_error();
    writable::start_drive = static_cast<int16_t>(dos_get_drive());
    dos_set_drive(start_drive);
    const bool logged = dos_getcwd(writable::start_directory, sizeof start_directory) == 0;
    if (!logged || critical_error) {
        message_box("Can't log to drive");
        return 0;
    }
    if (!table_allocate()) {
        message_box("Memory allocation failure.  Program aborted.");
        return 0;
    }
    table_reset();
    return 1;
}

int koz_main(int argc, char** argv) {
    try {
        register_all_popups();
        parse_command_line(argc, argv);
        start_timing();
        detect_adapter_type();
        if (!init_program() || !log_to_drive(start_drive)) error_exit();
        // The backups killed runs left are told on standard error; a person
        // at the screen is shown them as well.
        if (!unattended_run) {
            for (int i = 0; const char* note = dos_left_backup_note(i); ++i) message_box(note);
        }
    } catch (const std::bad_alloc&) {
        start_without_memory();
    }

    for (;;) {
        // The scan, the identification, the list and the commands end where
        // memory runs out in them; this is for the steps between them.  An
        // unattended run ends there, or it could go round for good.
        try {
            key_loop();
            if (!keep_running) normal_end();
            if (rescan_needed) scan_selected_drives();
            identify_table();
        } catch (const std::bad_alloc&) {
            report_out_of_memory();
            if (unattended_run) normal_end();
        }
    }
}
