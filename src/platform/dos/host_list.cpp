// A host list: every listed file under its host path, in list order,
// written whole or not at all.  A file its DOS path no longer leads to (one
// replaced, moved or removed since the scan) is left out: the list never
// names a namesake.
#include "platform/dos/host_list.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/dos.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_files.h"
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
                             " not in the host list " + list.path + ": not the file the scan found any more.";
    dos_note_at_exit(line.c_str());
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

int dos_host_list_add(uint32_t group, int64_t size, const char* path, uint64_t file_id) {
    plat::HostList& list = plat::host_list();
    if (list.stream == nullptr) return plat::report(plat::fault(DOSERR_INVALID_HANDLE));
    if (group != list.group) plat::end_group(list);
    list.group = group;
    plat::HostListedFile file{"", path != nullptr ? path : "", size};
    if (plat::host_path_of(path, file_id, file.host_path)) {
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
