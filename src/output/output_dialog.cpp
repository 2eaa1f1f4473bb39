#include "output/output_dialog.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/driver_state.h"
#include "core/file_table_state.h"
#include "core/mask_state.h"
#include "core/output_state_writes.h"
#include "output/host_list.h"
#include "output/list_file.h"
#include "platform/dos.h"
#include "platform/winkit.h"
#include "scan/drives.h"
#include "scan/file_table.h"
#include "ui/keyboard.h"
#include "ui/list_window.h"
#include "ui/popup_images.h"
#include "ui/popups.h"
#include "ui/tone.h"

LineEditKeys output_key_reader = read_key;

namespace {

// The entry field between the brackets of the popup's row 2.
constexpr int16_t field_width = LIST_PATH_FIELD;
constexpr int16_t field_col = 3;
constexpr int16_t field_row = 2;

// The message line: texts centred over 62 columns, cleared between the sides.
constexpr int message_row = 4;
constexpr uint8_t message_attr = 0x9F;
constexpr int message_span = 62;
constexpr char message_blanks[] = "                                                            ";
static_assert(sizeof message_blanks - 1 == 60);

// Entries with any of these attributes are never written to; find-first is
// asked for all of them so that the check can see them.
constexpr int refused_attributes = FA_DIREC | FA_SYSTEM | FA_HIDDEN | FA_RDONLY;

constexpr int form_feed = 12;

void show_message(const char* text) {
    const int col = (message_span - static_cast<int>(std::strlen(text))) / 2;
    popup_write_text(output_path_popup, col, message_row, message_attr, text);
}

void clear_message() { popup_write_text(output_path_popup, 1, message_row, message_attr, message_blanks); }

// A message that needs only to be seen: one key, and the line is clear again.
void tell_and_wait(const char* text) {
    show_message(text);
    output_key_reader(0);
    clear_message();
}

const char* refusal_text(uint8_t attrib) {
    if (attrib & FA_DIREC) return "That is a DIRECTORY. Hit a key...";
    if (attrib & FA_RDONLY) return "That is a READ ONLY file. Hit a key...";
    return "That is a HIDDEN or SYSTEM file. Hit a key...";
}

// With the start drive unusable the user is warned, and the drive and
// directory that are current stay in use.  False then.
bool go_to_start_directory() {
    if (log_to_drive(start_drive)) {
        dos_chdir(start_directory);
        return true;
    }
    message_box("Use caution in selecting an output path");
    return false;
}

// Whether the name an unattended run typed is one without a drive, meant
// for the start directory: in whatever directory is current now it would
// be another file than the one asked for.
bool scripted_name_needs_start_directory() {
    if (scripted_keys_left() == 0) return false;
    const uint16_t first = key_queue[key_queue_next];
    const bool has_drive =
        scripted_keys_left() >= 2 && key_queue[key_queue_next + 1] == ':' && first < 128 && std::isalpha(first);
    return !has_drive;
}

// One tone for every wildcard; true when there is a '*', which cannot name
// one file.  A '?' is left for find-first and the open to judge.
bool sound_wildcards(const char* text) {
    bool star = false;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c != '?' && *c != '*') continue;
        error_beep();
        star = star || *c == '*';
    }
    return star;
}

// 'A', 'W' or 'R'.  Extended keys sound the tone; every other key is
// passed over in silence, Esc too when a person presses it.  An Esc no one
// pressed counts as R, so that an unattended run never waits forever: one
// from the scripted keys, or from a keyboard that is the NUL device (no
// terminal), where every read gives Esc.
uint16_t ask_existing_file() {
    show_message("File exists. Hit A,W,R to APPEND, WRITE OVER or RE-TYPE.");
    uint16_t answer = 0;
    while (answer != 'A' && answer != 'W' && answer != 'R') {
        const bool scripted = scripted_keys_left() > 0;
        const uint16_t key = output_key_reader(0);
        if (key == READ_KEY_ESC) {
            if (scripted || !keyboard_is_console()) answer = 'R';
        } else if (key >= 128) {
            error_beep();
        } else {
            answer = static_cast<uint16_t>(std::toupper(key));
        }
    }
    clear_message();
    return answer;
}

