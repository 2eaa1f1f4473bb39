/*
 * Cuts fuzz input into values and text, prepares scratch directories on the host, and brings the
 * program to a known state for the fuzz targets. Failed checks and failed setup calls go through
 * one function that prints and aborts, so callers carry on without error codes. Input holds just a
 * shrinking view: the caller's buffer must outlive it and the pieces it hands out. Scratch
 * directories are remembered in one shared list that an exit handler walks.
 */
#include "fuzz_support.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/program_state.h"
#include "platform/winkit.h"
#include "scan/file_table.h"
#include "support/popup_table.h"
#include "ui/keyboard.h"
#include "ui/main_screen.h"
#include "ui/popup_images.h"
#include "ui/popups.h"
#include "ui/tone.h"
#include "ui/tone_writes.h"

namespace fuzz {

void fail(const char* condition, const std::string& note, const char* file, int line) {
    std::fprintf(stderr, "\n%s:%d: fuzz check failed: %s\n  %s\n", file, line, condition, note.c_str());
    std::fflush(stderr);
    // abort runs no exit handlers, so the scratch directories of a failed run stay on disk for
    // inspection.
    std::abort();
}

uint8_t Input::byte() {
    if (rest_.empty()) return 0;
    const auto value = static_cast<uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return value;
}

uint16_t Input::word() { return static_cast<uint16_t>(byte() | byte() << 8); }
uint32_t Input::dword() { return word() | static_cast<uint32_t>(word()) << 16; }
uint64_t Input::qword() { return dword() | static_cast<uint64_t>(dword()) << 32; }

std::string_view Input::until(char separator) {
    const size_t end = rest_.find(separator);
    const std::string_view piece = rest_.substr(0, end);
    // npos + 1 would wrap to 0 and consume nothing, so a missing separator drops the whole rest
    // instead. With "ab,c" and ',' end is 2: "ab" is returned and 3 characters go.
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return piece;
}

std::string_view Input::bytes(size_t count) {
    const std::string_view piece = rest_.substr(0, count);
    // substr has already cut count to what is left; removing count itself could run past the end,
    // which is undefined.
    rest_.remove_prefix(piece.size());
    return piece;
}

std::string_view Input::all() { return bytes(rest_.size()); }

std::vector<std::string> split(std::string_view text, char separator, size_t most) {
    std::vector<std::string> pieces;
    // One place is held back for the rest: "a/b/c" with most 2 gives "a" and "b/c". At least one
    // piece comes back, even for empty text or a most of 0.
    while (pieces.size() + 1 < most) {
        const size_t end = text.find(separator);
        if (end == std::string_view::npos) break;
        pieces.emplace_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    pieces.emplace_back(text);
    return pieces;
}

namespace {

std::vector<std::string>& scratch_directories() {
    static std::vector<std::string> made;
    return made;
}

void remove_scratch_directories() {
    // With an error code remove_all reports failures quietly, so one stubborn directory doesn't
    // keep the others from being removed.
    std::error_code ignored;
    for (const std::string& dir : scratch_directories()) std::filesystem::remove_all(dir, ignored);
}

}  // namespace

// A filesystem in memory where there is one: on a disk, removing the files
// of each input waits for the disk and costs most of the run.
std::string scratch_base() {
    struct statfs fs {};
    if (statfs("/dev/shm", &fs) == 0 && fs.f_type == TMPFS_MAGIC && access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return "/tmp";
}

std::string scratch_directory(const char* what) {
    std::string pattern = scratch_base() + "/koz-fuzz-" + what + "-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern holds the real name from here on.
    if (mkdtemp(pattern.data()) == nullptr) fail("mkdtemp", pattern, __FILE__, __LINE__);
    char canonical[PATH_MAX];
    if (realpath(pattern.c_str(), canonical) == nullptr) fail("realpath", pattern, __FILE__, __LINE__);
    // The handler is registered once, with the first directory. The call in this condition
    // constructs the list before atexit, so the list is destroyed after the handler has used it.
    if (scratch_directories().empty()) std::atexit(remove_scratch_directories);
    scratch_directories().emplace_back(canonical);
    return canonical;
}

void make_directory(const std::string& path) {
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) fail("mkdir", path, __FILE__, __LINE__);
}

void write_host_file(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this catches it too.
    if (!out) fail("write", path, __FILE__, __LINE__);
}

// A file that can't be opened reads as an empty string, not as a failure.
std::string read_host_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void empty_directory(const std::string& path) {
    // Owner write bits may have been cleared; root removes anyway.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(path, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

std::string descriptor_path(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[PATH_MAX + 1];
    const ssize_t length = readlink(link, target, PATH_MAX);
    if (length < 0) fail("readlink", link, __FILE__, __LINE__);
    // readlink writes no terminating NUL, so the length has to come from its result.
    return std::string(target, static_cast<size_t>(length));
}

bool lies_under(const std::string& path, const std::string& root) {
    // The '/' test keeps siblings out: "/tmp/ab" starts with "/tmp/a" but doesn't lie under it.
    // Root must come without a trailing slash.
    return path == root ||
           (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/');
}

void start_program(const HeadlessConfig& config) {
    reset_popup_table();  // each input starts as the program does
    const std::string started = headless_start(config);
    FUZZ_CHECK(started.empty(), started);
    headless_instant_delays(true);  // tones are recorded, never waited for
    writable::adapter_type = config.mono ? 1 : 4;
    FUZZ_CHECK(register_viewer_popups() == 0, "viewer popups");
    FUZZ_CHECK(register_popups() == 0, "popups");
    FUZZ_CHECK(register_keep_popup() == 0, "keep popup");
    reset_program_state();
    FUZZ_CHECK(win_init(-1, 3, 10, 1) == 0, "window kit");
    build_main_screen();
    clear_key_queue();
    FUZZ_CHECK(table_allocate(), "file table");
    table_reset();
}

}  // namespace fuzz
