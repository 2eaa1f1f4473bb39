// Opening files by DOS path, shared by handles and streams.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "platform/dos.h"
#include "platform/dos/dos_errors.h"
#include "platform/hostfs/unique_fd.h"

namespace plat {

// Identities of descriptors this thread opened and still holds, as their
// open found them: dos_file_identity then needs no call (a batch's files).
void note_identity(int fd, uint64_t device, uint64_t inode);
void forget_identity(int fd);

// Whether DOS would let the file be written (not read-only).
bool owner_may_write(mode_t mode);

// A name of this program's own beside a file, that no other name takes:
// hidden (a dot name) and random, ".koz-<16 hex digits>.<what>".
std::string private_name(const char* what);

// An existing visible regular file, for reading; never blocks, never
// follows a link.  With a file id, only that file as it was: a path that
// leads to another, or to it changed, is not found.  On an image drive,
// the handle of the image's file (image_files.h).
Failure open_file_for_reading(const char* path, UniqueFd& out, std::optional<DosFileId> file_id = std::nullopt);

// For writing: truncate or append to the visible regular file of that
// name, or create it with the DOS name as host name (mode 0666 less the
// umask).  A read-only file or a directory is refused, and so is every
// path of an image drive.
enum class WriteMode { truncate, append };
Failure open_file_for_writing(const char* path, WriteMode mode, UniqueFd& out);

// A stream that writes through fd (text: each line feed stored as CR LF);
// fd stays open after fclose (and after a failure).  nullptr when out of
// memory.
FILE* writing_stream_through(int fd, bool text);

// A binary stream that writes the host file at host_path (absolute, or
// relative to the process's directory) whole or not at all, as
// dos_fopen_whole writes a drive's file: a new file or one written over,
// never through a symbolic link in the last part, never over anything but
// a regular file (ELOOP) or a file the process may not write (EACCES).
// Finished with commit_whole or dos_fabandon.  nullptr with errno set; no
// DOS error and no critical-error hook: the host is no drive.
FILE* open_host_file_whole(const std::string& host_path);
// dos_fcommit for any stream written whole, without the DOS error: false
// with errno set, and the file as it was.
bool commit_whole(FILE* stream);

// Files written whole are written beside their place under a name, as on a
// filesystem that has no unnamed files (tests), or unnamed again (false).
void use_named_temp_files(bool on);

}  // namespace plat
