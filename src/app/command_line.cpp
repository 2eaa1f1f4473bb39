#include "app/command_line.h"

#include "app/driver.h"
#include "platform/dos.h"
#include "scan/drives.h"

namespace {

void prepare() {
    dos_set_break_checking(0);
    dos_set_break_hook(break_handler);
    dos_set_critical_error_hook(critical_error_handler);
    critical_error = 0;
    probe_drives();
}

}  // namespace

// The options themselves (/d=, /m=, /f=, /l=) are not read yet: every
// argument but the platform's is left alone.
void parse_command_line(int, char**) { prepare(); }
