/*
 * Keeps one process-wide record of where the host list goes, in which form and with which keep
 * rule; set_host_list replaces it whole and the query functions below read it. While the
 * destination is "-", an open of "-" gives a scratch stream from host_list_out.h; other paths open
 * as host files.
 */
#include "platform/dos/host_list.h"

#include <cstring>

#include "platform/dos.h"
#include "platform/dos/dos_files.h"
#include "platform/dos/host_list_out.h"

namespace plat {

namespace {

struct HostList {
    std::string path;
    HostListForm form = HostListForm::json_lines;
    std::string keep_rule;
};

HostList& host_list() {
    static HostList list;
    return list;
}

bool to_standard_output() { return host_list().path == "-"; }

}  // namespace

void set_host_list(const std::string& host_path, HostListForm form, const std::string& keep_rule) {
    host_list() = HostList{host_path, form, keep_rule};
}

void reset_host_list() {
    host_list() = HostList{};
    reset_host_list_out();
}

}  // namespace plat

bool dos_host_list_asked(char* path, size_t room, bool* nul_records) {
    const plat::HostList& list = plat::host_list();
    // The terminating NUL needs room too: a path of 12 characters fits only when room is 13 or
    // more. On false neither output is written.
    if (list.path.empty() || list.path.size() >= room) return false;
    std::memcpy(path, list.path.c_str(), list.path.size() + 1);
    *nul_records = list.form == plat::HostListForm::nul_records;
    return true;
}

const char* dos_host_list_keep() { return plat::host_list().keep_rule.c_str(); }

FILE* dos_fopen_host_whole(const char* host_path) {
    if (plat::to_standard_output() && std::strcmp(host_path, "-") == 0) return plat::open_host_list_scratch();
    return plat::open_host_file_whole(host_path);
}
