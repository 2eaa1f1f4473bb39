// Many files read at once: each item is used once, with its own files or
// -1, whether helper threads read them or the caller's thread does.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/dos.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/dos_test_support.h"
#include "platform/hostfs/dos_resolve.h"
#include "platform/hostfs/helper_threads.h"

namespace {

using dostest::drive_option;

// What an item's `use` saw: each file's bytes, or "-1".
struct Seen {
    std::vector<std::string> paths;   // two an item when `files` is 2
    std::vector<DosFileId> file_ids;  // by path; where empty, the file the path leads to now
    int files = 1;
    size_t stop_at = SIZE_MAX;
    size_t use_throws_at = SIZE_MAX;               // that item's `use` runs out of memory
    size_t path_throws_at = SIZE_MAX;              // and its path_of, on the caller's thread
    std::function<void(size_t item)> before_path;  // on the caller's thread, before an item's first path
    std::mutex mutex;
    std::vector<std::vector<std::string>> contents;
    std::vector<int> uses;
};

std::string read_all(int handle) {
    if (handle < 0) return "-1";
    std::string text;
    char buffer[7];  // small, so that a file takes several reads
    for (int got; (got = dos_read(handle, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(got));
    return text;
}

void run(Seen& seen) {
    const size_t count = seen.paths.size() / static_cast<size_t>(seen.files);
    seen.contents.assign(count, {});
    seen.uses.assign(count, 0);
    DosFileBatch batch{};
    batch.count = count;
    batch.files = seen.files;
    batch.context = &seen;
    batch.path_of = [](void* context, size_t item, int file, char* path, DosFileId* file_id) {
        auto* s = static_cast<Seen*>(context);
        if (file == 0 && s->before_path) s->before_path(item);
        if (item == s->path_throws_at) throw std::bad_alloc();
        const size_t at = item * static_cast<size_t>(s->files) + static_cast<size_t>(file);
        const std::string& wanted = s->paths[at];
        wanted.copy(path, 80);
        path[std::min<size_t>(wanted.size(), 80)] = '\0';
        FindRecord found{};
        *file_id = at < s->file_ids.size()                        ? s->file_ids[at]
                   : dos_find_first(path, FA_HIDDEN, &found) == 0 ? dos_find_file_id(&found)
                                                                  : DosFileId{};
        return item < s->stop_at;
    };
    batch.use = [](void* context, size_t item, const int* handles) {
        auto* s = static_cast<Seen*>(context);
        if (item == s->use_throws_at) throw std::bad_alloc();
        std::vector<std::string> contents;
        for (int file = 0; file < s->files; ++file) contents.push_back(read_all(handles[file]));
        std::lock_guard lock(s->mutex);
        s->contents[item] = contents;
        ++s->uses[item];
    };
    dos_read_files(batch);
}

// Helper threads, and whether the kernel lacks openat2 (then the helpers
// open files in their opened directories, not by their paths).
class BatchTest : public ::testing::TestWithParam<std::tuple<unsigned, bool>> {
protected:
    void SetUp() override {
        plat::set_helper_threads(std::get<0>(GetParam()));
        plat::use_openat_fallback(std::get<1>(GetParam()));
        tree.file("alpha.txt", "alpha, read in a few pieces");
        tree.dir("sub");
        tree.file("sub/bravo.txt", "bravo");
        tree.file("sub/Long Name.text", "long");
        tree.dir("sub/inner");
        for (int d = 0; d < 4; ++d) {  // enough files for several handfuls of work
            tree.dir("d" + std::to_string(d));
            for (int f = 0; f < 20; ++f)
                tree.file("d" + std::to_string(d) + "/f" + std::to_string(f), std::to_string(d * 100 + f));
        }
        ASSERT_EQ(dostest::map_drives({drive_option('C', tree.root())}, tree.root()), "");
    }
    void TearDown() override {
        plat::use_openat_fallback(false);
        plat::dos_reset();
    }

    dostest::TempTree tree;
};

TEST_P(BatchTest, EachItemIsUsedOnceWithItsFilesOrMinusOne) {
    Seen seen;
    const struct {
        std::string path;
        std::string contents;
    } cases[] = {
        {"C:\\ALPHA.TXT", "alpha, read in a few pieces"},
        {"C:\\SUB\\BRAVO.TXT", "bravo"},
        {"c:\\sub\\bravo.txt", "bravo"},  // as DOS reads it: upper case
        {"C:\\SUB\\LONGNA~1.TEX", "long"},
        {"C:\\SUB\\MISSING.TXT", "-1"},
        {"C:\\SUB\\INNER", "-1"},  // a directory
        {"C:\\NOWHERE\\BRAVO.TXT", "-1"},
        {"C:\\SUB\\BRAVO.TXT\\", "-1"},
        {"SUB\\BRAVO.TXT", "bravo"},  // from the working directory
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        seen.paths.push_back(c.path);
        expected.push_back(c.contents);
    }
    for (int d = 0; d < 4; ++d) {
        for (int f = 0; f < 20; ++f) {
            seen.paths.push_back("C:\\D" + std::to_string(d) + "\\F" + std::to_string(f));
            expected.push_back(std::to_string(d * 100 + f));
        }
    }
    run(seen);
    for (size_t item = 0; item < expected.size(); ++item) {
        EXPECT_EQ(seen.uses[item], 1) << seen.paths[item];
        EXPECT_EQ(seen.contents[item], std::vector<std::string>{expected[item]}) << seen.paths[item];
    }
}

TEST_P(BatchTest, TwoFilesAnItemComeTogether) {
    Seen seen;
    seen.files = 2;
    seen.paths = {"C:\\ALPHA.TXT", "C:\\D1\\F3",  "C:\\D2\\F4",         "C:\\D0\\F0",
                  "C:\\MISSING",   "C:\\D3\\F19", "C:\\SUB\\BRAVO.TXT", "C:\\SUB\\BRAVO.TXT"};
    run(seen);
    const std::vector<std::vector<std::string>> expected = {
        {"alpha, read in a few pieces", "103"}, {"204", "0"}, {"-1", "319"}, {"bravo", "bravo"}};
    EXPECT_EQ(seen.contents, expected);
    EXPECT_EQ(seen.uses, (std::vector<int>{1, 1, 1, 1}));
}

// A name that leads to another file than the one asked for is not opened.
TEST_P(BatchTest, APathLeadingToAnotherFileGivesMinusOne) {
    Seen seen;
    seen.paths = {"C:\\ALPHA.TXT", "C:\\SUB\\BRAVO.TXT", "C:\\D0\\F1"};
    FindRecord alpha{}, bravo{}, f1{};
    ASSERT_EQ(dos_find_first("C:\\ALPHA.TXT", 0, &alpha), 0);
    ASSERT_EQ(dos_find_first("C:\\SUB\\BRAVO.TXT", 0, &bravo), 0);
    ASSERT_EQ(dos_find_first("C:\\D0\\F1", 0, &f1), 0);
    seen.file_ids = {dos_find_file_id(&bravo), dos_find_file_id(&alpha), dos_find_file_id(&f1)};
    for (int f = 0; f < 20; ++f) seen.paths.push_back("C:\\D1\\F" + std::to_string(f));  // enough for the helpers
    run(seen);
    EXPECT_EQ(seen.contents[0], std::vector<std::string>{"-1"});
    EXPECT_EQ(seen.contents[1], std::vector<std::string>{"-1"});
    EXPECT_EQ(seen.contents[2], std::vector<std::string>{"1"});
    EXPECT_EQ(seen.contents[3], std::vector<std::string>{"100"});
}

// Listings read before two directories changed places lead the helpers
// to old names: only the file each path leads to now is opened.
TEST_P(BatchTest, DirectoriesThatChangedPlacesSinceTheyWereListed) {
    FindRecord bravo{}, f1{};
    ASSERT_EQ(dos_find_first("C:\\SUB\\BRAVO.TXT", 0, &bravo), 0);
    ASSERT_EQ(dos_find_first("C:\\D0\\F1", 0, &f1), 0);
    FindRecord root{};
    ASSERT_EQ(dos_find_first("C:\\*.*", FA_DIREC, &root), 0);
    const std::string r = tree.root() + "/";
    ASSERT_EQ(rename((r + "sub").c_str(), (r + "was_sub").c_str()), 0);
    ASSERT_EQ(rename((r + "d0").c_str(), (r + "sub").c_str()), 0);
    ASSERT_EQ(rename((r + "was_sub").c_str(), (r + "d0").c_str()), 0);
    tree.file("sub/bravo.txt", "another bravo");
    Seen seen;
    seen.paths = {"C:\\SUB\\BRAVO.TXT", "C:\\D0\\BRAVO.TXT", "C:\\D0\\F1", "C:\\SUB\\F1"};
    seen.file_ids = {dos_find_file_id(&bravo), dos_find_file_id(&bravo), dos_find_file_id(&f1), dos_find_file_id(&f1)};
    for (int f = 0; f < 20; ++f) seen.paths.push_back("C:\\D1\\F" + std::to_string(f));  // enough for the helpers
    run(seen);
    EXPECT_EQ(seen.contents[0], std::vector<std::string>{"-1"}) << "another file of that name";
    EXPECT_EQ(seen.contents[1], std::vector<std::string>{"bravo"});
    EXPECT_EQ(seen.contents[2], std::vector<std::string>{"-1"});
    EXPECT_EQ(seen.contents[3], std::vector<std::string>{"1"});
}

// The same deeper down, each directory's files met more than once: the
// paths through the old names lead to the files now under them, and only
// the files listed are opened.
TEST_P(BatchTest, NestedDirectoriesThatChangedPlacesDeeperDown) {
    tree.dir("top");
    tree.file("top/t0", "t0");
    tree.file("top/t1", "t1");
    tree.dir("top/mid");
    for (const char* below : {"top/mid/left", "top/mid/right"}) {
        tree.dir(below);
        for (int f = 0; f < 3; ++f) tree.file(std::string(below) + "/g" + std::to_string(f), below + std::to_string(f));
    }
    const auto id_of = [](const std::string& path) {
        FindRecord found{};
        EXPECT_EQ(dos_find_first(path.c_str(), 0, &found), 0) << path;
        return dos_find_file_id(&found);
    };
    std::vector<DosFileId> left_ids, right_ids;
    for (int f = 0; f < 3; ++f) {
        left_ids.push_back(id_of("C:\\TOP\\MID\\LEFT\\G" + std::to_string(f)));
        right_ids.push_back(id_of("C:\\TOP\\MID\\RIGHT\\G" + std::to_string(f)));
    }
    Seen seen;
    seen.paths = {"C:\\TOP\\T0", "C:\\TOP\\T1"};
    seen.file_ids = {id_of("C:\\TOP\\T0"), id_of("C:\\TOP\\T1")};
    const std::string m = tree.root() + "/top/mid/";
    ASSERT_EQ(rename((m + "left").c_str(), (m + "was_left").c_str()), 0);
    ASSERT_EQ(rename((m + "right").c_str(), (m + "left").c_str()), 0);
    ASSERT_EQ(rename((m + "was_left").c_str(), (m + "right").c_str()), 0);
    std::vector<std::string> expected = {"t0", "t1"};
    for (int f = 0; f < 3; ++f) {  // each directory met again and again
        const std::string g = "G" + std::to_string(f);
        seen.paths.push_back("C:\\TOP\\MID\\LEFT\\" + g);
        seen.file_ids.push_back(left_ids[static_cast<size_t>(f)]);
        expected.push_back("-1");  // another file of that name now
        seen.paths.push_back("C:\\TOP\\MID\\RIGHT\\" + g);
        seen.file_ids.push_back(left_ids[static_cast<size_t>(f)]);
        expected.push_back("top/mid/left" + std::to_string(f));
    }
    for (int f = 0; f < 3; ++f) {
        seen.paths.push_back("C:\\TOP\\MID\\LEFT\\G" + std::to_string(f));
        seen.file_ids.push_back(right_ids[static_cast<size_t>(f)]);
        expected.push_back("top/mid/right" + std::to_string(f));
    }
    for (int f = 0; f < 20; ++f) {  // enough for the helpers
        seen.paths.push_back("C:\\D1\\F" + std::to_string(f));
        seen.file_ids.push_back(id_of(seen.paths.back()));
        expected.push_back(std::to_string(100 + f));
    }
    run(seen);
    for (size_t item = 0; item < expected.size(); ++item) {
        EXPECT_EQ(seen.uses[item], 1) << seen.paths[item];
        EXPECT_EQ(seen.contents[item], std::vector<std::string>{expected[item]}) << seen.paths[item];
    }
}

// The listing of a directory on the way read again in the middle of a
// batch (it changed): the directories looked up before keep their paths.
TEST_P(BatchTest, AListingReadAgainMidBatchLeavesTheWayBelowItWhole) {
    tree.dir("top");
    for (const char* below : {"top/a", "top/b"}) {
        tree.dir(below);
        tree.file(std::string(below) + "/f", below);
    }
    Seen seen;
    seen.paths = {"C:\\TOP\\A\\F", "C:\\TOP\\B\\F"};
    seen.before_path = [&](size_t item) {
        if (item != 1) return;
        tree.file("new.txt", "the root changed");
        FindRecord found{};
        EXPECT_EQ(dos_find_first("C:\\*.*", FA_DIREC, &found), 0);  // reads the root again
    };
    run(seen);
    EXPECT_EQ(seen.contents[0], std::vector<std::string>{"top/a"});
    EXPECT_EQ(seen.contents[1], std::vector<std::string>{"top/b"});
}

// A directory looked up early, then hundreds of others, and replaced before
// it is met again: the way the batch still knows to it leads to the new
// one, and only the file each path leads to now is opened.
TEST_P(BatchTest, ADirectoryReplacedAfterHundredsOfOthers) {
    tree.dir("keep");
    tree.file("keep/f", "old");
    tree.dir("spare");
    tree.file("spare/f", "new");
    constexpr int kBetween = 300;  // directories met twice each
    for (int d = 0; d < kBetween; ++d) {
        tree.dir("p" + std::to_string(d));
        tree.file("p" + std::to_string(d) + "/g", "p" + std::to_string(d));
    }
    const auto id_of = [](const std::string& path) {
        FindRecord found{};
        EXPECT_EQ(dos_find_first(path.c_str(), 0, &found), 0) << path;
        return dos_find_file_id(&found);
    };
    const DosFileId old_id = id_of("C:\\KEEP\\F");
    const DosFileId new_id = id_of("C:\\SPARE\\F");
    for (int d = 0; d < kBetween; ++d) id_of("C:\\P" + std::to_string(d) + "\\G");  // listed, as a scan would
    const struct {
        DosFileId file_id;
        std::string contents;
    } cases[] = {{old_id, "-1"}, {new_id, "new"}};
    for (const auto& c : cases) {
        Seen seen;
        std::vector<std::string> expected;
        const auto add = [&](const std::string& path, DosFileId file_id, const std::string& contents) {
            seen.paths.push_back(path);
            seen.file_ids.push_back(file_id);
            expected.push_back(contents);
        };
        for (int first = 0; first < 2; ++first) add("C:\\KEEP\\F", old_id, "old");
        for (int d = 0; d < kBetween; ++d) {
            const std::string path = "C:\\P" + std::to_string(d) + "\\G";
            add(path, id_of(path), "p" + std::to_string(d));
            add(path, id_of(path), "p" + std::to_string(d));
        }
        const size_t replaced_at = seen.paths.size();
        for (int again = 0; again < 3; ++again) add("C:\\KEEP\\F", c.file_id, c.contents);
        const std::string r = tree.root() + "/";
        bool replaced = false;  // the paths of an item sent back are asked for again
        seen.before_path = [&](size_t item) {
            if (item != replaced_at || std::exchange(replaced, true)) return;
            // The first items were handed to the helpers hundreds of items ago:
            // their files are opened before they move.
            const auto first_used = [&] {
                std::lock_guard lock(seen.mutex);
                return seen.uses[0] == 1 && seen.uses[1] == 1;
            };
            for (int wait = 0; wait < 10000 && !first_used(); ++wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_EQ(rename((r + "keep").c_str(), (r + "gone").c_str()), 0);
            ASSERT_EQ(rename((r + "spare").c_str(), (r + "keep").c_str()), 0);
        };
        run(seen);
        for (size_t item = 0; item < expected.size(); ++item) {
            EXPECT_EQ(seen.uses[item], 1) << seen.paths[item];
            EXPECT_EQ(seen.contents[item], std::vector<std::string>{expected[item]}) << item << " " << seen.paths[item];
        }
        // Back as it was, for the next case.
        ASSERT_EQ(rename((r + "keep").c_str(), (r + "spare").c_str()), 0);
        ASSERT_EQ(rename((r + "gone").c_str(), (r + "keep").c_str()), 0);
    }
}

TEST_P(BatchTest, FalseFromPathOfStopsTheBatch) {
    Seen seen;
    for (int f = 0; f < 20; ++f) seen.paths.push_back("C:\\D0\\F" + std::to_string(f));
    seen.stop_at = 12;
    run(seen);
    for (size_t item = 0; item < seen.uses.size(); ++item) EXPECT_EQ(seen.uses[item], item < 12 ? 1 : 0) << item;
}

// Memory that runs out on any thread of a batch, in an item's `use` or in
// a path asked for on the caller's thread, ends the batch: the caller's
// thread gets the exception once every helper is gone, and the items not
// begun by then are not used.
TEST_P(BatchTest, MemoryThatRunsOutInAnItemReachesTheCaller) {
    const struct {
        const char* what;
        size_t use_throws_at, path_throws_at;
    } cases[] = {
        {"in a use", 30, SIZE_MAX},
        {"in a path", SIZE_MAX, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Seen seen;
        for (int d = 0; d < 4; ++d) {
            for (int f = 0; f < 20; ++f) seen.paths.push_back("C:\\D" + std::to_string(d) + "\\F" + std::to_string(f));
        }
        seen.use_throws_at = c.use_throws_at;
        seen.path_throws_at = c.path_throws_at;
        EXPECT_THROW(run(seen), std::bad_alloc);
        EXPECT_LT(std::count(seen.uses.begin(), seen.uses.end(), 1), 80) << "the batch ended early";
        EXPECT_EQ(std::count_if(seen.uses.begin(), seen.uses.end(), [](int n) { return n > 1; }), 0);
    }
}

std::atomic<int> hook_calls{0};
std::thread::id hook_thread;
void note_hook() {
    ++hook_calls;
    hook_thread = std::this_thread::get_id();
}

TEST_P(BatchTest, CriticalErrorsRunTheHookOnTheCallersThread) {
    hook_calls = 0;
    dos_set_critical_error_hook(note_hook);
    ASSERT_EQ(std::system(("rm -rf '" + tree.root() + "'/*").c_str()), 0);
    ASSERT_EQ(rmdir(tree.root().c_str()), 0);
    Seen seen;
    seen.paths = {"C:\\ALPHA.TXT", "C:\\SUB\\BRAVO.TXT", "C:\\D0\\F1"};
    run(seen);
    EXPECT_EQ(seen.contents, (std::vector<std::vector<std::string>>(3, {"-1"})));
    EXPECT_GE(hook_calls.load(), 1);
    EXPECT_EQ(hook_thread, std::this_thread::get_id());
    ASSERT_EQ(mkdir(tree.root().c_str(), 0755), 0);  // for the tree's own clean-up
}

// Work an item's `use` shares: each call made once, by whichever of the
// batch's threads is free, the caller's among them; a critical error met
// in a call runs the hook on the caller's thread, and with helpers only
// once the sharing is over.
struct Sharing {
    std::array<std::atomic<int>, 64> made{};
    std::atomic<bool> under_way{false};
    std::atomic<int> hooks_under_way{0};
};
Sharing* sharing = nullptr;

// A batch of one item reading C:\ALPHA.TXT, its `use` still to be set.
DosFileBatch one_item_of_alpha() {
    DosFileBatch batch{};
    batch.count = 1;
    batch.files = 1;
    batch.path_of = [](void*, size_t, int, char* path, DosFileId* file_id) {
        std::strcpy(path, "C:\\ALPHA.TXT");
        FindRecord found{};
        *file_id = dos_find_first(path, 0, &found) == 0 ? dos_find_file_id(&found) : DosFileId{};
        return true;
    };
    return batch;
}

TEST_P(BatchTest, SharedWorkIsEachMadeOnceAndItsCriticalErrorsWait) {
    Sharing shared;
    sharing = &shared;
    hook_calls = 0;
    dos_set_critical_error_hook([] {
        note_hook();
        if (sharing->under_way) ++sharing->hooks_under_way;
    });
    DosFileBatch batch = one_item_of_alpha();
    batch.use = [](void*, size_t, const int*) {
        sharing->under_way = true;
        dos_share_work(
            sharing->made.size(),
            [](void*, size_t i) {
                ++sharing->made[i];
                std::this_thread::sleep_for(std::chrono::microseconds(200));  // time for the others to take some
                plat::report(plat::critical_fault(DOSERR_NOT_READY));
            },
            nullptr);
        sharing->under_way = false;
    };
    dos_read_files(batch);
    for (size_t i = 0; i < shared.made.size(); ++i) EXPECT_EQ(shared.made[i].load(), 1) << "call " << i;
    EXPECT_GE(hook_calls.load(), 1);
    EXPECT_EQ(hook_thread, std::this_thread::get_id());
    if (std::get<0>(GetParam()) > 0) {
        EXPECT_EQ(shared.hooks_under_way.load(), 0);
    }
    dos_set_critical_error_hook(nullptr);
    sharing = nullptr;
}

// A call of shared work that runs out of memory fails its item, and with
// it the batch: the caller's thread gets the exception, and every other
// call was made once at most.
TEST_P(BatchTest, MemoryThatRunsOutInASharedCallReachesTheCaller) {
    Sharing shared;
    sharing = &shared;
    DosFileBatch batch = one_item_of_alpha();
    batch.use = [](void*, size_t, const int*) {
        dos_share_work(
            sharing->made.size(),
            [](void*, size_t i) {
                ++sharing->made[i];
                if (i == 20) throw std::bad_alloc();
            },
            nullptr);
    };
    EXPECT_THROW(dos_read_files(batch), std::bad_alloc);
    EXPECT_EQ(shared.made[20].load(), 1);
    for (size_t i = 0; i < shared.made.size(); ++i) EXPECT_LE(shared.made[i].load(), 1) << "call " << i;
    sharing = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Helpers, BatchTest,
                         ::testing::Values(std::tuple(0u, false), std::tuple(3u, false), std::tuple(3u, true)),
                         [](const auto& info) {
                             return std::get<0>(info.param) == 0 ? std::string("AllOnTheCaller")
                                    : std::get<1>(info.param)    ? std::string("ThreeHelpersWithoutOpenat2")
                                                                 : std::string("ThreeHelpers");
                         });

// What a helper thread meets: the error is its own, and the hook waits.
TEST(DeferredCriticalErrors, AreNotedForTheCallerAndLeaveItsLastErrorAlone) {
    hook_calls = 0;
    dos_set_critical_error_hook(note_hook);
    plat::set_last_error(DOSERR_FILE_NOT_FOUND);
    std::atomic<bool> seen{false};
    int helper_error = 0;
    std::thread helper([&] {
        plat::defer_critical_errors(&seen);
        EXPECT_EQ(plat::report(plat::critical_fault(DOSERR_NOT_READY)), -1);
        helper_error = dos_last_error();
    });
    helper.join();
    EXPECT_TRUE(seen.load());
    EXPECT_EQ(hook_calls.load(), 0);
    EXPECT_EQ(helper_error, DOSERR_NOT_READY);
    EXPECT_EQ(dos_last_error(), DOSERR_FILE_NOT_FOUND);
    plat::dos_reset();
}

}  // namespace
