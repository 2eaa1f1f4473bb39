// The DOS names each directory's host names have been given in this
// process.  A FAT disk stores a short name once and never works it out
// again; so here a host name keeps the DOS name it was first given for the
// life of the process, whatever appears or vanishes beside it, and a DOS
// name given once in a directory is never given to another host name there.
// A name on a list made earlier therefore leads to the host file it was
// listed for, or to none.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// A directory, by device and inode.
struct DirectoryId {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const DirectoryId&) const = default;
};

// The DOS names of one listing of the directory, in the order of
// host_names ("" where no alias was left).  A directory's first listing
// gets exactly what short_names gives.  Safe on any thread.
std::vector<std::string> stable_short_names(const DirectoryId& dir, const std::vector<std::string>& host_names);

// Every name given so far is forgotten (a new set of drives, and tests).
void forget_given_names();

}  // namespace plat
