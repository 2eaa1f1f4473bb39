// What can happen to a scanned file on disk before the program acts on it:
// changed behind the program's back, or its name taken by something that is
// not a regular file.  And a watchdog, so that an action that would block
// (a FIFO opened for reading) fails the test instead of hanging it.
#pragma once

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/host_file.h"

namespace file_faults {

namespace fs = std::filesystem;

inline std::string read_bytes(const fs::path& file) { return read_host_file(file); }

inline void write_bytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The modification time to the nanosecond, and setting it back with
// utimensat, which is how a copy tool or an editor hides a rewrite.
using Stamp = decltype(stat::st_mtim);
inline Stamp modification_time(const fs::path& file) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) return {};
    return st.st_mtim;
}
inline void set_modification_time(const fs::path& file, Stamp when) {
    const Stamp times[2] = {{0, UTIME_OMIT}, when};
    utimensat(AT_FDCWD, file.c_str(), times, 0);
}
inline std::string stamp_text(Stamp stamp) {
    return std::to_string(stamp.tv_sec) + "." + std::to_string(stamp.tv_nsec);
}

// The owner-write bit is clear: the drive shows the file read-only.
inline bool read_only(const fs::path& file) {
    return (fs::status(file).permissions() & fs::perms::owner_write) == fs::perms::none;
}

enum class Change {
    deleted,
    truncated,           // to half its size, its time kept
    emptied,             // to 0 bytes, its time kept
    grown,               // by some bytes, its time kept
    rewritten_later,     // same size, other bytes, a time two minutes on
    rewritten_in_place,  // same size, other bytes, the time set back exactly
    touched,             // the same bytes, a time two minutes on
    made_again,          // removed, and another file of its size and time made in its place (its freed inode reused)
    mode_changed,        // chmod, still writable
    linked,              // a second name made beside it
};

inline const char* change_name(Change change) {
    switch (change) {
    case Change::deleted: return "deleted";
    case Change::truncated: return "truncated";
    case Change::emptied: return "emptied";
    case Change::grown: return "grown";
    case Change::rewritten_later: return "rewritten later";
    case Change::rewritten_in_place: return "rewritten in place";
    case Change::touched: return "touched";
    case Change::made_again: return "made again";
    case Change::mode_changed: return "mode changed";
    case Change::linked: return "linked";
    }
    return "?";
}

// Other bytes of the same length: every byte flipped.
inline std::string other_bytes(const std::string& bytes) {
    std::string other = bytes;
    for (char& c : other) c = static_cast<char>(~c);
    return other;
}

inline void change_file(const fs::path& file, Change change) {
    Stamp stamp = modification_time(file);
    const std::string bytes = read_bytes(file);
    switch (change) {
    case Change::deleted: fs::remove(file); return;
    case Change::truncated: fs::resize_file(file, bytes.size() / 2); break;
    case Change::emptied: fs::resize_file(file, 0); break;
    case Change::grown: std::ofstream(file, std::ios::binary | std::ios::app) << "grown"; break;
    case Change::rewritten_later:
        write_bytes(file, other_bytes(bytes));
        stamp.tv_sec += 120;
        break;
    case Change::rewritten_in_place: write_bytes(file, other_bytes(bytes)); break;
    case Change::touched: stamp.tv_sec += 120; break;
    case Change::made_again:
        fs::remove(file);
        write_bytes(file, other_bytes(bytes));
        break;
    case Change::mode_changed:
        fs::permissions(file, fs::perms::group_write, fs::perm_options::add);
        fs::permissions(file, fs::perms::group_write, fs::perm_options::remove);
        break;
    case Change::linked: fs::create_hard_link(file, file.string() + ".link"); break;
    }
    set_modification_time(file, stamp);
}

enum class Plant { symlink, fifo, socket, directory };

inline const char* plant_name(Plant plant) {
    switch (plant) {
    case Plant::symlink: return "a symbolic link";
    case Plant::fifo: return "a FIFO";
    case Plant::socket: return "a socket";
    case Plant::directory: return "a directory";
    }
    return "?";
}