// The stream the list goes to, or nullptr when the entry has to be typed
// again (the user has been told why).  append says whether the list goes
// after the file's old contents.  The file changes only when the whole
// list is written: a list that fails (a full disk) leaves it as it was.
FILE* open_list_stream(const char* path, bool& append) {
    append = false;
    clear_critical_error();
    FindRecord found{};
    FILE* stream = nullptr;
    if (dos_find_first(path, refused_attributes, &found) != 0) {
        stream = dos_fopen_whole(path, "wt");
    } else if (found.attrib & refused_attributes) {
        tell_and_wait(refusal_text(found.attrib));
        return nullptr;
    } else {
        const uint16_t answer = ask_existing_file();
        if (answer == 'R') return nullptr;
        append = answer == 'A';
        stream = dos_fopen_whole(path, append ? "at" : "wt");
    }
    if (stream == nullptr || critical_error) {
        if (stream == nullptr && dos_last_error() == DOSERR_NO_MEMORY) report_out_of_memory();
        if (stream != nullptr) dos_fabandon(stream);
        tell_and_wait("Unable to open the file. Hit a key...");
        return nullptr;
    }
    return stream;
}

// The host list of this table, when one was asked for, made its file's.
bool write_and_commit_host_list() { return !host_list_wanted() || write_host_list(); }

enum class Written { both, list_failed, host_list_failed, list_only };

// The host list for standard output, once the list is the file's: it
// cannot be taken back, so it never tells of a list that is not there.
// Memory that runs out leaves the list as it is, without it.
bool write_host_list_after() {
    try {
        return write_host_list();
    } catch (const std::bad_alloc&) {
        note_memory_ran_out();
        return false;
    }
}

// Writes the list and the host list from the same table and makes them the
// files'.  The host list goes first, once the whole list is in the
// stream: when it cannot be written, the list file is left as it was too,
// so that neither tells of a newer list than the other.  Only the list's
// own last step (sync, close, rename) comes after it.  A host list for
// standard output comes last instead.
// Memory that runs out leaves the file as it was too.
Written write_lists(FILE* stream, bool append) {
    const bool host_list_last = host_list_to_standard_output();
    bool written = false;
    bool host_list_written = false;
    try {
        show_message("List of duplicate files being written.");
        written = (!append || std::fprintf(stream, "%c", form_feed) >= 0) && write_list_header(stream) &&
                  write_list_entries(stream) && std::fflush(stream) == 0;
        // A write the stream had no room for fails as the disk would.
        if (!written && dos_last_error() == DOSERR_NO_MEMORY) note_memory_ran_out();
        host_list_written = written && (host_list_last || write_and_commit_host_list());
    } catch (const std::bad_alloc&) {
        dos_fabandon(stream);
        throw;
    }
    if (!written) {
        dos_fabandon(stream);
        return Written::list_failed;
    }
    if (!host_list_written) {
        dos_fabandon(stream);
        return Written::host_list_failed;
    }
    clear_critical_error();
    if (dos_fcommit(stream) != 0 || critical_error) return Written::list_failed;
    if (host_list_last && !write_host_list_after()) return Written::list_only;
    return Written::both;
}

// The keys an unattended run typed for the entry (the name, Enter, and
// an A or W for an existing file) answer nothing when there is no entry:
// they are taken off the queue, or they would become commands of the key
// loop.  The name counts as given, for the end of the run to report.
void drop_scripted_entry() {
    if (scripted_keys_left() == 0) return;
    char name[LIST_PATH_BYTES] = {};
    size_t length = 0;
    for (uint16_t key; scripted_keys_left() > 0 && (key = pop_key()) != READ_KEY_ENTER;) {
        if (length + 1 < sizeof name) name[length++] = static_cast<char>(key);
    }
    if (scripted_keys_left() > 0 && (key_queue[key_queue_next] == 'A' || key_queue[key_queue_next] == 'W')) pop_key();
    if (length > 0) std::memcpy(writable::list_file_path, name, sizeof list_file_path);
}

