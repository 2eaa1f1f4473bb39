// The host list beside the list file: the same listed files, from the same
// table, handed to the platform, which names each by its host path (when
// the run was asked for one).
#pragma once

// Begins the host list and adds every listed file in list order.  true when
// all of it was written: the caller then commits it with
// dos_host_list_commit or drops it with dos_host_list_abandon.  false when
// it could not be written, and nothing changed.
bool write_host_list();
