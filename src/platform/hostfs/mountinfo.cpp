/*
 * Turns the kernel's mount table into records and uses them to translate a host path into a path
 * inside the filesystem that holds it. Text flows from read_mountinfo through parse_mountinfo,
 * which cuts it into lines, to parse_line, which splits and decodes the fields. filesystem_path
 * then picks one record and swaps its mount point for its root. No state is kept between calls, so
 * a caller's table is a snapshot that later mounts do not change.
 */
#include "platform/hostfs/mountinfo.h"

#include <sys/sysmacros.h>

#include <algorithm>

#include <charconv>
#include <cstdio>

namespace plat {

namespace {

// Fields escape blanks, tabs, newlines and backslashes as \ooo.
std::string unescape(std::string_view field) {
    std::string text;
    for (size_t i = 0; i < field.size(); ++i) {
        // i + 1 is at most field.size(), so substr cannot throw; near the end it gives fewer than
        // three digits and the backslash is kept as it is. "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a
        // blank.
        const std::string_view digits = field.substr(i + 1, 3);
        if (field[i] == '\\' && digits.size() == 3 && digits.find_first_not_of("01234567") == std::string_view::npos) {
            text += static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
            i += 3;
            continue;
        }
        text += field[i];
    }
    return text;
}

// The next field separated by blanks, or "" at the end of the line.
std::string_view next_field(std::string_view& line) {
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    line.remove_prefix(start);
    const size_t end = std::min(line.find_first_of(" \t"), line.size());
    const std::string_view field = line.substr(0, end);
    line.remove_prefix(end);
    return field;
}

// A whole field as an unsigned number.
template <typename Number>
bool number(std::string_view text, Number& out) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The whole text must be used up, so "12x" and "" are refused.
    return error == std::errc{} && end == text.data() + text.size();
}

// Streams are not used here: the run-time's stream machinery alone would
// add some hundred kilobytes to every run.
std::optional<MountRecord> parse_line(std::string_view line) {
    std::string_view fields[5];
    for (std::string_view& field : fields) {
        if ((field = next_field(line)).empty()) return std::nullopt;
    }
    const std::string_view dev = fields[2];
    const size_t colon = dev.find(':');
    unsigned major = 0, minor = 0;
    MountRecord record;
    if (colon == std::string_view::npos || !number(dev.substr(0, colon), major) ||
        !number(dev.substr(colon + 1), minor) || !number(fields[0], record.id))
        return std::nullopt;
    record.dev = makedev(major, minor);
    record.root = unescape(fields[3]);
    record.mount_point = unescape(fields[4]);
    return record;
}

// below is empty or begins with '/', so a root of "/" must be left out or the result would begin
// with "//".
std::string join_below(std::string_view root, std::string_view below) {
    if (below.empty()) return std::string(root);
    if (root == "/") return std::string(below);
    return std::string(root) + std::string(below);
}

}  // namespace

bool path_within(std::string_view path, std::string_view dir) {
    if (dir == "/") return !path.empty() && path.front() == '/';
    if (path.substr(0, dir.size()) != dir) return false;
    // The '/' check keeps "/mnt/ab" from counting as inside "/mnt/a".
    return path.size() == dir.size() || path[dir.size()] == '/';
}

std::vector<MountRecord> parse_mountinfo(std::string_view text) {
    std::vector<MountRecord> mounts;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        if (auto record = parse_line(text.substr(0, end))) mounts.push_back(std::move(*record));
        // A last line without a newline has end == text.size(); the min keeps remove_prefix within
        // the text.
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return mounts;
}

std::optional<std::vector<MountRecord>> read_mountinfo() {
    FILE* file = std::fopen("/proc/self/mountinfo", "re");
    if (file == nullptr) return std::nullopt;
    std::string text;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, got);
    std::fclose(file);
    auto mounts = parse_mountinfo(text);
    if (mounts.empty()) return std::nullopt;
    return mounts;
}

std::optional<std::string> filesystem_path(const std::vector<MountRecord>& mounts, uint64_t mount_id, dev_t dev,
                                           std::string_view host_path) {
    const MountRecord* best = nullptr;
    for (const MountRecord& mount : mounts) {
        if (!path_within(host_path, mount.mount_point)) continue;
        // A known mount_id decides alone, and dev is then ignored.
        if (mount_id != 0 ? mount.id != mount_id : mount.dev != dev) continue;
        // Mounted over each other, the later one is what the path shows.
        if (!best || mount.mount_point.size() >= best->mount_point.size()) best = &mount;
    }
    if (!best) return std::nullopt;
    // With "/data" mounted at "/mnt/usb", "/mnt/usb/games" leaves "/games" and gives
    // "/data/games". A mount point of "/" is not cut off, as its slash is also the one that begins
    // the rest.
    std::string_view below = host_path.substr(best->mount_point == "/" ? 0 : best->mount_point.size());
    // Without this, the path "/" on a root of "/sub" would give "/sub/" instead of "/sub".
    if (best->mount_point == "/" && below == "/") below = "";
    return join_below(best->root, below);
}

}  // namespace plat
