/*
 * Names backup files after the list they keep, and finds those that a killed run left behind. The
 * list's path is escaped into a single file name, followed by a time stamp and an ending;
 * backup_file_name writes that form and list_of_backup reads it back, so the two must change
 * together. At the telling, the private state directory is scanned, each unlocked backup is
 * reported on stderr, and a short note is stored for dos_left_backup_note to hand out by index.
 */
#include "platform/dos/list_backups.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/charset/cp437.h"
#include "platform/dos.h"
#include "platform/hostfs/unique_fd.h"

namespace plat {

namespace {

constexpr std::string_view kBackupEnd = ".bak";
constexpr std::string_view kCutPath = "...";

std::vector<std::string>& backup_notes() {
    static std::vector<std::string> notes;
    return notes;
}

// Every directory of the path that is missing, mode 0700 as XDG asks; what
// cannot be made shows when the directory is opened.
void make_backup_dirs(const std::string& path) {
    // The search starts after the leading '/', so "/home/u/x" tries "/home", then "/home/u".
    // Directories that exist already just make mkdir fail, which is ignored.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
    mkdir(path.c_str(), 0700);
}

// The '%' is escaped too, so that a path holding a literal "%2F" comes back unchanged: "a%2Fb"
// becomes "a%252Fb", not something that reads back as "a/b".
std::string escaped_byte(char c) {
    if (c == '/') return "%2F";
    if (c == '%') return "%25";
    return std::string(1, c);
}

std::string unescaped(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        const std::string_view rest = text.substr(i, 3);
        if (rest == "%2F" || rest == "%25") {
            out += rest == "%2F" ? '/' : '%';
            // The loop's own step passes the third character of the escape.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// ".20270103-235959" or ".20270103-235959-2", as backup_file_name ends a
// name before ".bak".
bool is_stamp(std::string_view stamp) {
    // The shortest stamp is 16 characters: a dot, eight digits, a dash and six digits.
    if (stamp.size() < 16 || stamp[0] != '.' || stamp[9] != '-') return false;
    for (size_t i = 1; i < stamp.size(); ++i) {
        const bool digit = stamp[i] >= '0' && stamp[i] <= '9';
        // A second dash is allowed only at index 16 and only with something after it, so
        // ".20270103-235959-" is refused.
        if (!digit && !(i == 9 || (i == 16 && stamp.size() > 17))) return false;
    }
    return stamp.size() == 16 || stamp[16] == '-';
}

// The path of the file a backup's name says it keeps; false for a name
// that is no backup's.
bool list_of_backup(std::string_view name, std::string& list) {
    if (name.size() <= kBackupEnd.size() || name.substr(name.size() - kBackupEnd.size()) != kBackupEnd) return false;
    name.remove_suffix(kBackupEnd.size());
    // A stamp has no dot but its first, so the last dot starts it and dots in the list's own name
    // survive: "%2Fa.txt.20270103-235959.bak" gives "/a.txt".
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || !is_stamp(name.substr(dot))) return false;
    list = unescaped(name.substr(0, dot));
    return true;
}

// What a message box can show of the file's name: its last part in code
// page 437, '?' for what it has not, the end of it when it is long.
std::string box_note(const std::string& list) {
    // Without a '/', rfind gives npos, and adding 1 wraps to 0, which takes the whole name.
    const std::string_view name = std::string_view(list).substr(list.rfind('/') + 1);
    std::string shown;
    for (size_t at = 0; at < name.size();) {
        char32_t c = 0;
        const int length = decode_utf8(name.substr(at), &c);
        // A byte that does not decode counts as one character, so the loop always moves on.
        if (length <= 0) {
            shown += '?';
            ++at;
            continue;
        }
        const std::optional<uint8_t> byte =
            c < 0x80 ? std::optional<uint8_t>(static_cast<uint8_t>(c)) : unicode_to_cp437(c);
        shown += byte && *byte >= 0x20 ? static_cast<char>(*byte) : '?';
        at += static_cast<size_t>(length);
    }
    // The fixed words take 30 characters and the full stop one, so 27 more make 58. A name of 40
    // characters shows as "..." and its last 24.
    constexpr size_t kMostShown = 27;  // the box holds 60 characters
    if (shown.size() > kMostShown)
        shown = std::string(kCutPath) + shown.substr(shown.size() - (kMostShown - kCutPath.size()));
    return "A killed run left a backup of " + shown + ".";
}

}  // namespace

// Only absolute paths count: a relative XDG_STATE_HOME or HOME is passed over, and the user
// database is asked last. Empty when none of them gives one.
std::string backup_dir_path() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/koz";
    std::string home;
    if (const char* env_home = std::getenv("HOME"); env_home != nullptr && env_home[0] == '/') home = env_home;
    else if (const passwd* user = getpwuid(geteuid()); user != nullptr && user->pw_dir != nullptr) home = user->pw_dir;
    if (home.empty() || home[0] != '/') return "";
    return home + "/.local/state/koz";
}

// The caller owns the descriptor returned; -1 means there is no usable directory.
int open_backup_dir(bool make) {
    const std::string path = backup_dir_path();
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    if (make) make_backup_dirs(path);
    UniqueFd dir(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir.valid()) return -1;
    struct stat st {};
    if (fstat(dir.get(), &st) != 0) return -1;
    // Tested on the open descriptor, so the directory checked is the one used. It must belong to
    // the effective user and give group and others nothing: 0700 passes, 0750 does not.
    if (st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        errno = EACCES;
        return -1;
    }
    return dir.release();
}

std::string backup_file_name(std::string_view host_path, std::time_t when, int attempt) {
    char stamp[48] = {};
    struct tm local {};
    localtime_r(&when, &local);
    std::strftime(stamp, sizeof stamp, ".%Y%m%d-%H%M%S", &local);
    std::string end = stamp;
    // The first attempt has no number; attempt 1 ends in "-2".
    if (attempt > 0) end += "-" + std::to_string(attempt + 1);
    end += kBackupEnd;
    std::string path;
    for (const char c : host_path) path += escaped_byte(c);
    // With a NAME_MAX of 255 and a 20-character end, 235 bytes are left for the path.
    const size_t room = NAME_MAX - end.size();
    if (path.size() > room) {
        // Its end, from a '/' on where one is left, else from a whole
        // escape (every '%' begins one).
        size_t from = path.size() - (room - kCutPath.size());
        // The cut must not split an escape. If '%' is just before it, two characters of the escape
        // remain to be skipped; if '%' is two before, one remains. The path is longer than the
        // room, so from is at least 4 and both looks back stay inside it.
        if (path[from - 1] == '%') from += 2;
        else if (path[from - 2] == '%') from += 1;
        const size_t slash = path.find("%2F", from);
        path = std::string(kCutPath) + path.substr(slash != std::string::npos ? slash : from);
    }
    return path + end;
}

std::vector<LeftBackup> left_backups() {
    std::vector<LeftBackup> found;
    const int dir_fd = open_backup_dir(false);
    if (dir_fd < 0) return found;
    // On success the stream owns dir_fd, and closedir closes it; until then the number still
    // serves openat. On failure it has to be closed here.
    DIR* dir = fdopendir(dir_fd);
    if (dir == nullptr) {
        close(dir_fd);
        return found;
    }
    const std::string dir_path = backup_dir_path();
    while (const dirent* entry = readdir(dir)) {
        std::string list;
        if (!list_of_backup(entry->d_name, list)) continue;
        // Without O_NONBLOCK, opening a FIFO with a matching name would wait for a writer. The
        // file type is known only after the open, from fstat.
        UniqueFd backup(openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat st {};
        if (!backup.valid() || fstat(backup.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // Locked: a run writing its list now, not one that was killed.
        if (flock(backup.get(), LOCK_SH | LOCK_NB) != 0) continue;
        found.push_back({list, dir_path + "/" + entry->d_name});
    }
    closedir(dir);
    // readdir promises no order; sorting by path makes the order of the notes repeatable.
    std::sort(found.begin(), found.end(), [](const LeftBackup& a, const LeftBackup& b) { return a.backup < b.backup; });
    return found;
}

// Starts from an empty set, so a second call does not double the notes. The full paths go to
// stderr, while the notes keep only what fits a box.
void tell_left_backups() {
    backup_notes().clear();
    for (const LeftBackup& left : left_backups()) {
        std::fprintf(stderr, "koz: a backup of %s from a run that was killed is at %s; the list may be incomplete.\n",
                     left.list.c_str(), left.backup.c_str());
        backup_notes().push_back(box_note(left.list));
    }
    std::fflush(stderr);
}

void forget_left_backups() { backup_notes().clear(); }

}  // namespace plat

// The pointer lasts until the notes are next rebuilt or forgotten. Counting up from 0 until
// nullptr visits them all.
const char* dos_left_backup_note(int index) {
    const std::vector<std::string>& notes = plat::backup_notes();
    return index >= 0 && static_cast<size_t>(index) < notes.size() ? notes[static_cast<size_t>(index)].c_str()
                                                                   : nullptr;
}
