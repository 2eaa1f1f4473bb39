// Backups of files written in place: a list that cannot be replaced by a new
// file keeps its old contents under a name of their own in the user's state
// directory, ${XDG_STATE_HOME:-~/.local/state}/koz, until the new list is on
// the disk.  A run killed meanwhile (SIGKILL) leaves the backup there, and
// every later run says where it is.
#pragma once

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The directory's path; "" when there is no home directory to put it in.
std::string backup_dir_path();
// The directory, opened for reading; with `make`, made (and the missing
// directories above it) mode 0700 first.  -1 with errno set, also for a
// directory that is a symbolic link, is not the user's own, or that its
// group or others may reach (EACCES): its backups could not be trusted.
int open_backup_dir(bool make);
// The name of a backup of the file at host_path made at `when`: the path
// with its '/' (and '%') escaped, the local time and ".bak"
// ("%2Fsrv%2Fdata%2FIP.LST.20270103-235959.bak"); attempt > 0 for another
// name when that one is taken.  A path too long for a name keeps its end.
std::string backup_file_name(std::string_view host_path, std::time_t when, int attempt);

// A backup no live run holds (a run keeps its backup locked while it writes).
struct LeftBackup {
    std::string list;    // the host path of the file it is a backup of
    std::string backup;  // its own path
};
std::vector<LeftBackup> left_backups();

// At start-up: each backup left behind told on standard error, and kept for
// dos_left_backup_note.
void tell_left_backups();
void forget_left_backups();

}  // namespace plat
