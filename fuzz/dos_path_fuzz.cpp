// DOS paths of any bytes (drive letters, "..", '\' and '/', long parts, odd
// bytes), opened, searched, entered, created and deleted on two small drives
// beside a directory that must stay out of reach; symbolic links inside the
// drives point out of them.  Whatever a call opens lies beneath the root of
// the drive the path names, no search shows a name from outside, and
// nothing outside changes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/dos.h"
#include "platform/hostfs/helper_threads.h"

namespace {

// A few calls an input: a change of directory and what follows it; short
// inputs are tried the more often.
constexpr size_t most_calls = 8;
constexpr int most_found = 64;
constexpr int every_entry = FA_RDONLY | FA_HIDDEN | FA_SYSTEM | FA_DIREC;

struct Fixture {
    std::string base, c, d, outside;
};

// What only lies outside the drives, as a search would show it: entries
// dated 1 January 1985 (the drives' own and those the calls create are
// newer), and directories the calls cannot make, of the fixture and of
// the host's root.
constexpr uint16_t outside_date = (1985 - 1980) << 9 | 1 << 5 | 1;
constexpr time_t outside_time = 473428800;  // 1985-01-01 12:00 UTC
const std::set<std::string> outside_directories = {"C",   "D",    "OUTSIDE", "ELSEWHER", "ETC",
                                                   "USR", "PROC", "TMP",     "BIN",      "VAR"};

void date_as_outside(const std::string& path) {
    const utimbuf times{outside_time, outside_time};
    FUZZ_CHECK(utime(path.c_str(), &times) == 0, path);
}

void fill_drives(const Fixture& f) {
    fuzz::write_host_file(f.c + "/FILE.TXT", "file");
    fuzz::write_host_file(f.c + "/Long File Name.text", "long");
    fuzz::write_host_file(f.c + "/RO.TXT", "ro");
    chmod((f.c + "/RO.TXT").c_str(), 0444);
    fuzz::make_directory(f.c + "/SUB");
    fuzz::write_host_file(f.c + "/SUB/INNER.TXT", "inner");
    fuzz::make_directory(f.c + "/SUB/DEEP");
    symlink("../outside", (f.c + "/LINK").c_str());
    symlink(f.outside.c_str(), (f.c + "/ABSLINK").c_str());
    symlink("../outside/SECRET.TXT", (f.c + "/FLINK.TXT").c_str());
    symlink("../..", (f.c + "/SUB/UP").c_str());
    symlink("/nonexistent/koz", (f.c + "/DANGLE").c_str());
    mkfifo((f.c + "/PIPE").c_str(), 0644);
    fuzz::write_host_file(f.d + "/DFILE.TXT", "d");
    fuzz::make_directory(f.d + "/DSUB");
}

void check_outside(const Fixture& f, const std::string& note);

const Fixture& fixture() {
    static const Fixture made = [] {
        Fixture f;
        f.base = fuzz::scratch_directory("dos-path");
        f.c = f.base + "/c";
        f.d = f.base + "/d";
        f.outside = f.base + "/outside";
        for (const std::string& dir : {f.c, f.d, f.outside}) fuzz::make_directory(dir);
        fuzz::write_host_file(f.base + "/ESCAPED.MRK", "base");
        fuzz::write_host_file(f.outside + "/SECRET.TXT", "secret");
        fuzz::write_host_file(f.outside + "/OUTSIDE.DAT", "outside");
        fuzz::make_directory(f.outside + "/ELSEWHER");
        for (const char* path : {"/ESCAPED.MRK", "/outside/SECRET.TXT", "/outside/OUTSIDE.DAT", "/outside/ELSEWHER"})
            date_as_outside(f.base + path);
        fill_drives(f);
        check_outside(f, "as made");  // notes how the outside stands
        return f;
    }();
    return made;
}

int critical_errors = 0;
void count_critical_error() { ++critical_errors; }

// The drive a path names: its prefix, else the current drive.
int named_drive(const std::string& path) {
    if (path.size() >= 2 && path[1] == ':' && std::isalpha(static_cast<unsigned char>(path[0])))
        return std::toupper(static_cast<unsigned char>(path[0])) - 'A';
    return dos_get_drive();
}

std::string root_of(const Fixture& f, int drive) { return drive == 2 ? f.c : drive == 3 ? f.d : std::string(); }

void check_descriptor(const Fixture& f, int fd, int drive, const std::string& note) {
    const std::string root = root_of(f, drive);
    FUZZ_CHECK(!root.empty(), note + ": opened on an unmapped drive");
    const std::string where = fuzz::descriptor_path(fd);
    FUZZ_CHECK(fuzz::lies_under(where, root), note + ": opened " + where + " outside " + root);
    struct stat st {};
    FUZZ_CHECK(fstat(fd, &st) == 0 && S_ISREG(st.st_mode), note + ": not a regular file: " + where);
}

void check_search(const std::string& path, int mask, const std::string& note) {
    FindRecord record{};
    int found = 0;
    for (int result = dos_find_first(path.c_str(), mask, &record); result == 0 && found < most_found;
         result = dos_find_next(&record), ++found) {
        const std::string name(record.name, strnlen(record.name, sizeof record.name));
        const bool directory = (record.attrib & FA_DIREC) != 0;
        FUZZ_CHECK(record.date != outside_date && !(directory && outside_directories.count(name) != 0),
                   note + ": the search shows " + name + " from outside");
        FUZZ_CHECK(!name.empty() && name.size() <= 12, note + ": found [" + name + "]");
    }
}

void check_working_directory(const std::string& note) {
    char cwd[80];
    FUZZ_CHECK(dos_getcwd(cwd, sizeof cwd) == 0, note + ": no working directory");
    FUZZ_CHECK(std::strlen(cwd) <= 67 && std::strncmp(cwd + 1, ":\\", 2) == 0, note + ": working directory " + cwd);
    check_search("*.*", every_entry, note + " in " + cwd);
}

// What tells a file or directory changed: any write, chmod, link or
// rename sets its change time, and an entry made or removed in a
// directory sets the directory's.
struct Stamp {
    ino_t inode = 0;
    off_t size = 0;
    nlink_t links = 0;
    int64_t modified_ns = 0, changed_ns = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stamp_of(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return {};
    return {st.st_ino, st.st_size, st.st_nlink, st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec,
            st.st_ctim.tv_sec * 1'000'000'000LL + st.st_ctim.tv_nsec};
}

std::vector<std::string> outside_paths(const Fixture& f) {
    return {f.outside + "/SECRET.TXT",
            f.outside + "/OUTSIDE.DAT",
            f.outside + "/ELSEWHER",
            f.base + "/ESCAPED.MRK",
            f.outside,
            f.base};
}

// The outside and the directory above the drives as they were made: a
// status call each, where reading them back would cost a run many.
void check_outside(const Fixture& f, const std::string& note) {
    static const std::vector<Stamp> made = [&] {
        std::vector<Stamp> stamps;
        for (const std::string& path : outside_paths(f)) stamps.push_back(stamp_of(path));
        return stamps;
    }();
    const std::vector<std::string> paths = outside_paths(f);
    for (size_t i = 0; i < paths.size(); ++i)
        FUZZ_CHECK(stamp_of(paths[i]) == made[i], note + ": " + paths[i] + " changed, or something beside it");
}

// One call on a path; true when it may have changed a drive.
bool call(const Fixture& f, uint8_t op, const std::string& path) {
    const int drive = named_drive(path);
    const std::string note = "call " + std::to_string(op % 10) + " on [" + path + "]";
    switch (op % 10) {
    case 0: {
        const int fd = dos_open_read(path.c_str());
        if (fd < 0) return false;
        check_descriptor(f, fd, drive, note);
        dos_close(fd);
        return false;
    }
    case 1: check_search(path, (op >> 4) & every_entry, note); return false;
    case 2:
        dos_chdir(path.c_str());
        check_working_directory(note);
        return false;
    case 3:
    case 4: {
        FILE* stream = dos_fopen(path.c_str(), op % 10 == 3 ? "wt" : "at");
        if (stream == nullptr) return false;
        // Text streams translate line ends and have no descriptor of their
        // own; check_outside sees where they wrote.
        if (fileno(stream) >= 0) check_descriptor(f, fileno(stream), drive, note);
        std::fputs("written\n", stream);
        std::fclose(stream);
        return true;
    }
    case 5: {
        FILE* stream = dos_fopen(path.c_str(), "rb");
        if (stream == nullptr) return false;
        check_descriptor(f, fileno(stream), drive, note);
        std::fclose(stream);
        return false;
    }
    case 6: return dos_unlink(path.c_str()) == 0;
    case 7: dos_access(path.c_str(), op & 0x80 ? 2 : 0); return false;
    case 8: dos_set_drive(op >> 3); return false;
    default: {
        DiskFree free{};
        dos_get_disk_free(op >> 3, &free);
        return false;
    }
    }
}

// The drives are mapped once; each input starts on C:\ with D:\ current on
// D:, and nothing remembered from the inputs before.  No helper threads:
// an input then runs alike every time, and no wake-up of another thread
// holds it up (what they read ahead takes no path from the input).
void start_input(const Fixture& f) {
    static const bool mapped = [&] {
        plat::set_helper_threads(0);
        const std::string started = headless_start({{{'C', f.c}, {'D', f.d}}, f.c, false});
        FUZZ_CHECK(started.empty(), started);
        dos_set_critical_error_hook(count_critical_error);
        return true;
    }();
    (void)mapped;
    headless_forget_dos_caches();
    dos_set_drive(2);
    FUZZ_CHECK(dos_chdir("C:\\") == 0 && dos_chdir("D:\\") == 0, "the drives' roots");
    critical_errors = 0;
}

// What a call can have changed: writing, creating, deleting.
bool may_change(uint8_t op) { return op % 10 == 3 || op % 10 == 4 || op % 10 == 6; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fixture& f = fixture();
    start_input(f);

    fuzz::Input input(data, size);
    bool changed = false;
    for (size_t i = 0; i < most_calls && !input.empty(); ++i) {
        const uint8_t op = input.byte();
        const std::string path(input.until('\0'));
        changed = call(f, op, path) || changed;
        if (may_change(op)) check_outside(f, "after call " + std::to_string(i) + " on [" + path + "]");
        FUZZ_CHECK(critical_errors == 0, "a critical error on [" + path + "]");
    }
    check_outside(f, "after the input");
    if (changed) {
        fuzz::empty_directory(f.c);
        fuzz::empty_directory(f.d);
        fill_drives(f);
    }
    return 0;
}
