// Shared state is written by its owners alone: a write from any other
// library does not compile, through the public header (a const view) nor
// through the owner's writable header (an #error, or a name it does not
// declare for that library), while the owner's own write does.  Each case
// is a line of the library's code, compiled by the build's compiler
// against the real headers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/process.h"
#include "support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* library;  // compiled as a file of koz_<library>
    const char* header;
    const char* statement;
    const char* refusal;  // in what the compiler prints; nullptr: it compiles
};

// A const view's refusal, as g++ and clang++ word it.
constexpr const char* const_view = "const view";

// clang-format off
const Case cases[] = {
    // The file table: the scan, the identification and the deletion.
    {"output", "core/file_table_state.h", "DupList[0] = 1;", const_view},
    {"viewer", "core/file_table_state.h", "dup_count = 0;", const_view},
    {"output", "core/file_table_writes.h", "writable::dup_count = 0;",
     "the scan, the identification and the deletion alone change the file table"},
    {"identify", "core/file_table_writes.h", "writable::table_used = 0;", "table_used"},
    {"actions", "core/file_table_writes.h", "writable::group_count = 0;", "group_count"},
    {"scan", "core/file_table_writes.h", "writable::table_used = 0; writable_file_at(0)->group = 0;", nullptr},
    {"identify", "core/file_table_writes.h", "writable::DupList[writable::dup_count++] = 0;", nullptr},
    // The list's position: the list window, and the mark commands.
    {"app", "core/list_state.h", "top_index = 1;", const_view},
    {"app", "core/list_state_writes.h", "writable::top_index = 1;",
     "the list window and the mark commands alone move the list's position"},
    {"actions", "core/list_state_writes.h", "writable::cursor_row = 1;", "cursor_row"},
    {"ui", "core/list_state_writes.h", "writable::top_index = 1;", nullptr},
    // The tag count, the progress figures, the driver's state, the drives.
    {"app", "core/tag_state_writes.h", "writable::tagged_count = 0;",
     "the identification and the tag and deletion commands alone count the tags"},
    {"identify", "ui/progress.h", "work_done = 1;", const_view},
    {"output", "core/driver_state.h", "current_drive = 2;", const_view},
    {"scan", "core/driver_state_writes.h", "writable::abort_requested = 0;", "abort_requested"},
    {"ui", "core/driver_state_writes.h", "writable::abort_requested = 0;", "the driver alone writes the driver's state"},
    {"app", "core/driver_state_writes.h", "writable::abort_requested = 0;", nullptr},
    {"dialogs", "core/drive_state_writes.h", "writable::DriveTable[2].flags = 0;",
     "the scan alone writes the drives' table and figures"},
    {"dialogs", "core/drive_state.h", "toggle_drive_selection(2);", nullptr},
    {"app", "core/driver_state.h", "critical_error = 0;", const_view},
    // What one library keeps for itself: the mask, the list output's outcome.
    {"app", "core/mask_state_writes.h", "writable::mask_matches_all = 0;", "the mask check alone accepts a mask"},
    {"dialogs", "core/mask_state_writes.h", "writable::mask_matches_all = 0;", nullptr},
    {"app", "core/output_state.h", "list_outcome = LIST_WRITTEN;", const_view},
};
// clang-format on

struct Scratch {
    fs::path path = make_scratch_dir("koz-writes");
    ~Scratch() { fs::remove_all(path); }
};

TEST(Writes, OnlyTheOwnerOfAStateCompilesAWriteToIt) {
    const Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.library) + ": " + c.statement);
        const fs::path source = scratch.path / "write.cpp";
        std::ofstream(source) << "#include \"" << c.header << "\"\nvoid write_it() { " << c.statement << " }\n";
        const ProcessResult compiled = run_process({KOZ_CXX, "-std=c++20", "-fsyntax-only", "-I", KOZ_SOURCE_DIR "/src",
                                                    std::string("-DKOZ_LIBRARY_") + c.library, source.string()});
        if (c.refusal == nullptr) {
            EXPECT_EQ(compiled.exit_code, 0) << compiled.err;
        } else if (c.refusal == const_view) {
            EXPECT_NE(compiled.exit_code, 0);
            const bool refused = compiled.err.find("read-only") != std::string::npos ||      // g++
                                 compiled.err.find("const-qualified") != std::string::npos;  // clang++
            EXPECT_TRUE(refused) << compiled.err;
        } else {
            EXPECT_NE(compiled.exit_code, 0);
            EXPECT_NE(compiled.err.find(c.refusal), std::string::npos) << compiled.err;
        }
    }
}

}  // namespace
