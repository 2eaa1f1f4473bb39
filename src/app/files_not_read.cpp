/*
 * Words the count of unread files once, for a box after identification or for exit notes that also
 * name the first few.
 */
#include "app/files_not_read.h"

#include <cstdio>
#include <string>

#include "core/command_line_state.h"
#include "core/driver_state.h"
#include "core/file_table_state.h"
#include "platform/dos.h"
#include "ui/popups.h"

namespace {

// "3 files could not be read and were left out."
void count_text(char* text, size_t room) {
    std::snprintf(text, room,
                  files_not_read == 1 ? "%ld file could not be read and was left out."
                                      : "%ld files could not be read and were left out.",
                  static_cast<long>(files_not_read));
}

}  // namespace

void tell_files_not_read() {
    if (files_not_read == 0 || unattended_run) return;
    // The plural wording takes 43 characters besides the number, which leaves room for 20 digits
    // and the terminator.
    char text[64];
    count_text(text, sizeof text);
    message_box(text);
}

void note_files_not_read() {
    if (files_not_read == 0) return;
    char line[160];
    count_text(line, sizeof line);
    dos_note_at_exit(line);
    for (int i = 0; i < NAMED_UNREAD_FILES && i < files_not_read; ++i) {
        // Entries are looked up only now, so the table must still stand as the identification left
        // it; identify_table zeroes the count before sorting again.
        const FileEntry* entry = file_at(unread_files[i]);
        char path[81];
        file_path(path, entry);
        char host[4096];
        const bool found =
            dos_host_path(path, entry->file_id, entry->size, entry->date, entry->time, host, sizeof host) == 0;
        dos_note_at_exit((std::string("  ") + (found ? host : path)).c_str());
    }
}
