// Device control: what the program may ask about its devices.
#include "platform/dos.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_state.h"
#include "platform/dos/image_drives.h"
#include "platform/runtime/runtime.h"

int dos_ioctl_device_info(int handle, uint16_t* info) {
    if (handle != 0) {
        *info = 0;
        return -1;
    }
    // The keyboard is the terminal's; without one, or once it can no
    // longer be read, reads come to nothing.
    const plat::Runtime& rt = plat::runtime();
    const bool console = rt.headless ? rt.console_script : !rt.keys_lost;
    *info = DEVINFO_DEVICE | (console ? DEVINFO_CONSOLE_IN | DEVINFO_CONSOLE_OUT : DEVINFO_NUL);
    return 0;
}

// A directory of a filesystem that cannot be told from one of its own
// root (no mount table to read) counts as a directory.
int dos_ioctl_drive_attributes(int drive, uint16_t* attributes) {
    *attributes = 0;
    const int number = drive == 0 ? plat::current_drive() : drive - 1;
    if (plat::image_drive(number) != nullptr) return 0;  // a volume of its own
    const plat::Drive* mapped = plat::mapped_drive(number);
    if (mapped == nullptr) return plat::report(plat::fault(DOSERR_INVALID_DRIVE));
    if (!mapped->whole_filesystem) *attributes |= DRIVE_ATTR_SUBST;
    if (mapped->shell_directory) *attributes |= DRIVE_ATTR_START_DIRECTORY;
    return 0;
}
