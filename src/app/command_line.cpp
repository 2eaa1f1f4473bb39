#include "app/command_line.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/driver.h"
#include "core/command_line_state_writes.h"
#include "dialogs/scan_mask.h"
#include "output/output_dialog.h"
#include "platform/bios.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "scan/drives.h"
#include "ui/keyboard.h"

namespace {

constexpr unsigned seen_d = 1, seen_m = 2, seen_f = 4, seen_l = 8;
constexpr size_t longest_mask = 12;

const char* const usage_lines[] = {
    "\n\n",
    "Usage: KOZ [options]\n",
    "Options are:\n\n",
    "  /d=  - Drive letter list. Defaults to current.\n",
    "         Example : KOZ /d=cd\n\n",
    "  /m=  - Scan mode. Defaults to Name.\n",
    "         Exapmle : KOZ /d=cd /m=alias\n\n",
    "  /f=  - Filename mask. Defaults to *.*\n",
    "         Example : KOZ /d=cd /m=alias /f=read*.*\n\n",
    "  /l=  - Output filename. If none, remain in program.\n",
    "         Example : KOZ /d=cd /m=alias /f=read*.* /l=dupes.dup\n\n",
    "         If this option is used, KOZ will scan the disk(s), write the list\n",
    "         and return to DOS.\n\n",
};

void prepare() {
    dos_set_break_checking(0);
    dos_set_break_hook(break_handler);
    dos_set_critical_error_hook(critical_error_handler);
    clear_critical_error();
    probe_drives();
}

void upper_case(char* text) {
    for (; *text != '\0'; ++text) *text = static_cast<char>(std::toupper(static_cast<unsigned char>(*text)));
}

unsigned seen_bit(char letter) {
    switch (letter) {
    case 'D': return seen_d;
    case 'M': return seen_m;
    case 'F': return seen_f;
    case 'L': return seen_l;
    default: return 0;
    }
}

[[noreturn]] void syntax_error(char letter) {
    char message[40];
    std::snprintf(message, sizeof message, "Syntax error in '/%c=' option.", std::tolower(letter));
    show_usage(message);
}

// A list with at least one letter replaces the default selection.
void select_drives(const char* value) {
    bool cleared = false;
    for (; *value != '\0'; ++value) {
        if (*value < 'A' || *value > 'Z') continue;
        if (!cleared) {
            clear_drive_selection();
            cleared = true;
        }
        select_drive(*value - 'A');
    }
}

// True for ALIAS.
bool set_mode(const char* value) {
    if (std::strcmp(value, "ALIAS") == 0) {
        push_key(static_cast<int16_t>(READ_KEY_F4));
        return true;
    }
    if (std::strcmp(value, "NAME") != 0) syntax_error('M');
    return false;
}

// Longer masks have no room in the stored form: refused, not cut.
void set_mask(const char* value) {
    if (std::strlen(value) > longest_mask || parse_mask(value) == 0) show_usage("Bad filename mask in '/f=' option.");
}

void push_text(const char* text) {
    for (; *text != '\0'; ++text) push_key(static_cast<unsigned char>(*text));
}

// The existing file's answer, read straight from the keyboard.  With no
// keyboard (cron, a pipe) no one can answer, and every read would give a
// zero key: the command line was right, the list is what is missing.
char ask_append_or_write(const char* name) {
    std::printf("%s already exists.\nEnter 'A' or 'W' to append to or write over the file. ", name);
    std::fflush(stdout);
    if (!keyboard_is_console()) {
        std::printf("\n");
        std::fflush(stdout);
        dos_note_at_exit(
            "koz: there is no keyboard to answer from: give the answer with --list-exists=append or "
            "--list-exists=write.");
        dos_exit(EXIT_LIST_NOT_WRITTEN);
    }
    for (;;) {
        unsigned value = read_key_code(bios_read_key());
        if (value == 27 || value == 3 || value == 0) show_usage("User aborted.");
        if (value >= 128) continue;
        char letter = static_cast<char>(std::toupper(static_cast<int>(value)));
        if (letter == 'A' || letter == 'W') {
            std::printf("\n");
            return letter;
        }
    }
}

// Checks the output name the way the list dialog will, before anything
// is drawn, and queues the answer for an existing file.
void check_output_name(const char* name) {
    clear_critical_error();
    FindRecord found{};
    if (dos_find_first(name, FA_RDONLY | FA_HIDDEN | FA_SYSTEM | FA_DIREC, &found) == 0) {
        if (critical_error) show_usage("Bad output filename.");
        if (found.attrib & (FA_RDONLY | FA_HIDDEN | FA_SYSTEM | FA_DIREC)) {
            std::printf("%s is a%s%s%s%s.", name, (found.attrib & FA_RDONLY) ? " Read-only" : "",
                        (found.attrib & FA_HIDDEN) ? " Hidden" : "", (found.attrib & FA_SYSTEM) ? " System" : "",
                        (found.attrib & FA_DIREC) ? " Directory" : " File");
            std::fflush(stdout);
            dos_exit(1);
        }
        FILE* file = dos_fopen(name, "rb");
        if (critical_error || file == nullptr) show_usage("Bad output filename.");
        std::fclose(file);
        const char given = dos_list_exists_answer();
        push_key(given != 0 ? given : ask_append_or_write(name));
        return;
    }
    if (critical_error) show_usage("Bad output filename.");
    FILE* file = dos_fopen(name, "rb");
    if (critical_error) show_usage("Bad output filename.");
    if (file != nullptr) {
        std::fclose(file);
        show_usage("DOS problem... DOS can't find the output file, but KOZ can open it.");
    }
}

// F5, F9, the name, Enter, perhaps A or W, and three Esc: scan, write the
// list and end, through the ordinary user interface.
void queue_unattended_run(const char* argument, const char* name) {
    // The name is typed into the list dialog's field: what the field would
    // not take whole (too long, or characters it drops) would write another
    // file.  A DOS command line could not hold such a name; here one can.
    if (!list_path_typeable(name)) show_usage("Bad output filename.");
    writable::unattended_run = 1;
    push_key(static_cast<int16_t>(READ_KEY_F5));
    push_key(static_cast<int16_t>(READ_KEY_F9));
    push_text(name);
    // For an empty name the character examined is the '=' before it.
    if (argument[std::strlen(argument) - 1] == ':') show_usage("Bad output filename.");
    push_key(READ_KEY_ENTER);
    check_output_name(name);
    for (int i = 0; i < 3; ++i) push_key(READ_KEY_ESC);
}

}  // namespace

