// DOS file and disk services over the Linux filesystem.
//
// Drives are host directories (drive 0 = A: ... 25 = Z:). Every path the
// program passes is a DOS path: optional drive prefix, backslash separators,
// absolute or relative to the drive's current directory, "." and "..".  It is
// resolved beneath the drive's root through the 8.3 names the drive shows and
// never through a symbolic link, so nothing outside a drive can be reached.
//
// A drive may instead show the FAT volume of a disk image file (a bare
// volume, or a partition of a hard disk's image), read in place and never
// written: its entries' own 8.3 names, attributes, sizes, dates and times,
// and its own disk figures.  Its files can be neither written nor deleted
// (access denied, as on a write-protected disk); a damaged directory or
// file (a cluster chain that loops, leads outside the volume or is shorter
// than its file, a directory that leads back to itself or one above it)
// cannot be entered or opened (DOSERR_ACCESS_DENIED); and once the image
// file changes (its size, times or inode), nothing found in it is found
// any more.
//
// A host drive shows only regular files and directories on the same mounted
// filesystem as its root.  Names that are valid 8.3 names once upper-cased
// (and unique that way) are shown as such; every other name gets a VFAT-style
// alias with a ~N tail.
//
// Failing calls return -1 (or a DOS error code where said) and leave the DOS
// error code in dos_last_error().  Errors DOS would raise as critical (drive
// root gone, I/O error, no medium, read-only filesystem on a write) first call
// the hook installed with dos_set_critical_error_hook; there is never a prompt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/hostfs/dos_codes.h"

int dos_last_error();

// ---- Drives and working directories --------------------------------------

// The current drive, 0 = A.
int dos_get_drive();
// Selects the drive if it exists; otherwise the current drive stays as it is
// (the caller sees that with dos_get_drive).  Returns the number of drive
// letters DOS knows (26).
int dos_set_drive(int drive);
// Full working directory of the current drive, drive letter included
// ("C:\" or "C:\DOS\UTIL").  Returns 0, or -1 when it does not fit or the
// drive is not usable.
int dos_getcwd(char* buffer, int size);
// The same for any drive (0 = A).
int dos_get_drive_cwd(int drive, char* buffer, int size);
// Changes the working directory of the drive named in the path (or of the
// current drive); does not change the current drive.  A trailing backslash
// is accepted; "D:" alone leaves D:'s directory as it is.  Fails for a path
// that is not a directory of the drive, a directory that cannot be listed,
// or one whose full form would exceed the 67 characters DOS keeps.
int dos_chdir(const char* path);

// ---- Find first / find next ----------------------------------------------

