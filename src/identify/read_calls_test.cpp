// A file the walk found small enough is read in one call: the short read
// that stops at the size the walk saw is its end, with no read past it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "identify/content_identify.h"
#include "identify/identify_test_support.h"
#include "platform/runtime/seams.h"
#include "support/scratch_dir.h"

namespace {

std::mutex reads_mutex;
std::multiset<int64_t> read_offsets;  // by any thread

void note_read(plat::HoldPoint where, const char*, int64_t offset) {
    if (where != plat::HoldPoint::read_file) return;
    std::lock_guard lock(reads_mutex);
    read_offsets.insert(offset);
}

struct ReadCase {
    const char* what;
    int files;  // of `size` bytes, each its own bytes but for the first two
    int size;
};

TEST(ReadCalls, AFileOfTheSizeTheWalkSawIsReadInOneCall) {
    const ReadCase cases[] = {
        {"a run read side by side", 5, 300},
        {"a run read for digests", 40, 100},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string root = make_scratch_dir("koz-read-calls");
        for (int i = 0; i < c.files; ++i) {
            std::string content(static_cast<size_t>(c.size), 'x');
            content[0] = static_cast<char>('a' + (i < 2 ? 0 : i % 26));
            content[1] = static_cast<char>('a' + (i < 2 ? 0 : i / 26));
            std::ofstream(root + "/f" + std::to_string(i), std::ios::binary) << content;
        }
        scan_drive_c(root);
        read_offsets.clear();
        sort_by_size();
        identify_by_content_held(note_read);
        EXPECT_EQ(listed_with_groups().size(), 2u);
        EXPECT_FALSE(read_offsets.empty());
        EXPECT_EQ(read_offsets.count(c.size), 0u) << "a read past the end";
        std::system(("rm -rf " + root).c_str());
    }
}

}  // namespace
