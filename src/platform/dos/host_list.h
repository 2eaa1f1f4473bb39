// The host list a run was asked for (--host-list FILE, --host-list0 FILE,
// FILE "-" for standard output): where it goes and in which form, for
// dos_host_list_asked.
#pragma once

#include <string>

namespace plat {

enum class HostListForm { json_lines, nul_records };

// The file each host list is written to from now on, absolute, or "-" for
// standard output (host_list_out.h); "" for none.  And the rule of --keep
// ("" for none).
void set_host_list(const std::string& host_path, HostListForm form, const std::string& keep_rule = "");

// No host list (dos_reset).
void reset_host_list();

}  // namespace plat