// The drives walked that are gone now, for the end of the run to tell.
void note_gone_drives() {
    for (int drive = 0; drive < DRIVE_COUNT; ++drive) {
        if ((drives_walked >> drive & 1) != 0 && !drive_is_there(drive)) note_drive_gone(drive);
    }
}

// What an unattended run typed for the entry and the dialog did not take
// when memory ran out in it: no commands for the key loop.  The Esc keys
// after them stay, to end the run.
void drop_untaken_keys() {
    while (scripted_keys_left() > 0 && key_queue[key_queue_next] != READ_KEY_ESC) pop_key();
}

// The dialog itself.
void run_list_dialog() {
    note_gone_drives();
    if (dup_count == 0) {
        // An empty host list: a script must not take an older one for this run's.
        writable::list_outcome = LIST_NOT_WRITTEN;  // should memory run out in it
        writable::list_outcome = write_and_commit_host_list() ? LIST_EMPTY : LIST_HOST_NOT_WRITTEN;
        refuse_empty_list();
        drop_scripted_entry();
        return;
    }
    writable::list_outcome = LIST_NOT_WRITTEN;  // until a list is written
    if (!go_to_start_directory() && scripted_name_needs_start_directory()) {
        drop_scripted_entry();
        return;
    }
    popup_show(output_path_popup);
    char entry[LIST_PATH_BYTES];
    for (;;) {
        std::memcpy(entry, list_file_path, sizeof entry);
        win_cursor_show();
        const int16_t result = edit_line(output_path_popup, entry, field_width, field_col, field_row, path_chars,
                                         nullptr, output_key_reader, tone);
        if (result != 1) break;
        writable::list_outcome = LIST_NOT_WRITTEN;  // what this answer comes to, if not written
        win_cursor_hide();
        if (entry[0] == '\0') {
            error_beep();
            continue;
        }
        const bool star = sound_wildcards(entry);
        std::memcpy(writable::list_file_path, entry, sizeof list_file_path);
        if (star) continue;

        bool append = false;
        FILE* stream = open_list_stream(entry, append);
        if (stream == nullptr) continue;
        const Written written = write_lists(stream, append);
        if (written == Written::both || written == Written::list_only) {
            writable::list_outcome = LIST_WRITTEN;
            // The list stands; the run's end tells of the host list.
            if (written == Written::list_only) tell_and_wait("Unable to write the host list. Hit a key...");
            break;
        }
        clear_message();
        if (written == Written::host_list_failed) {
            writable::list_outcome = LIST_HOST_NOT_WRITTEN;
            tell_and_wait("Unable to write the host list. Hit a key...");
        } else {
            tell_and_wait("Unable to write the file. Hit a key...");
        }
    }
    win_cursor_hide();
    popup_hide(output_path_popup);
}

}  // namespace

bool list_path_typeable(const char* text) {
    const size_t length = std::strlen(text);
    if (length > static_cast<size_t>(field_width)) return false;
    for (size_t i = 0; i < length; ++i) {
        const int c = std::toupper(static_cast<unsigned char>(text[i]));
        if (c == 0 || std::strchr(path_chars, c) == nullptr) return false;
    }
    return true;
}

// Memory that runs out ends the dialog: whatever it was writing is left as
// it was, and the outcome stays what it was (not written).
void list_output_dialog() {
    try {
        run_list_dialog();
    } catch (const std::bad_alloc&) {
        drop_untaken_keys();
        win_cursor_hide();
        popup_hide(output_path_popup);
        report_out_of_memory();
    }
}