// A socket file stays after its descriptor is closed.
inline bool make_socket(const fs::path& where) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (where.native().size() >= sizeof address.sun_path) return false;
    std::strcpy(address.sun_path, where.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return false;
    const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return bound;
}

// Replaces the file by `plant`.  A link points at link_target; a directory
// holds one file, so that deleting it would have to empty it first.
inline bool plant_at(const fs::path& file, Plant plant, const fs::path& link_target) {
    fs::remove(file);
    switch (plant) {
    case Plant::symlink: fs::create_symlink(link_target, file); return fs::is_symlink(file);
    case Plant::fifo: return mkfifo(file.c_str(), 0666) == 0;
    case Plant::socket: return make_socket(file);
    case Plant::directory:
        fs::create_directory(file);
        write_bytes(file / "INSIDE", "inside the planted directory");
        return fs::is_directory(file);
    }
    return false;
}

// The planted thing is still there as it was planted.
inline bool plant_intact(const fs::path& file, Plant plant, const fs::path& link_target) {
    const fs::file_status status = fs::symlink_status(file);
    switch (plant) {
    case Plant::symlink: return fs::is_symlink(status) && fs::read_symlink(file) == link_target;
    case Plant::fifo: return fs::is_fifo(status);
    case Plant::socket: return fs::is_socket(status);
    case Plant::directory:
        return fs::is_directory(status) && read_bytes(file / "INSIDE") == "inside the planted directory";
    }
    return false;
}

// Ends the process with a message when it is not disarmed in time: a test
// of something that must never block cannot be allowed to hang.
class Watchdog {
public:
    Watchdog(std::chrono::seconds limit, std::string what)
        : what_(std::move(what)), thread_([this, limit] { watch(limit); }) {}
    ~Watchdog() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            disarmed_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void watch(std::chrono::seconds limit) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, limit, [this] { return disarmed_; })) return;
        std::fprintf(stderr, "watchdog: %s took longer than %lld s\n", what_.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        std::_Exit(99);
    }
    std::string what_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool disarmed_ = false;
    std::thread thread_;
};

// Everything under a directory, entry by entry, without following links:
// its kind and, for a regular file, its size, a hash of its bytes and its
// modification time, for a
// link where it points.  Two snapshots differ exactly where the disk did.
using Snapshot = std::map<std::string, std::string>;

inline std::string describe_entry(const fs::directory_entry& entry) {
    const fs::file_status status = entry.symlink_status();
    if (fs::is_symlink(status)) return "link to " + fs::read_symlink(entry.path()).string();
    if (fs::is_directory(status)) return "directory";
    if (fs::is_fifo(status)) return "fifo";
    if (fs::is_socket(status)) return "socket";
    if (!fs::is_regular_file(status)) return "other";
    const std::string bytes = read_bytes(entry.path());
    return "file of " + std::to_string(bytes.size()) + " bytes, hash " +
           std::to_string(std::hash<std::string>{}(bytes)) + ", time " + stamp_text(modification_time(entry.path()));
}

inline Snapshot snapshot(const fs::path& dir) {
    Snapshot entries;
    std::error_code error;
    for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        entries[fs::relative(it->path(), dir).string()] = describe_entry(*it);
    }
    return entries;
}

// The snapshot without the given entries (and what lay beneath them).
inline Snapshot without(Snapshot entries, const std::vector<std::string>& gone) {
    for (const std::string& name : gone) {
        for (auto it = entries.begin(); it != entries.end();) {
            const bool beneath = it->first == name || it->first.rfind(name + "/", 0) == 0;
            it = beneath ? entries.erase(it) : std::next(it);
        }
    }
    return entries;
}

// The regular files this process has open, each as its descriptor names it,
// so that a failure shows which was left open.  (The platform may keep
// directories open between calls; a file must be closed after each action.)
inline std::vector<std::string> open_files() {
    std::vector<std::string> names;
    for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
        struct stat st {};
        if (stat(fd.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        std::error_code error;
        names.push_back(fd.path().filename().string() + " " + fs::read_symlink(fd.path(), error).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace file_faults
