// A host list: every listed file under its host path, in list order,
// written whole or not at all.  A file its DOS path no longer leads to (one
// replaced, moved or removed since the scan), or whose size or time is not
// the scan's, is left out: the list never names a namesake, nor a file
// that may no longer be what its group says.
#include "platform/dos/host_list.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dos.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/dos_stamp.h"
#include "platform/dos/host_list_format.h"
#include "platform/dos/host_path.h"

namespace plat {

namespace {

struct HostList {
    std::string path;
    HostListForm form = HostListForm::json_lines;
    FILE* stream = nullptr;  // while a list is being written
    int write_error = 0;     // the first write that failed, as errno
    uint32_t group = 0;
    std::vector<HostListedFile> files;  // the group's, for one JSON line
    size_t left_out = 0;
    bool failure_noted = false;
    bool left_out_noted = false;
};

HostList& host_list() {
    static HostList list;
    return list;
}

void put(HostList& list, const std::string& bytes) {
    if (list.write_error == 0 && std::fwrite(bytes.data(), 1, bytes.size(), list.stream) != bytes.size())
        list.write_error = errno != 0 ? errno : EIO;
}

void end_group(HostList& list) {
    if (list.form == HostListForm::json_lines && !list.files.empty()) put(list, json_group_line(list.group, list.files));
    list.files.clear();
}

// Said once the terminal is given back: what a failed list or a file left
// out means is for whoever reads the list.
void note_failure(HostList& list, int err) {
    if (list.failure_noted) return;
    list.failure_noted = true;
    const char* why = err == ELOOP ? "it is not a regular file" : std::strerror(err);
    const std::string line = "koz: the host list " + list.path + " could not be written: " + why + ".";
    dos_note_at_exit(line.c_str());
}

void note_left_out(HostList& list) {
    if (list.left_out == 0 || list.left_out_noted) return;
    list.left_out_noted = true;
    const std::string line = "koz: " + std::to_string(list.left_out) +
                             (list.left_out == 1 ? " listed file is" : " listed files are") +
                             " not in the host list " + list.path + ": replaced, changed or gone since the scan.";
    dos_note_at_exit(line.c_str());
}

// The host path of the file the scan found, if the path still leads to it
// and it is as it was then.
bool still_as_scanned(const char* path, uint64_t file_id, int64_t size, uint16_t date, uint16_t time,
                      std::string& host_path) {
    struct stat st {};
    if (plat::host_path_of(path, file_id, host_path, &st)) return false;
    const PackedStamp stamp = pack_mtime(st.st_mtime);
    return st.st_size == size && stamp.date == date && stamp.time == time;
}

int fail(HostList& list, int err) {
    note_failure(list, err);
    set_last_error(errno_failure(err, Missing::path, Intent::write).code);
    return -1;
}

}  // namespace

void set_host_list(const std::string& host_path, HostListForm form) {
    reset_host_list();
    host_list().path = host_path;
    host_list().form = form;
}

void reset_host_list() {
    HostList& list = host_list();
    if (list.stream != nullptr) dos_fabandon(list.stream);
    list = HostList{};
}

}  // namespace plat

bool dos_host_list_wanted() { return !plat::host_list().path.empty(); }

int dos_host_list_begin() {
    plat::HostList& list = plat::host_list();
    if (list.path.empty()) return plat::report(plat::fault(DOSERR_FILE_NOT_FOUND));
    dos_host_list_abandon();
    list.stream = plat::open_host_file_whole(list.path);
    if (list.stream == nullptr) return plat::fail(list, errno);
    list.write_error = 0;
    list.group = 0;
    list.files.clear();
    list.left_out = 0;
    return 0;
}

int dos_host_list_add(uint32_t group, const char* path, uint64_t file_id, int64_t size, uint16_t date, uint16_t time) {
    plat::HostList& list = plat::host_list();
    if (list.stream == nullptr) return plat::report(plat::fault(DOSERR_INVALID_HANDLE));
    if (group != list.group) plat::end_group(list);
    list.group = group;
    plat::HostListedFile file{"", path != nullptr ? path : "", size};
    if (!plat::still_as_scanned(file.dos_path.c_str(), file_id, size, date, time, file.host_path)) {
        ++list.left_out;
        return 0;
    }
    if (list.form == plat::HostListForm::nul_records) plat::put(list, plat::nul_record(group, file));
    else list.files.push_back(std::move(file));
    return list.write_error == 0 ? 0 : -1;
}

int dos_host_list_commit() {
    plat::HostList& list = plat::host_list();
    if (list.stream == nullptr) return plat::report(plat::fault(DOSERR_INVALID_HANDLE));
    plat::end_group(list);
    if (list.write_error != 0) {
        const int err = list.write_error;
        dos_host_list_abandon();
        return plat::fail(list, err);
    }
    FILE* stream = list.stream;
    list.stream = nullptr;
    if (!plat::commit_whole(stream)) return plat::fail(list, errno);
    plat::note_left_out(list);
    return 0;
}

void dos_host_list_abandon() {
    plat::HostList& list = plat::host_list();
    if (list.stream == nullptr) return;
    dos_fabandon(list.stream);
    list.stream = nullptr;
    list.files.clear();
}
