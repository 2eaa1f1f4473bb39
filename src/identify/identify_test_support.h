// What the identification tests look at and start from.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/driver_state.h"
#include "identify/content_identify.h"
#include "platform/runtime/seams.h"
#include "scan/drives.h"
#include "scan/walk.h"
#include "support/program_fixture.h"

// The listed files in list order, each as "NAME#group".
inline std::vector<std::string> listed_with_groups() {
    std::vector<std::string> names;
    for (int32_t k = 0; k < dup_count; ++k) {
        names.push_back(std::string(listed_file(k)->name) + "#" + std::to_string(listed_file(k)->group));
    }
    return names;
}

// Drive C: on the host directory, scanned and indexed as the driver does.
inline void scan_drive_c(const std::string& root) {
    HeadlessConfig config;
    config.drives = {{'C', root}};
    start_program_screen(config);
    ASSERT_EQ(log_to_drive(2), 1);
    walk_directory(add_dir_entry(0, "C:"), "");
    build_index();
}

// The files sorted by size are identified by contents with the test's hold
// on every platform pause point meanwhile (any thread may call it).
inline void identify_by_content_held(void (*hold)(plat::HoldPoint, const char*, int64_t)) {
    plat::seams().hold = hold;
    identify_by_content();
    plat::seams().hold = nullptr;
}