#pragma pack(push, 1)
// The caller's find record.  The search state lives in `reserved`, so a
// search survives a recursion that runs other searches.  The fields from
// `attrib` to the end of `name` are the find data (FIND_DATA_BYTES bytes),
// copied by callers as one block.
struct FindRecord {
    uint8_t reserved[29];
    uint8_t attrib;
    uint16_t time;  // packed: bits 11-15 hours, 5-10 minutes, 0-4 seconds / 2
    uint16_t date;  // packed: bits 9-15 years since 1980, 5-8 month, 0-4 day
    int64_t size;   // 64-bit: DOS's 32-bit size is wrong for today's files
    char name[13];  // 8.3 name with its dot, NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(FindRecord) == 55);
constexpr int FIND_DATA_BYTES = 26;

// Starts a search for the wildcard pattern in the last component of the path
// ("*.*", "C:\DOS\*.COM", "KOZLIST.LOG") with the DOS attribute mask: plain,
// read-only and archive entries always; hidden, system and directory
// entries only when their bit is in the mask.  "." and ".." are reported in
// a subdirectory, first; the other entries in ascending order of their DOS
// names.  Each search reads the directory as it is at that moment.
// Returns 0, or a DOS error code (2, 3, 4 when no descriptor is left even
// with the kept directories let go, 8, 15, 18; 21 or 31 as critical errors).
int dos_find_first(const char* path, int attrib_mask, FindRecord* record);
// Returns 0 with the next entry, or DOSERR_NO_MORE_FILES.
int dos_find_next(FindRecord* record);
// Which file of its drive an entry found is: its inode (hard links share
// one), and its version: which life of that inode (a file removed and
// another given its freed inode is another life) with which status (a
// chmod, a new link, a rewrite, a touch give another).  The calls that end
// in _id act on that file only: those that read, on that life of the
// inode, however it was written since; dos_unlink_id and dos_host_path
// only while its status too is as it was.
// Packed: the program keeps ids in its packed records, and copies them.
#pragma pack(push, 1)
struct DosFileId {
    uint64_t inode = 0;
    uint64_t version = 0;
    friend bool operator==(DosFileId a, DosFileId b) { return a.inode == b.inode && a.version == b.version; }
};
#pragma pack(pop)
// The same file, however its status changed since: the same life of the
// inode (the version's high half).
inline bool dos_same_file(DosFileId a, DosFileId b) {
    return a.inode == b.inode && (a.version >> 32) == (b.version >> 32);
}
// All zero for "." and "..".
DosFileId dos_find_file_id(const FindRecord* record);

// What a search has still to report, from the entry found last on (nothing
// once find-next found no more): its directories (not "." or "..") and
// other entries, and the clusters of cluster_bytes those files take.
// Returns 0, or DOSERR_NO_MORE_FILES for a record that holds no search.
struct FindTotals {
    int64_t directories;
    int64_t files;
    int64_t file_clusters;
};
int dos_find_totals(const FindRecord* record, int64_t cluster_bytes, FindTotals* out);

// ---- Disk free space ---------------------------------------------------------

// Counts are 64-bit: 16-bit cluster counts are wrong for today's disks.
struct DiskFree {
    int64_t avail_clusters;
    int64_t total_clusters;
    int64_t bytes_per_sector;
    int64_t sectors_per_cluster;  // 0xFFFF when the drive is invalid
};
// drive: 0 = current, 1 = A, ... 26 = Z.  Returns 0, or -1 with
// sectors_per_cluster set to 0xFFFF.  A missing root or an I/O error is a
// critical error.
int dos_get_disk_free(int drive, DiskFree* out);

// ---- Device control (IOCTL) --------------------------------------------------

// Function 4400h, the device information word of handle 0, standard input
// as the program's keys come in: the console (a character device that is
// the keyboard and the screen) on a terminal; without one the NUL device,
// where every key read that finds nothing queued gives Esc.  Returns 0, or
// -1 for any other handle.
constexpr uint16_t DEVINFO_CONSOLE_IN = 0x0001;
constexpr uint16_t DEVINFO_CONSOLE_OUT = 0x0002;
constexpr uint16_t DEVINFO_NUL = 0x0004;
constexpr uint16_t DEVINFO_DEVICE = 0x0080;
int dos_ioctl_device_info(int handle, uint16_t* info);

// Function 4409h, whether a drive is remote or substituted; drive: 0 =
// current, 1 = A, ... 26 = Z.  Bit 15 of the attribute word is set when the
// drive is a directory of a larger filesystem, as a SUBSTed drive is a
// directory of another: its disk figures are then the filesystem's, not
// its own.  Bit 14 is set for the directory the program was started in
// when no drive given holds it: a drive of its own that a scan leaves out
// unless it is selected.  Returns 0, or -1 for a drive that is not there.
constexpr uint16_t DRIVE_ATTR_SUBST = 0x8000;
constexpr uint16_t DRIVE_ATTR_START_DIRECTORY = 0x4000;
int dos_ioctl_drive_attributes(int drive, uint16_t* attributes);

// ---- Files through handles -----------------------------------------------

// Opens an existing regular file for reading without translation; never
// blocks and never follows a link.  Returns a handle (>= 0) or -1.
int dos_open_read(const char* path);
// The same, but only while the path still leads to the file `file_id` of
// its drive; a path that now leads to another file, or to none, fails with
// DOSERR_FILE_NOT_FOUND.
int dos_open_read_id(const char* path, DosFileId file_id);
// Bytes read (0 at the end of the file), or -1.
int dos_read(int handle, void* buffer, unsigned count);
// The same from `offset` on (0 there or past the end), the handle's
// position left where it was: several threads may read one handle so.
int dos_read_at(int handle, void* buffer, unsigned count, int64_t offset);
// whence: 0 from the start, 1 from the current position, 2 from the end.
// Returns the new position, or -1.
int64_t dos_seek(int handle, int64_t offset, int whence);
int64_t dos_file_length(int handle);
int dos_close(int handle);

// How many handles the program may have open at once, its standard ones
// among them (as FILES= in CONFIG.SYS sets it; here the process's limit).
int dos_handle_count();

// Which physical file a handle refers to (hard links share one identity).
struct FileIdentity {
    uint64_t device;
    uint64_t inode;
};
int dos_file_identity(int handle, FileIdentity* out);
// The device of a drive's files (0 = A), as dos_file_identity gives it; 0
// for a drive that is not there.
uint64_t dos_drive_device(int drive);

// ---- Many files read at once --------------------------------------------------

// Opens the files of `count` items for reading, one to DOS_BATCH_MOST_FILES
// files an item, as dos_open_read_id does, and hands their handles to `use`;
// they are closed when `use` returns, and a file that cannot be opened is
// handed over as -1.  Short of descriptors, fewer items are open at once,
// down to one on the caller's thread with nothing else of the batch open:
// only a file that cannot be opened even so is handed over as -1 for that.  Items are worked on several at a time on threads of
// the platform's own: `use` may run for different items at once, so it may
// only read its handles (dos_read, dos_read_at, dos_share_work, dos_seek,
// dos_file_length, dos_file_identity) and change what belongs to its item.
// dos_last_error is per thread.  Critical errors met on those threads run
// the critical-error hook once, on the caller's thread, at the end.  An
// exception thrown on any of them (by `use`, `path_of`, `waiting`, a call
// of dos_share_work: memory that ran out) ends the batch: no item is begun
// after it, and the caller's thread gets it once the helpers are gone.
constexpr int DOS_BATCH_MOST_FILES = 32;
struct DosFileBatch {
    size_t count;
    int files;  // an item's: 1 to DOS_BATCH_MOST_FILES
    void* context;
    // Where items have fewer files than `files`: how many that item has
    // (1 to `files`); `use` gets that many handles.  May be nullptr.
    int (*files_of)(void* context, size_t item);
    // The DOS path of one file of an item into `path` (room for 81), and
    // the file id (dos_find_file_id) it must lead to: a path that leads to
    // another file is handed over as -1.  On the caller's thread.  False
    // for an item's first file stops the batch: that item and the later
    // ones are not used.
    bool (*path_of)(void* context, size_t item, int file, char* path, DosFileId* file_id);
    void (*use)(void* context, size_t item, const int* handles);
    // Called on the caller's thread about every 50 ms while it waits for
    // the helpers (a progress display); may be nullptr.
    void (*waiting)(void* context) = nullptr;
    // The files are read from their start towards their end: the disk may
    // read ahead of the reads.
    bool front_to_back = false;
};
void dos_read_files(const DosFileBatch& batch);

// Calls work(context, i) for each i below `count`, and returns once every
// call has returned.  Called from a batch's `use`, the calls may be made
// side by side by the batch's threads that have no item of their own left,
// the caller's among them, each call whole on one thread (critical errors
// wait for the batch's end, as its items' do); elsewhere they are made one
// after another.  A call may look only at what belongs to its `i`, read
// handles and use memory of its thread's own.  A call that throws fails
// the item that shared the work: this throws it then, once the other
// calls are made or passed over.
void dos_share_work(size_t count, void (*work)(void* context, size_t i), void* context);

// ---- Memory blocks ---------------------------------------------------------

// A block of memory of its own (DOS's allocate-memory call), aligned to 4096
// bytes, for large read buffers: it is given back whole when freed, so it
// never stays behind in the heap.  nullptr when there is not enough memory.
// Safe on any thread.
void* dos_allocate(size_t bytes);
void dos_free(void* block, size_t bytes);

// ---- Streams ---------------------------------------------------------------

// The run-time's stream open on a DOS path.  Modes: "rb" (binary read; the
// stream's fileno is a handle for dos_read), "wt" (create or write over) and
// "at" (append), the last two text streams that store each line feed as
// CR LF.  Also "r" (text read: CR LF back to a line feed), "w" and "a" (as
// "wt" and "at"), "wb" and "ab" (no translation).  A created file gets the
// DOS name as its host name and mode 0666 less the umask, and is never
// created through a symbolic link, nor over a host file the drive shows
// under another name.  Read-only files and directories are refused.  Write
// with fprintf/fputs; fclose reports a failed write.  Returns nullptr on
// failure.
FILE* dos_fopen(const char* path, const char* mode);
// "rb", only while the path still leads to the file `file_id` of its drive.
FILE* dos_fopen_read_id(const char* path, DosFileId file_id);

// ---- Files written whole -------------------------------------------------------

// A stream for writing ("wt", "at", "wb", "ab") whose file changes only
// when dos_fcommit succeeds: until then, and whatever ends the process
// meanwhile (a failed write, a full disk, a signal), the file stays as it
// was, and a new file is not there.  Write over ("w") and append ("a")
// write the new file beside the old one (an append's starts as a copy of
// the old contents) and rename it over it with the old file's mode and
// owner.  Where that cannot be (a directory that may not be written, a
// file with other names, an owner that cannot be given) the file is
// written in place, but only once a backup of its old contents is whole on
// the disk in the user's own backup directory; a signal puts them back, and
// after a SIGKILL the backup is there (dos_left_backup_note).  No backup,
// no write.  Files are refused as dos_fopen refuses them.  At most 4 at a
// time.
FILE* dos_fopen_whole(const char* path, const char* mode);
// Every byte written, synced and closed, then the change made: 0; or -1
// with the file as it was.  The stream is closed either way.
int dos_fcommit(FILE* stream);
// Closes the stream and leaves the file as it was.
void dos_fabandon(FILE* stream);

// The backups that runs killed while writing a file in place left behind,
// found as the platform started (and told then on standard error): the
// text of a message box for each, from index 0; nullptr after the last.
const char* dos_left_backup_note(int index);

// ---- Host files: the host list ---------------------------------------------------

// A list of the listed files for the host's own tools, asked for by the
// platform's command line (--host-list FILE, --host-list0 FILE): the same
// files as the list the program writes, under the paths the host knows
// them by.  The program writes one beside each list of its own.

// The host list the run was asked for: its file, absolute, into `path`
// (DOS_HOST_PATH_ROOM bytes), or "-" for standard output, and whether its
// records are to end in NUL (--host-list0) rather than be JSON Lines.
// false when none was asked for.
constexpr size_t DOS_HOST_PATH_ROOM = 4096;
bool dos_host_list_asked(char* path, size_t room, bool* nul_records);
// The rule of --keep (first, oldest, newest or shortest): which copy of
// each group the JSON host list marks as the one kept.  "" when none was
// given; never given without --host-list.
const char* dos_host_list_keep();
// A binary stream that writes the host file at host_path (absolute) whole
// or not at all, as dos_fopen_whole writes a drive's file, finished with
// dos_fcommit or dos_fabandon; never through a symbolic link in the last
// part, never over anything but a regular file (ELOOP) or a file the
// process may not write (EACCES).  nullptr with errno set; no critical
// error: the host is no drive.
// For "-" (standard output), a stream into a scratch file instead, in
// place of any host list kept before: dos_fcommit keeps it, once every
// byte is written, for dos_host_list_output; dos_fabandon drops it.
FILE* dos_fopen_host_whole(const char* host_path);
// The host list kept for standard output, written there: 0 (also when
// none is kept), or -1 with errno set (a closed pipe: EPIPE).  Once only;
// for the end of the run, when the terminal shows the plain screen again.
int dos_host_list_output();
// The absolute host path of the file the DOS path leads to, into `out`
// (room bytes), only while the path leads to the file `file_id` of its
// drive (dos_find_file_id), its status as it was, and its size and packed
// date and time are still these: 0, or -1 for a file replaced, moved or
// removed since, changed, or whose host path does not fit.  The path is checked to lead to that very
// file as the host resolves it; never runs the critical-error hook.
int dos_host_path(const char* path, DosFileId file_id, int64_t size, uint16_t date, uint16_t time, char* out,
                  size_t room);
// The absolute host path of the directory the DOS path leads to, of any
// length (one too deep for a working directory too), for a report: 0, or
// -1 when there is none now or it does not fit.  Never runs the
// critical-error hook.
int dos_host_dir_path(const char* dos_path, char* out, size_t room);

// The smallest size of file the program takes into its table (the
// platform's --min-size): smaller files are walked, not listed.  0 for all.
int64_t dos_min_file_size();

// ---- The unattended run's answer ------------------------------------------------

// The answer the platform's command line gave (--list-exists) to the
// question a list file that exists raises: 'A' (append), 'W' (write
// over), or 0 when none was given.
char dos_list_exists_answer();
// Whether the drive (0 = A) shows a disk image: its files have no host
// path (dos_host_path fails for them), only the image they lie in.
bool dos_drive_is_image(int drive);
// The absolute host path of the image file a file of an image drive lies
// in, into `out`, on the same terms as dos_host_path: only while the DOS
// path leads to the file `file_id` with this size, date and time, the
// image is unchanged, and its path still leads to it.  0, or -1.
int dos_host_image(const char* path, DosFileId file_id, int64_t size, uint16_t date, uint16_t time, char* out,
                   size_t room);

// ---- Access test and delete ------------------------------------------------

// mode 0: the file or directory exists; mode 2: it may be written (a
// read-only file may not).  Returns 0, or -1.
int dos_access(const char* path, int mode);
// Deletes a file.  Fails for a read-only file, as DOS does, and for a
// directory.  Returns 0, or -1.  What is deleted is the file that was
// checked: it is first renamed to a name of its own in its directory and
// deleted only when that is still it, so a rename by anyone in between
// cannot send the deletion to another file (it is put back then, and the
// error is DOSERR_FILE_NOT_FOUND).
int dos_unlink(const char* path);
// The same, only while the path still leads to the file `file_id` of its
// drive, as it was; otherwise nothing is deleted and the error is
// DOSERR_FILE_NOT_FOUND.
int dos_unlink_id(const char* path, DosFileId file_id);

// ---- Date and time -----------------------------------------------------------

struct DosDate {
    int year;         // four digits
    int month;        // 1-12
    int day;          // 1-31
    int day_of_week;  // 0 = Sunday
};
struct DosTime {
    int hour, minute, second, hundredths;
};
void dos_get_date(DosDate* out);
void dos_get_time(DosTime* out);

// ---- Break, critical errors, vectors, exit ---------------------------------

// DOS break checking (BREAK=ON/OFF).  Ctrl-C and Ctrl-Break never end the
// program either way; the setting is kept for completeness.
void dos_set_break_checking(int on);
int dos_get_break_checking();
// Called when the user presses Ctrl-Break while the program is not reading
// keys (SIGINT); its result is ignored: the program always continues.
void dos_set_break_hook(int (*hook)());
// Called by a failing DOS call that DOS would report as a critical error,
// before the call returns its failure.
void dos_set_critical_error_hook(void (*hook)());

using InterruptHandler = void (*)();
constexpr int TIMER_TICK_VECTOR = 0x1C;
// Interrupt vectors.  The platform calls the handler of vector 0x1C about
// 18.2 times a second from its timer; the handler must only touch atomics.
InterruptHandler dos_get_vector(int number);
void dos_set_vector(int number, InterruptHandler handler);

// Routines run at exit, last registered first, before the platform restores
// the terminal.
int dos_atexit(void (*routine)());
// A line for standard error, written when the process ends, once the
// terminal is given back and no screen hides it (the first 32 lines).
void dos_note_at_exit(const char* line);
[[noreturn]] void dos_exit(int code);
