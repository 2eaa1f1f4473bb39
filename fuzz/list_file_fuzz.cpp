// The list file over any records: names and directories as a scan makes
// them, any sizes, dates, times and groups, any list order, either mode.
// The file written through the text stream is the header and one line per
// listed file, every line ending in CR LF, entry lines of fixed width
// (wider only by a size or a group too wide for its column).
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/driver.h"
#include "core/driver_state_writes.h"
#include "core/file_table_writes.h"
#include "core/output_state_writes.h"
#include "dialogs/scan_mask.h"
#include "fuzz_support.h"
#include "output/list_file.h"
#include "output/output_dialog.h"
#include "scan/file_table.h"

namespace {

constexpr size_t most_files = 300;
constexpr size_t most_dirs = 40;
constexpr size_t entry_width = 122;  // without CR LF
constexpr size_t header_lines = 9;
constexpr size_t longest_walked_path = 67;
constexpr char name_chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!#$%&'()-@^_`{}~";

struct Fixture {
    std::string drive;
};

const Fixture& fixture() {
    static const Fixture made = [] { return Fixture{fuzz::scratch_directory("list-file")}; }();
    return made;
}

// An 8.3 name as find-first reports them, from the input's bytes.
std::string dos_name(fuzz::Input& input) {
    const uint8_t shape = input.byte();
    const size_t base = 1 + shape % 8, ext = (shape >> 3) % 4;
    std::string name;
    for (size_t i = 0; i < base; ++i) name += name_chars[input.byte() % (sizeof name_chars - 1)];
    if (ext > 0) name += '.';
    for (size_t i = 0; i < ext; ++i) name += name_chars[input.byte() % (sizeof name_chars - 1)];
    return name;
}

// The directories a walk can make: below the drive record or another one,
// with a full path the walk still enters.
std::vector<int32_t> make_directories(fuzz::Input& input, const std::vector<int32_t>& drives) {
    std::vector<int32_t> dirs(drives);
    std::vector<size_t> path_length(drives.size(), 3);  // "C:\"
    const size_t count = input.byte() % most_dirs;
    for (size_t i = 0; i < count; ++i) {
        const size_t parent = input.byte() % dirs.size();
        const std::string name = dos_name(input);
        if (path_length[parent] + name.size() > longest_walked_path) continue;
        dirs.push_back(add_dir_entry(dirs[parent], name.c_str()));
        path_length.push_back(path_length[parent] + name.size() + 1);
    }
    return dirs;
}

void add_files(fuzz::Input& input, const std::vector<int32_t>& dirs) {
    const size_t count = input.word() % most_files;
    for (size_t i = 0; i < count && !input.empty(); ++i) {
        FindRecord found{};
        const int32_t dir = dirs[input.byte() % dirs.size()];
        found.attrib = static_cast<uint8_t>(input.byte() & ~FA_DIREC);
        found.time = input.word();
        found.date = input.word();
        // Mostly sizes a disk holds, now and then any 64-bit value.
        const uint64_t size = input.qword();
        found.size = (size & 1) ? static_cast<int64_t>(size) : static_cast<int64_t>(size >> 24);
        std::snprintf(found.name, sizeof found.name, "%s", dos_name(input).c_str());
        add_file_entry(dir, &found.attrib, DosFileId{});
    }
}

// The listed positions and their groups: any FileIndex position, any order.
void make_list(fuzz::Input& input) {
    build_index();
    if (file_count == 0) return;
    writable::dup_count = static_cast<int32_t>(input.word() % (file_count + 1));
    for (int32_t k = 0; k < dup_count; ++k) {
        writable::DupList[k] = static_cast<int32_t>(input.word() % file_count);
        writable_listed_file(k)->group = input.dword();
    }
}

std::string list_path(fuzz::Input& input) {
    std::string path(input.bytes(input.byte() % LIST_PATH_BYTES));
    for (char& c : path) c = path_chars[static_cast<unsigned char>(c) % std::strlen(path_chars)];
    return path;
}

// The width a size or a group takes beyond its column.
size_t overflow(long long value, int column) {
    const int printed = std::snprintf(nullptr, 0, "% lld", value);
    return printed > column ? static_cast<size_t>(printed - column) : 0;
}

void check_lines(const std::string& file, const std::string& path) {
    std::vector<std::string> lines;
    size_t from = 0;
    for (size_t end = file.find('\n'); end != std::string::npos; end = file.find('\n', from)) {
        FUZZ_CHECK(end > from && file[end - 1] == '\r', "a line feed without its CR at " + std::to_string(end));
        lines.push_back(file.substr(from, end - 1 - from));
        from = end + 1;
    }
    FUZZ_CHECK(from == file.size(), "the file ends inside a line");
    for (const std::string& line : lines)
        FUZZ_CHECK(line.find('\r') == std::string::npos, "a CR inside a line: " + line);
    FUZZ_CHECK(lines.size() == header_lines + static_cast<size_t>(dup_count),
               std::to_string(lines.size()) + " lines for " + std::to_string(dup_count) + " entries");
    FUZZ_CHECK(lines[2].find(" " + path + " created on ") != std::string::npos, "creation line: " + lines[2]);
    for (int32_t k = 0; k < dup_count; ++k) {
        const std::string& line = lines[header_lines + static_cast<size_t>(k)];
        const FileEntry* entry = listed_file(k);
        const long long size = entry->size;
        const int group = static_cast<int>(entry->group);
        const size_t width = entry_width + overflow(size, 10) + overflow(group, 5);
        FUZZ_CHECK(line.size() == width, "entry " + std::to_string(k) + " is " + std::to_string(line.size()) +
                                             " wide, not " + std::to_string(width) + ": " + line);
        const std::string name(entry->name);
        FUZZ_CHECK(line.compare(0, name.size(), name) == 0 && line.find_first_not_of(' ', name.size()) == 14,
                   "entry " + std::to_string(k) + " name column: " + line);
        FUZZ_CHECK(line.compare(14, 2, "C:") == 0 || line.compare(14, 2, "D:") == 0,
                   "entry " + std::to_string(k) + " path column: " + line);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fixture& f = fixture();
    // Started once; each input makes its own table.
    static const bool started = [&] {
        fuzz::start_program({{{'C', f.drive}}, f.drive, false});
        headless_set_clock(946684800 + 86400 * 123);
        return true;
    }();
    (void)started;
    headless_fail_writes(false);
    table_reset();
    fuzz::Input input(data, size);
    const uint8_t flags = input.byte();
    writable::ScanMode = (flags & 1) ? MODE_ALIAS : MODE_NAME;
    const std::string path = list_path(input);
    std::snprintf(writable::list_file_path, sizeof list_file_path, "%s", path.c_str());

    const std::vector<int32_t> drives = {add_dir_entry(0, "C:"), add_dir_entry(0, "D:")};
    add_files(input, make_directories(input, drives));
    make_list(input);

    FILE* stream = dos_fopen("C:\\LIST.OUT", "wt");
    FUZZ_CHECK(stream != nullptr, "the list file cannot be made");
    headless_fail_writes((flags & 2) != 0);
    const bool header = write_list_header(stream);
    const bool entries = header && write_list_entries(stream);
    const bool closed = std::fclose(stream) == 0;
    if (flags & 2) {
        FUZZ_CHECK(!(header && entries && closed), "every write failed and nobody noticed");
        return 0;
    }
    FUZZ_CHECK(header && entries && closed, "a write failed on a disk with room");
    check_lines(fuzz::read_host_file(f.drive + "/LIST.OUT"), path);
    return 0;
}
