#include "output/host_list.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "core/file_table_state.h"
#include "core/identify_state.h"
#include "core/output_state.h"
#include "core/output_state_writes.h"
#include "output/host_list_format.h"
#include "platform/dos.h"
#include "scan/keep_rule.h"

namespace {

constexpr int full_path_bytes = 81;  // a full path is at most 80 characters

// A host list being written.
struct HostList {
    std::string file;
    bool nul_records = false;
    FILE* stream = nullptr;
    int write_error = 0;  // the first write that failed, as errno
    uint32_t group = 0;
    std::vector<HostListedFile> files;      // the group's, for one JSON line
    std::vector<const FileEntry*> entries;  // their records, for the rule
    std::optional<KeepRule> keep;           // --keep's
    size_t left_out = 0;
    size_t in_images = 0;  // left out of NUL records, which name host files only
};

void put(HostList& list, const std::string& bytes) {
    if (list.write_error == 0 && std::fwrite(bytes.data(), 1, bytes.size(), list.stream) != bytes.size())
        list.write_error = errno != 0 ? errno : EIO;
}

// The copy kept is one of those named, so each group keeps one copy that
// is still what the scan found.
void end_group(HostList& list) {
    if (!list.nul_records && !list.files.empty()) {
        const int32_t kept = list.keep ? kept_copy(list.entries, {*list.keep, 0}) : -1;
        if (kept >= 0) list.files[static_cast<size_t>(kept)].keep = true;
        put(list, json_group_line(list.group, list.files));
    }
    list.files.clear();
    list.entries.clear();
}

std::string named(const HostList& list) { return list.file == "-" ? "on standard output" : list.file; }

// Said once the terminal is given back: what a failed list or a file left
// out means is for whoever reads the list.
bool fail_for(const std::string& line) {
    if (!host_list_failure_told) {
        writable::host_list_failure_told = true;
        dos_note_at_exit(line.c_str());
    }
    return false;
}

bool fail(const HostList& list, int err) {
    const char* why = err == ELOOP ? "it is not a regular file" : std::strerror(err);
    return fail_for("koz: the host list " + named(list) + " could not be written: " + why + ".");
}

// A script deletes what --keep does not mark: a group without its mark
// would lose every copy.  A group of equal names holds no copies to keep
// one of.
bool refuse_keep(const HostList& list, const char* rule) {
    if (!list.keep)
        return fail_for("koz: --keep=" + std::string(rule) + " is no rule: the host list " + named(list) +
                        " was not written.");
    return fail_for(
        "koz: --keep keeps one of each group's copies, and a list made by names (not /m=alias) has none: "
        "the host list " +
        named(list) + " was not written.");
}

std::string listed_files(size_t count) {
    return std::to_string(count) + (count == 1 ? " listed file" : " listed files");
}

void tell_left_out(const HostList& list) {
    if ((list.left_out == 0 && list.in_images == 0) || host_list_left_out_told) return;
    writable::host_list_left_out_told = true;
    if (list.left_out != 0) {
        const std::string line = "koz: " + listed_files(list.left_out) + (list.left_out == 1 ? " is" : " are") +
                                 " not in the host list " + named(list) + ": replaced, changed or gone since the scan.";
        dos_note_at_exit(line.c_str());
    }
    if (list.in_images != 0) {
        const std::string line = "koz: " + listed_files(list.in_images) + (list.in_images == 1 ? " lies" : " lie") +
                                 " in disk images and " + (list.in_images == 1 ? "is" : "are") +
                                 " not in the host list " + named(list) + ": its records name host files only.";
        dos_note_at_exit(line.c_str());
    }
}

// The host file the listed file is, or the disk image it lies in.
int host_place(const char* dos_path, const FileEntry* entry, bool in_image, char* out, size_t room) {
    return (in_image ? dos_host_image : dos_host_path)(dos_path, entry->file_id, entry->size, entry->date, entry->time,
                                                       out, room);
}

// The next listed file, if it is still what the scan found.
void add(HostList& list, const FileEntry* entry) {
    if (entry->group != list.group) end_group(list);
    list.group = entry->group;
    const bool in_image = dos_drive_is_image(drive_of(entry));
    if (in_image && list.nul_records) {
        ++list.in_images;
        return;
    }
    char dos_path[full_path_bytes];
    file_path(dos_path, entry);
    char host_path[DOS_HOST_PATH_ROOM];
    if (host_place(dos_path, entry, in_image, host_path, sizeof host_path) != 0) {
        ++list.left_out;
        return;
    }
    HostListedFile file{host_path, dos_path, entry->size, in_image};
    if (list.nul_records) {
        put(list, nul_record(entry->group, file));
    } else {
        list.files.push_back(std::move(file));
        list.entries.push_back(entry);
    }
}

// Its stream opened, every listed file written, and made the file's (or,
// for standard output, kept for the end).
bool write_whole(HostList& list) {
    list.stream = dos_fopen_host_whole(list.file.c_str());
    if (list.stream == nullptr) return fail(list, errno);
    // Memory that runs out leaves the file as it was.
    try {
        for (int32_t k = 0; k < dup_count && list.write_error == 0; ++k) add(list, listed_file(k));
        end_group(list);
    } catch (const std::bad_alloc&) {
        dos_fabandon(list.stream);
        throw;
    }
    if (list.write_error != 0) {
        dos_fabandon(list.stream);
        return fail(list, list.write_error);
    }
    errno = 0;
    if (dos_fcommit(list.stream) != 0) return fail(list, errno != 0 ? errno : EIO);
    tell_left_out(list);
    return true;
}

// The file the host list was asked for, "-" for standard output; "" for none.
std::string asked_file() {
    char file[DOS_HOST_PATH_ROOM];
    bool nul_records = false;
    return dos_host_list_asked(file, sizeof file, &nul_records) ? file : "";
}

}  // namespace

bool host_list_wanted() { return !asked_file().empty(); }

bool host_list_to_standard_output() { return asked_file() == "-"; }

bool write_host_list() {
    HostList list;
    char file[DOS_HOST_PATH_ROOM];
    if (!dos_host_list_asked(file, sizeof file, &list.nul_records)) return false;
    list.file = file;
    const bool out = list.file == "-";
    if (out) writable::host_list_out_missing = true;  // until this one is kept, memory may run out in it
    const char* rule = dos_host_list_keep();
    if (*rule != '\0') {
        list.keep = keep_rule_named(rule);
        if (!list.keep || (dup_count > 0 && !list_by_content)) return refuse_keep(list, rule);
    }
    const bool written = write_whole(list);
    if (out) writable::host_list_out_missing = !written;
    return written;
}

bool put_out_host_list() {
    if (!host_list_to_standard_output()) return true;
    if (host_list_out_missing) return false;
    errno = 0;
    if (dos_host_list_output() == 0) return true;
    char line[160];
    std::snprintf(line, sizeof line, "koz: the host list could not be written to standard output: %s.",
                  std::strerror(errno != 0 ? errno : EIO));
    dos_note_at_exit(line);
    return false;
}