void show_usage(const char* message) {
    std::printf("\n");
    std::fflush(stdout);
    int remembered = con_gettextattr();
    con_textattr(0x1F);
    con_gotoxy(static_cast<int>((80 - std::strlen(banner_text)) / 2) + 1, con_wherey());
    con_cprintf(banner_text, version_major, version_minor);
    con_textattr(remembered);
    for (const char* line : usage_lines) std::fputs(line, stdout);
    std::fflush(stdout);
    con_textattr(0x0F);
    if (message[0] != '\0') con_cputs(message);
    con_textattr(remembered);
    dos_exit(1);
}

void parse_command_line(int argc, char** argv) {
    prepare();
    unsigned seen = 0;
    bool by_content = false;
    const char* output_argument = nullptr;
    for (int i = 1; i < argc; ++i) {
        char* argument = argv[i];
        upper_case(argument);
        if (argument[0] != '/') show_usage("");
        unsigned bit = argument[1] != '\0' ? seen_bit(argument[1]) : 0;
        if (bit == 0) show_usage("");
        if (argument[2] != '=') syntax_error(argument[1]);
        if (seen & bit) continue;
        seen |= bit;
        const char* value = argument + 3;
        switch (argument[1]) {
        case 'D': select_drives(value); break;
        case 'M': by_content = set_mode(value); break;
        case 'F': set_mask(value); break;
        case 'L': output_argument = argument; break;
        }
    }
    // --keep marks copies, which a list by names has none of: an unattended
    // run would scan only to write no host list.
    if (output_argument != nullptr && *dos_host_list_keep() != '\0' && !by_content) {
        show_usage("The --keep option needs /m=alias.");
    }
    if (output_argument != nullptr) queue_unattended_run(output_argument, output_argument + 3);
}
