#include "platform/hostfs/dir_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <unordered_map>

#include "platform/hostfs/unique_fd.h"

namespace plat {

namespace {

// What changes which names a directory holds, or the directory itself.
constexpr uint32_t kEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// Each change takes the next number of one sequence, so a count once read
// never comes back, not for a later directory given the same watch number
// either: a watch is forgotten as its last user lets go of it (a walk
// watches thousands of directories, a few hundred at a time).
struct Watches {
    UniqueFd inotify;
    bool tried = false;
    uint64_t last_change = 0;
    struct Watch {
        uint64_t changes = 0;
        int users = 0;
    };
    std::unordered_map<int, Watch> by_wd;  // the watches in use
};

// Never destroyed: kept directories let go of their watches as the
// program ends, in whatever order.
Watches& watches() {
    static Watches* instance = new Watches;
    return *instance;
}

int inotify_fd() {
    Watches& w = watches();
    if (!w.tried) {
        w.tried = true;
        w.inotify.reset(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    }
    return w.inotify.get();
}

}  // namespace

int watch_directory(int dir_fd) {
    const int fd = inotify_fd();
    if (fd < 0) return -1;
    take_watch_events();  // a watch number may come back for another directory
    const std::string path = "/proc/self/fd/" + std::to_string(dir_fd);
    const int wd = inotify_add_watch(fd, path.c_str(), kEvents);
    if (wd < 0) return -1;
    Watches& w = watches();
    auto [watch, added] = w.by_wd.try_emplace(wd);
    if (added) watch->second.changes = ++w.last_change;
    ++watch->second.users;
    return wd;
}

void unwatch_directory(int watch) {
    Watches& w = watches();
    auto found = w.by_wd.find(watch);
    if (found == w.by_wd.end() || --found->second.users > 0) return;
    inotify_rm_watch(w.inotify.get(), watch);
    w.by_wd.erase(found);
}

void take_watch_events() {
    Watches& w = watches();
    if (!w.inotify.valid()) return;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = read(w.inotify.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->mask & IN_Q_OVERFLOW) {
                for (auto& [wd, watch] : w.by_wd) watch.changes = ++w.last_change;  // any may have missed one
            } else if (auto found = w.by_wd.find(event->wd); found != w.by_wd.end()) {
                found->second.changes = ++w.last_change;
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

uint64_t watch_changes(int watch) {
    Watches& w = watches();
    auto found = w.by_wd.find(watch);
    return found == w.by_wd.end() ? 0 : found->second.changes;
}

// The instance itself stays: closing one waits for the kernel to tear it
// down, which a drive mapped afresh for every test or fuzz input pays
// each time.
void forget_watches() {
    Watches& w = watches();
    for (const auto& [wd, watch] : w.by_wd) inotify_rm_watch(w.inotify.get(), wd);
    w.by_wd.clear();
    take_watch_events();  // what was queued, and the removals' own events
}

bool let_watch_instance_go() {
    Watches& w = watches();
    if (!w.inotify.valid() || !w.by_wd.empty()) return false;
    w.inotify.reset();  // and none is made again: the times tell
    return true;
}

}  // namespace plat
