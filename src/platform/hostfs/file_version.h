// Which life of an inode a file is, and with which status.  An inode
// number is given again as soon as it is freed (ext4 hands it straight
// back), so a file removed and another made under its name, with its size
// and time copied (cp -p, tar, rsync -t), shows the same inode, size and
// time; its birth time and its status change time are its own.  A version
// holds both, each in 32 bits of a mix: the birth in the high half (a new
// life of the inode), the change time in the low half (a chmod, a new
// link, a rewrite, a touch).
#pragma once

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdint>

namespace plat {

// What statx must be asked for to make a version.
constexpr unsigned kVersionFields = STATX_CTIME | STATX_BTIME;

// The version of a file's status.  Where the filesystem keeps no birth
// time, the high half is the same for every file: the inode alone tells
// lives apart for reading, and the change time, which moves with every
// reuse as well, for deleting.
uint64_t file_version(const struct statx& st);

// The same life of the inode: the file read now is the file found then,
// whatever was written to it since (dos_same_file is the program's).
inline bool same_life(uint64_t a, uint64_t b) { return (a >> 32) == (b >> 32); }

}  // namespace plat
