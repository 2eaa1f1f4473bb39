#include "scan/drives.h"

#include "core/drive_state_writes.h"
#include "core/driver_state.h"
#include "core/driver_state_writes.h"
#include "ui/main_screen.h"
#include "ui/popups.h"

namespace {

int16_t drive_cursor = -1;       // -1 before the first drive, 26 when done
char logged_drive_dir[68] = "";  // the logged drive's working directory before log_to_drive

constexpr int first_probed_drive = 2;  // C:; A: and B: are never probed

bool drive_responds(int drive) {
    clear_critical_error();
    dos_set_drive(drive);
    if (dos_get_drive() != drive) return false;
    DiskFree record{};
    dos_get_disk_free(drive + 1, &record);
    if (record.sectors_per_cluster == 0xFFFF || critical_error) return false;
    writable::DriveTable[drive].total_bytes =
        record.total_clusters * record.sectors_per_cluster * record.bytes_per_sector;
    return true;
}

// The drive logged before gets its own working directory back.  That
// drive may be gone by now: its critical error is no concern of the drive
// logged next.
void restore_logged_drive(int remembered) {
    if (logged_drive == -1) return;
    dos_set_drive(logged_drive);
    dos_chdir(logged_drive_dir);
    dos_set_drive(remembered);
    writable::logged_drive = -1;
    clear_critical_error();
}

// The drive current at start-up is selected, unless it is only the
// directory the program was started in, outside every drive given: the
// first drive given is then, as it would be current without it.
int drive_selected_at_start(int current) {
    uint16_t attributes = 0;
    if (dos_ioctl_drive_attributes(current + 1, &attributes) != 0 || (attributes & DRIVE_ATTR_START_DIRECTORY) == 0)
        return current;
    for (int drive = first_probed_drive; drive < DRIVE_COUNT; ++drive) {
        if ((DriveTable[drive].flags & DRIVE_AVAILABLE) && drive != current) return drive;
    }
    return -1;
}

int refuse_drive(int remembered) {
    dos_set_drive(remembered);
    show_status("Disk not available, unable to proceed");
    clear_critical_error();
    writable::logged_drive = -1;
    message_box("Can't log to drive.");
    show_status("");
    return 0;
}

int log_to_current_drive() {
    clear_critical_error();
    int remembered = dos_get_drive();
    restore_logged_drive(remembered);
    dos_set_drive(current_drive);
    writable::logged_drive = static_cast<int16_t>(dos_get_drive());
    if (dos_getcwd(logged_drive_dir, sizeof logged_drive_dir) != 0) logged_drive_dir[0] = '\0';
    if (logged_drive != current_drive || critical_error) return refuse_drive(remembered);
    // A root that cannot be entered or listed is a drive that cannot be
    // used: its scan would find nothing and say nothing.
    if (dos_chdir("\\") != 0) return refuse_drive(remembered);
    clear_critical_error();
    show_disk_panel();
    return 1;
}

}  // namespace

int log_to_drive(int drive) {
    const uint8_t before = current_drive;
    writable::current_drive = static_cast<uint8_t>(drive);
    if (log_to_current_drive()) return 1;
    writable::current_drive = before;
    return 0;
}

void probe_drives() {
    int remembered = dos_get_drive();
    for (int drive = first_probed_drive; drive < DRIVE_COUNT; ++drive) {
        if (drive_responds(drive)) writable::DriveTable[drive].flags |= DRIVE_AVAILABLE;
    }
    const int selected = drive_selected_at_start(remembered);
    if (selected >= first_probed_drive) select_drive(selected);
    dos_set_drive(remembered);
}

void start_drive_iteration() { drive_cursor = -1; }

int next_selected_drive() {
    drive_cursor += 1;
    if (drive_cursor >= DRIVE_COUNT) {
        // The cursor is held at the end, so further calls go on returning 0 until
        // start_drive_iteration.
        drive_cursor = DRIVE_COUNT;
        return 0;
    }
    for (; drive_cursor < DRIVE_COUNT; ++drive_cursor) {
        // The flags must equal exactly these two; a drive with a further bit set is passed over.
        if (DriveTable[drive_cursor].flags == (DRIVE_AVAILABLE | DRIVE_SELECTED)) return drive_cursor;
    }
    return 0;
}

bool drive_is_there(int drive) {
    clear_critical_error();
    DiskFree record{};
    const bool there = dos_get_disk_free(drive + 1, &record) == 0 && !critical_error;
    clear_critical_error();
    return there;
}

bool logged_drive_is_directory() {
    uint16_t attributes = 0;
    return dos_ioctl_drive_attributes(0, &attributes) == 0 && (attributes & DRIVE_ATTR_SUBST) != 0;
}
