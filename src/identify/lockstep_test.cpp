// Files read side by side must fall into exactly the classes a byte
// comparison of every pair gives, whether helper threads share the reads
// or one thread makes them all.
#include "identify/lockstep.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/drive_state_writes.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/hostfs/helper_threads.h"
#include "scan/drives.h"
#include "support/scratch_dir.h"
#include "ui/progress.h"

namespace {

constexpr int64_t kLong = 300000;  // several blocks for three files
// Large enough for the blocks of a step to be shared by the helpers, and
// for a step of several blocks after the first 8 MiB.
constexpr int64_t kLarge = 8 * 1024 * 1024 + 4096;

std::string bytes(size_t size, size_t differ_at = std::string::npos, char with = '#') {
    std::string text(size, 'a');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i * 7 % 23);
    if (differ_at < size) text[differ_at] = with;
    return text;
}

// Each file's class as a letter in order of first appearance, "?" for
// one not known.
std::string classes(const std::vector<LockstepFile>& files) {
    std::map<int32_t, char> letters;
    std::string out;
    for (const LockstepFile& f : files) {
        if (f.group < 0) {
            out += '?';
            continue;
        }
        auto [at, fresh] = letters.emplace(f.group, static_cast<char>('A' + letters.size()));
        out += at->second;
    }
    return out;
}

struct SetRead {
    std::vector<std::string> paths;
    std::vector<LockstepFile> files;
    int64_t size = 0;
    std::atomic<int64_t> credited{0};
    std::atomic<bool> stop{false};
};

// One batch item holding all the files, as the grouping reads a set.
void split(SetRead& run) {
    run.files.assign(run.paths.size(), {});
    DosFileBatch batch{};
    batch.count = 1;
    batch.files = static_cast<int>(run.paths.size());
    batch.context = &run;
    batch.path_of = [](void* context, size_t, int file, char* path, DosFileId* file_id) {
        const std::string& wanted = static_cast<SetRead*>(context)->paths[static_cast<size_t>(file)];
        wanted.copy(path, 80);
        path[wanted.size()] = '\0';
        FindRecord found{};
        *file_id = dos_find_first(path, 0, &found) == 0 ? dos_find_file_id(&found) : DosFileId{};
        return true;
    };
    batch.use = [](void* context, size_t, const int* handles) {
        auto* r = static_cast<SetRead*>(context);
        for (size_t i = 0; i < r->files.size(); ++i) r->files[i].handle = handles[i];
        LockstepProgress progress;
        progress.credit = [](void* c, int64_t work) { static_cast<SetRead*>(c)->credited += work; };
        progress.context = r;
        progress.stop = &r->stop;
        split_by_contents(r->files, r->size, progress);
    };
    batch.front_to_back = true;
    dos_read_files(batch);
}

class Lockstep : public ::testing::TestWithParam<unsigned> {
protected:
    void SetUp() override {
        root_ = make_scratch_dir("koz-lockstep");
        ASSERT_EQ(headless_start({{{'C', root_}}, "", false}), "");
        writable::cluster_bytes = 4096;
        helpers_ = plat::helper_threads();
        plat::set_helper_threads(GetParam());
    }
    void TearDown() override {
        plat::set_helper_threads(helpers_);
        std::system(("rm -rf " + root_).c_str());
    }
    // The files F0, F1, ... with these contents, found as of `size` bytes.
    void files_of(SetRead& run, const std::vector<std::string>& contents, int64_t size) {
        for (size_t i = 0; i < contents.size(); ++i) {
            const std::string name = "F" + std::to_string(i);
            if (contents[i] != "missing") std::ofstream(root_ + "/" + name, std::ios::binary) << contents[i];
            run.paths.push_back("C:\\" + name);
        }
        run.size = size;
    }
    std::string root_;
    unsigned helpers_ = 0;
};

TEST_P(Lockstep, ClassesAreThoseOfTheByteComparison) {
    struct Case {
        std::vector<std::string> contents;
        int64_t size;
        std::string classes;
        const char* what;
    };
    const std::string same = bytes(kLong);
    std::string both = bytes(kLong, 110000);  // blocks of one step apart, each as one other file
    both[200000] = '#';
    const std::string large = bytes(kLarge);
    std::string large_both = bytes(kLarge, 4200000);  // as `both`, in a step of blocks shared
    large_both[7300000] = '#';
    // clang-format off
    const Case cases[] = {
        {{"", "", ""}, 0, "AAA", "empty files"},
        {{bytes(5000), bytes(5000, 4999), bytes(5000)}, 5000, "ABA", "one block, the last byte"},
        {{same, same, same}, kLong, "AAA", "several blocks alike"},
        {{same, bytes(kLong, 10), same, bytes(kLong, 10)}, kLong, "ABAB", "two classes from the first block"},
        {{same, bytes(kLong, kLong - 1), bytes(kLong, kLong - 1, '$'), same}, kLong, "ABCA", "split in the last block"},
        {{same, bytes(kLong, 200000), bytes(kLong, 200000), bytes(kLong, 270000)}, kLong, "ABBC",
         "a class splits again later"},
        {{same, bytes(kLong, 110000), bytes(kLong, 200000), both}, kLong, "ABCD",
         "differences in two blocks tell apart files alike in each"},
        {{same, same + "x", same + "x", same + "y"}, kLong, "ABBC", "grown since the scan: read as they are now"},
        {{same, same.substr(0, 1000), same}, kLong, "ABA", "shrunk since the scan"},
        {{large, bytes(kLarge, 4200000), bytes(kLarge, 7300000), large_both, large.substr(0, 5000000),
          large.substr(0, 5000000), large},
         kLarge, "ABCDEEA", "large files, their steps shared: two blocks apart, and two shrunk alike"},
        {{same, "missing", same}, kLong, "A?A", "a file that cannot be opened is not known"},
        {{same, "missing"}, kLong, "A?", "alone among those opened"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SetRead run;
        files_of(run, c.contents, c.size);
        split(run);
        EXPECT_EQ(classes(run.files), c.classes) << c.what;
        EXPECT_EQ(run.credited.load(), static_cast<int64_t>(c.contents.size()) * reading_work(c.size)) << c.what;
        std::system(("rm -f " + root_ + "/F*").c_str());
    }
}

TEST_P(Lockstep, StoppedBeforeTheEndTellsNothing) {
    SetRead run;
    const std::string same = bytes(kLong);
    files_of(run, {same, same, same}, kLong);
    run.stop = true;
    split(run);
    EXPECT_EQ(classes(run.files), "???");
}

INSTANTIATE_TEST_SUITE_P(Helpers, Lockstep, ::testing::Values(0u, 3u),
                         [](const auto& info) { return info.param == 0 ? "AllOnTheCaller" : "ThreeHelpers"; });

}  // namespace
