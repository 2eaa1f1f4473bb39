// The mount table of /proc/self/mountinfo, used to tell whether two host
// directories are the same files (bind mounts included).
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

struct MountRecord {
    uint64_t id = 0;
    dev_t dev = 0;
    std::string root;         // the directory of the filesystem mounted here
    std::string mount_point;  // where it is mounted
};

// Parses mountinfo text; unreadable lines are skipped.
std::vector<MountRecord> parse_mountinfo(std::string_view text);
// The current process's mount table, or nothing when it cannot be read.
std::optional<std::vector<MountRecord>> read_mountinfo();

// The path of a host directory inside its filesystem: the mount's root plus
// the path below its mount point.  The mount is the one with mount_id when
// known (not 0), else the deepest mount point above host_path on dev.
std::optional<std::string> filesystem_path(const std::vector<MountRecord>& mounts, uint64_t mount_id, dev_t dev,
                                           std::string_view host_path);

// Whether path lies at or below dir, on '/' boundaries.
bool path_within(std::string_view path, std::string_view dir);

}  // namespace plat
