// Holds for the end-to-end tests' build of koz: the program stops at the
// moments the environment names until the test lets it go on, so that
// "during a scan" or "while the files are read" is true on any machine.
//
//   KOZ_TEST_HOLDS=find:\D50\*.*;open:\ONE.DAT;read:1048576   the moments
//   KOZ_TEST_HOLD_DIR=/tmp/holds                                where each is reported
//
// A moment is a directory about to be searched (find) or a file about to be
// opened for reading (open), named by the end of its DOS path, a read from
// that offset or beyond (read: on any thread; helper-read: on one of the
// platform's helper threads, while the main thread goes on), a stream's
// write to its file from that offset or beyond (write: a list file, say),
// the copy of a file's old contents from that offset or beyond (copy: into
// the backup of a list written in place, or into an appended list made
// beside the old one), or a file checked and about to be deleted (remove,
// by its DOS path).
// Each holds the program once, the first time it comes.  Held at moment N (counted
// from 0 in the list), the program writes N.held into the directory and
// waits until the test removes it.  While it waits on the main thread it
// keeps looking at the keyboard as every long operation does, so the
// screen follows the terminal's size and keys typed meanwhile are kept.
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/bios.h"
#include "platform/runtime/seams.h"

namespace {

struct Hold {
    plat::HoldPoint where;
    std::string path_end;  // find, open
    int64_t offset = 0;    // read
    bool helper_only = false;
    bool reached = false;
};

struct Holds {
    std::mutex mutex;
    std::vector<Hold> points;
    std::string dir;
    std::thread::id main_thread;
};

Holds& holds() {
    static Holds state;
    return state;
}

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool parse_point(std::string_view text, Hold& out) {
    const size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view kind = text.substr(0, colon);
    const std::string_view value = text.substr(colon + 1);
    if (kind == "read" || kind == "helper-read" || kind == "write" || kind == "copy") {
        out.where = kind == "write"  ? plat::HoldPoint::write_file
                    : kind == "copy" ? plat::HoldPoint::copy_file
                                     : plat::HoldPoint::read_file;
        out.helper_only = kind == "helper-read";
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), out.offset);
        return error == std::errc{} && end == value.data() + value.size();
    }
    if (kind == "find") out.where = plat::HoldPoint::find_first;
    else if (kind == "open") out.where = plat::HoldPoint::open_file;
    else if (kind == "remove") out.where = plat::HoldPoint::remove_file;
    else return false;
    out.path_end = std::string(value);
    return !out.path_end.empty();
}

bool is_moment(const Hold& point, plat::HoldPoint where, const char* dos_path, int64_t offset, bool main_thread) {
    if (point.reached || point.where != where) return false;
    // A moment named by a path has the path's end; one named by an offset none.
    if (point.path_end.empty()) return offset >= point.offset && !(point.helper_only && main_thread);
    return ends_with(dos_path, point.path_end);
}

// The first moment not yet reached that this call is, or -1.
int claim(plat::HoldPoint where, const char* dos_path, int64_t offset, bool main_thread) {
    Holds& h = holds();
    std::lock_guard lock(h.mutex);
    for (size_t i = 0; i < h.points.size(); ++i) {
        Hold& point = h.points[i];
        if (!is_moment(point, where, dos_path, offset, main_thread)) continue;
        point.reached = true;
        return static_cast<int>(i);
    }
    return -1;
}

// Written whole under its name: the test may look at any moment.
void report_held(const std::string& file, const char* dos_path, int64_t offset) {
    const std::string partial = file + ".partial";
    if (FILE* out = std::fopen(partial.c_str(), "w")) {
        std::fprintf(out, "%s at %lld\n", dos_path != nullptr ? dos_path : "a file", static_cast<long long>(offset));
        std::fclose(out);
        std::rename(partial.c_str(), file.c_str());
    }
}

void hold(plat::HoldPoint where, const char* dos_path, int64_t offset) {
    const bool main_thread = std::this_thread::get_id() == holds().main_thread;
    const int index = claim(where, dos_path, offset, main_thread);
    if (index < 0) return;
    const std::string file = holds().dir + "/" + std::to_string(index) + ".held";
    report_held(file, dos_path, offset);
    while (access(file.c_str(), F_OK) == 0) {
        if (main_thread) bios_key_ready();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Static initialisation runs on the main thread, before main.
[[maybe_unused]] const bool installed = [] {
    const char* points = std::getenv("KOZ_TEST_HOLDS");
    const char* dir = std::getenv("KOZ_TEST_HOLD_DIR");
    if (points == nullptr || dir == nullptr) return false;
    Holds& h = holds();
    h.dir = dir;
    h.main_thread = std::this_thread::get_id();
    std::string_view rest = points;
    while (!rest.empty()) {
        const size_t end = std::min(rest.find(';'), rest.size());
        Hold point;
        if (!parse_point(rest.substr(0, end), point)) {
            std::fprintf(stderr, "KOZ_TEST_HOLDS: cannot read \"%.*s\"\n", static_cast<int>(end), rest.data());
            std::exit(1);
        }
        h.points.push_back(point);
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    plat::seams().hold = hold;
    return true;
}();

}  // namespace
