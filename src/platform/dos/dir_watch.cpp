#include "platform/dos/dir_watch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <unordered_map>

#include "platform/dos/unique_fd.h"

namespace plat {

namespace {

// What changes which names a directory holds, or the directory itself.
constexpr uint32_t kEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF |
                             IN_MOVE_SELF | IN_ONLYDIR;

struct Watches {
    UniqueFd inotify;
    bool tried = false;
    uint64_t lost = 0;  // queue overflows: any watch may have missed a change
    struct Watch {
        uint64_t changes = 0;
        int users = 0;
    };
    std::unordered_map<int, Watch> by_wd;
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
    ++watches().by_wd[wd].users;
    return wd;
}

void unwatch_directory(int watch) {
    Watches& w = watches();
    auto found = w.by_wd.find(watch);
    if (found == w.by_wd.end() || --found->second.users > 0) return;
    inotify_rm_watch(w.inotify.get(), watch);
    // The count stays: a kept path recorded against this watch must never
    // match a later directory that is given the same number.
    ++found->second.changes;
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
            if (event->mask & IN_Q_OVERFLOW) ++w.lost;
            else ++w.by_wd[event->wd].changes;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

uint64_t watch_changes(int watch) {
    Watches& w = watches();
    auto found = w.by_wd.find(watch);
    return w.lost + (found == w.by_wd.end() ? 0 : found->second.changes);
}

// The instance itself stays: closing one waits for the kernel to tear it
// down, which a drive mapped afresh for every test or fuzz input pays
// each time.
void forget_watches() {
    Watches& w = watches();
    for (const auto& [wd, watch] : w.by_wd) inotify_rm_watch(w.inotify.get(), wd);
    take_watch_events();  // what was queued, and the removals' own events
    w.lost = 0;
    w.by_wd.clear();
}

}  // namespace plat
