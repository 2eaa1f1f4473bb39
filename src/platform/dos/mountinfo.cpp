/*
 * Reads the mount table in /proc/self/mountinfo into records and uses them to turn a host path
 * into the path inside its own filesystem. read_mountinfo hands the whole text to parse_mountinfo,
 * which drops the lines that do not parse. filesystem_path then picks the mount that holds the
 * path and puts that mount's root in place of the mount point.
 */
#include "platform/dos/mountinfo.h"

#include <sys/sysmacros.h>

#include <fstream>
#include <sstream>

namespace plat {

namespace {

// Fields escape blanks, tabs, newlines and backslashes as \ooo.
std::string unescape(std::string_view field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        // At the last character i + 1 equals the size, which substr allows: digits is empty and a
        // backslash there is kept.
        const std::string_view digits = field.substr(i + 1, 3);
        if (field[i] == '\\' && digits.size() == 3 &&
            digits.find_first_not_of("01234567") == std::string_view::npos) {
            // "\040" becomes character 32, a blank.
            text += static_cast<char>(std::stoi(std::string(digits), nullptr, 8));
            i += 3;
            continue;
        }
        text += field[i];
    }
    return text;
}

std::optional<MountRecord> parse_line(const std::string& line) {
    std::istringstream fields(line);
    std::string id, parent, dev, root, mount_point;
    if (!(fields >> id >> parent >> dev >> root >> mount_point)) return std::nullopt;
    unsigned major = 0, minor = 0;
    char colon = 0;
    std::istringstream dev_fields(dev);
    if (!(dev_fields >> major >> colon >> minor) || colon != ':') return std::nullopt;
    MountRecord record;
    // stoull throws on an id that is no number or too large; only that line is lost.
    try {
        record.id = std::stoull(id);
    } catch (...) {
        return std::nullopt;
    }
    record.dev = makedev(major, minor);
    record.root = unescape(root);
    record.mount_point = unescape(mount_point);
    return record;
}

std::string join_below(std::string_view root, std::string_view below) {
    if (below.empty()) return std::string(root);
    // Here below starts with its own slash: "/" and "/x" give "/x", not "//x".
    if (root == "/") return std::string(below);
    return std::string(root) + std::string(below);
}

}  // namespace

bool path_within(std::string_view path, std::string_view dir) {
    if (dir == "/") return !path.empty() && path.front() == '/';
    if (path.substr(0, dir.size()) != dir) return false;
    // "/srv" holds "/srv" and "/srv/a" but not "/srv2".
    return path.size() == dir.size() || path[dir.size()] == '/';
}

std::vector<MountRecord> parse_mountinfo(std::string_view text) {
    std::vector<MountRecord> mounts;
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);)
        if (auto record = parse_line(line)) mounts.push_back(std::move(*record));
    return mounts;
}

std::optional<std::vector<MountRecord>> read_mountinfo() {
    std::ifstream file("/proc/self/mountinfo");
    if (!file) return std::nullopt;
    std::stringstream text;
    text << file.rdbuf();
    auto mounts = parse_mountinfo(text.str());
    if (mounts.empty()) return std::nullopt;
    return mounts;
}

std::optional<std::string> filesystem_path(const std::vector<MountRecord>& mounts,
                                           uint64_t mount_id, dev_t dev,
                                           std::string_view host_path) {
    const MountRecord* best = nullptr;
    for (const MountRecord& mount : mounts) {
        if (!path_within(host_path, mount.mount_point)) continue;
        // A nonzero mount_id decides alone; with 0 the device number does, which several mounts
        // can share.
        if (mount_id != 0 ? mount.id != mount_id : mount.dev != dev) continue;
        // Mounted over each other, the later one is what the path shows.
        if (!best || mount.mount_point.size() >= best->mount_point.size()) best = &mount;
    }
    if (!best) return std::nullopt;
    // For a mount at "/srv" with root "/data", "/srv/x" leaves "/x" and gives "/data/x"; at "/"
    // nothing is cut, so the leading slash stays.
    std::string_view below = host_path.substr(best->mount_point == "/" ? 0 : best->mount_point.size());
    if (best->mount_point == "/" && below == "/") below = "";
    return join_below(best->root, below);
}

}  // namespace plat
