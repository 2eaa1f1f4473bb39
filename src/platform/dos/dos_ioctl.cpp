// Device control: what the program may ask about its devices.
#include "platform/dos.h"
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
