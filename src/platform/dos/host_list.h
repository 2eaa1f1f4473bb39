// The host list a run was asked for (--host-list, --host-list0): the
// platform's half of the dos_host_list_ calls of dos.h.
#pragma once

#include <string>

namespace plat {

enum class HostListForm { json_lines, nul_records };

// The file each host list is written to from now on, absolute; "" for none.
// Also forgets what was noted of earlier lists.
void set_host_list(const std::string& host_path, HostListForm form);

// No host list, and an unfinished one dropped (dos_reset).
void reset_host_list();

}  // namespace plat
