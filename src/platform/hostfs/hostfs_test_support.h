// Fixtures for the host filesystem machinery's tests (and the DOS
// services' above it): temporary host trees, and the time zone a test runs in.
#pragma once

#include <fcntl.h>
#include <ftw.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "platform/hostfs/dos_stamp.h"
#include "support/scratch_dir.h"

namespace dostest {

// A directory under /tmp, removed with everything in it at the end.
class TempTree {
public:
    TempTree() { root_ = make_scratch_dir("koz-dos"); }
    // Contents are visited before their directory, which must be empty to be removed. Links are
    // not followed, so a link out of the tree goes but its target stays.
    ~TempTree() { nftw(root_.c_str(), remove_one, 16, FTW_DEPTH | FTW_PHYS); }
    // A copy's destructor would remove the tree while the other object still uses it.
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    // An empty name is the root itself, so mode("", 0555) changes the root's own bits.
    std::string path(const std::string& relative) const { return relative.empty() ? root_ : root_ + "/" + relative; }

    void dir(const std::string& relative) const { check(mkdir(path(relative).c_str(), 0755), relative); }
    void file(const std::string& relative, const std::string& content = "") const {
        std::ofstream out(path(relative), std::ios::binary);
        out << content;
        // A failed open leaves the stream in a failed state, so this catches it even when the
        // content is empty.
        if (!out) throw std::runtime_error("cannot write " + relative);
    }
    void link(const std::string& target, const std::string& relative) const {
        check(symlink(target.c_str(), path(relative).c_str()), relative);
    }
    void fifo(const std::string& relative) const { check(mkfifo(path(relative).c_str(), 0644), relative); }
    void socket_file(const std::string& relative) const {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // Zeroed so that the path ends in a null: copy() adds none and stops one byte short of the
        // array.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string where = path(relative);
        where.copy(address.sun_path, sizeof address.sun_path - 1);
        // The bind creates the file, which outlives the descriptor. Its result is kept so that the
        // descriptor is closed before check() can throw.
        const int bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        close(fd);
        check(bound, relative);
    }
    void mode(const std::string& relative, mode_t bits) const { check(chmod(path(relative).c_str(), bits), relative); }
    void mtime(const std::string& relative, std::time_t when) const {
        const timeval times[2] = {{when, 0}, {when, 0}};
        // Sets the times of a link itself, not of its target.
        check(lutimes(path(relative).c_str(), times), relative);
    }
    bool exists(const std::string& relative) const {
        struct stat st {};
        // A dangling link counts as existing, since it is not followed.
        return lstat(path(relative).c_str(), &st) == 0;
    }
    // A missing file reads as an empty string; exists() tells the two apart.
    std::string read(const std::string& relative) const {
        std::ifstream in(path(relative), std::ios::binary);
        std::stringstream content;
        content << in.rdbuf();
        return content.str();
    }

private:
    static int remove_one(const char* path, const struct stat*, int, struct FTW*) {
        ::remove(path);
        // Anything but 0 would stop the walk and leave the rest of the tree behind.
        return 0;
    }
    static void check(int result, const std::string& what) {
        if (result != 0) throw std::runtime_error("cannot create " + what);
    }
    std::string root_;
};

// Runs the test in the local time zone given (tests see packed local times).
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        // Copied before setenv, which may invalidate the pointer; had_ tells an unset TZ from an
        // empty one.
        if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
        setenv("TZ", zone, 1);
        tzset();
        plat::forget_local_hours();
    }
    // Puts back what the constructor found, so nested zones unwind in reverse order.
    ~TimeZone() {
        if (had_) setenv("TZ", saved_.c_str(), 1);
        else unsetenv("TZ");
        tzset();
        plat::forget_local_hours();
    }

private:
    std::string saved_;
    bool had_ = false;
};

// Seconds since the epoch of a UTC date and time.
inline std::time_t utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    // The struct counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // Unlike mktime, this ignores TZ, so the result is the same inside a TimeZone.
    return timegm(&t);
}

}  // namespace dostest
