/*
 * Sorts the patterns once into two lists, so that an entry's path is put together only when a
 * pattern needs it and no name pattern has already matched.
 */
#include "platform/hostfs/exclusions.h"

#include <fnmatch.h>

namespace plat {

namespace {

std::vector<std::string> name_patterns;
std::vector<std::string> path_patterns;

}  // namespace

void set_exclusions(const std::vector<std::string>& patterns) {
    name_patterns.clear();
    path_patterns.clear();
    for (const std::string& pattern : patterns)
        (pattern.find('/') == std::string::npos ? name_patterns : path_patterns).push_back(pattern);
}

bool has_exclusions() { return !name_patterns.empty() || !path_patterns.empty(); }

bool exclusions_need_paths() { return !path_patterns.empty(); }

bool is_excluded(std::string_view dir_path, const char* name) {
    for (const std::string& pattern : name_patterns) {
        // With no flags, '*' also matches a leading dot.
        if (fnmatch(pattern.c_str(), name, 0) == 0) return true;
    }
    if (path_patterns.empty()) return false;
    // For the root this gives "/name", not "//name".
    std::string path(dir_path == "/" ? "" : dir_path);
    path += '/';
    path += name;
    for (const std::string& pattern : path_patterns) {
        if (fnmatch(pattern.c_str(), path.c_str(), 0) == 0) return true;
    }
    return false;
}

}  // namespace plat
