// What the user leaves out of every drive (--exclude): names and host
// paths that match are as invisible as a mount point, a directory's whole
// tree with it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plat {

// A pattern without '/' is matched (fnmatch, case-sensitive) against each
// entry's host name, one with '/' against its absolute host path.  Set
// once, before any listing is read.
void set_exclusions(const std::vector<std::string>& patterns);
bool has_exclusions();
// Whether a pattern looks at whole paths: only then is a directory's own
// path needed.
bool exclusions_need_paths();
// Whether the entry `name` of the directory at dir_path (absolute; any
// value when exclusions_need_paths() is false) is left out.
bool is_excluded(std::string_view dir_path, const char* name);

}  // namespace plat
