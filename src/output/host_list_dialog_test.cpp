// F9 with a host list asked for: it is written from the same table as the
// list file, at the same moment, and the two are written together or the
// list file is not written at all.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "core/driver_state_writes.h"
#include "core/file_table_writes.h"
#include "output/host_list.h"
#include "output/list_fixture.h"
#include "output/output_dialog.h"
#include "platform/runtime/seams.h"
#include "ui/keyboard.h"

namespace {

using namespace listtest;

constexpr const char* HOST_LIST_FAILED_TEXT = "Unable to write the host list. Hit a key...";

// Drive C: holds DOCS\A.TXT, DOCS\B.TXT, DOCS\Long name.txt and
// OTHER\A.TXT; the list shows them in two groups by the ids a scan found.
class HostListDialog : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        dos_set_critical_error_hook(critical_error_handler);
        writable::start_drive = 2;
        std::strcpy(writable::start_directory, "C:\\");
        for (const char* dir : {"DOCS", "OTHER"}) std::filesystem::create_directory(host(dir));
        // By names, group 1 holds two sizes; group 2 one.
        const std::pair<const char*, const char*> files[] = {{"DOCS/A.TXT", "ten bytes."},
                                                             {"OTHER/A.TXT", "eleven byte"},
                                                             {"DOCS/Long name.txt", "eighteen bytes...."},
                                                             {"DOCS/B.TXT", "eighteen bytes, too"}};
        for (const auto& [name, bytes] : files) write_host(host(name), std::string(bytes).substr(0, 18));
        char* real = realpath(drive_c().c_str(), nullptr);
        ASSERT_NE(real, nullptr);
        real_c_ = real;
        std::free(real);
        list_path_ = (root_ / "dupes.jsonl").string();
        headless_host_list(list_path_, false);
        make_list({listed_by_search("A.TXT", "C:\\DOCS\\", 1), listed_by_search("A.TXT", "C:\\OTHER\\", 1),
                   listed_by_search("LONGNA~1.TXT", "C:\\DOCS\\", 2), listed_by_search("B.TXT", "C:\\DOCS\\", 2)});
        messages_seen.clear();
        output_key_reader = note_message_and_read_key;
    }
    void TearDown() override {
        output_key_reader = read_key;
        headless_fail_writes(false);
        ListTest::TearDown();
    }

    std::string file(const std::string& relative) const { return "\"" + real_c_ + "/" + relative + "\""; }
    // The first group's line: two names of other sizes.
    std::string group_1() const {
        return R"({"group":1,"size":null,"files":[{"path":)" + file("DOCS/A.TXT") +
               R"(,"dos":"C:\\DOCS\\A.TXT","size":10},{"path":)" + file("OTHER/A.TXT") +
               R"(,"dos":"C:\\OTHER\\A.TXT","size":11}]})" + "\n";
    }

    std::string real_c_;  // drive C:'s root as the host names it
    std::string list_path_;
};

TEST_F(HostListDialog, EachListWrittenHasItsHostListOfTheFilesStillAsScanned) {
    headless_push_key(READ_KEY_ENTER);
    list_output_dialog();
    EXPECT_EQ(list_outcome, LIST_WRITTEN);
    EXPECT_EQ(read_host_file(list_path_), group_1() + R"({"group":2,"size":18,"files":[{"path":)" +
                                              file("DOCS/Long name.txt") +
                                              R"(,"dos":"C:\\DOCS\\LONGNA~1.TXT"},{"path":)" + file("DOCS/B.TXT") +
                                              R"(,"dos":"C:\\DOCS\\B.TXT"}]})" + "\n");
    EXPECT_NE(read_host_file(host("KOZLIST.LOG")).find("LONGNA~1.TXT"), std::string::npos);
}

// Once the list is made, its file's name comes to mean another file, or
// the file is no longer as scanned: the next F9 writes the host list over
// without it.
enum class Change { replaced, rewritten_longer };

class HostListAfterAChange : public HostListDialog, public ::testing::WithParamInterface<Change> {};

TEST_P(HostListAfterAChange, TheFileIsLeftOutOfTheHostListButNotOfTheList) {
    headless_push_key(READ_KEY_ENTER);
    list_output_dialog();
    ASSERT_NE(read_host_file(list_path_).find("LONGNA~1.TXT"), std::string::npos);
    if (GetParam() == Change::replaced) {
        write_host(root_ / "new", "eighteen bytes....");
        std::filesystem::rename(root_ / "new", host("DOCS/Long name.txt"));
    } else {
        std::ofstream(host("DOCS/Long name.txt"), std::ios::app) << "!";
    }
    headless_push_keys({READ_KEY_ENTER, 'W'});
    list_output_dialog();
    EXPECT_EQ(list_outcome, LIST_WRITTEN);
    EXPECT_EQ(read_host_file(list_path_), group_1() + R"({"group":2,"size":18,"files":[{"path":)" + file("DOCS/B.TXT") +
                                              R"(,"dos":"C:\\DOCS\\B.TXT"}]})" + "\n");
    EXPECT_NE(read_host_file(host("KOZLIST.LOG")).find("LONGNA~1.TXT"), std::string::npos) << "the list is as scanned";
}

INSTANTIATE_TEST_SUITE_P(Changes, HostListAfterAChange, ::testing::Values(Change::replaced, Change::rewritten_longer),
                         [](const auto& info) { return info.param == Change::replaced ? "Replaced" : "Rewritten"; });

// Whichever of the two cannot be written, neither is: an old list file
// and an old host list are both left as they were.
TEST_F(HostListDialog, WhenEitherCannotBeWrittenNeitherIs) {
    const struct {
        const char* what;
        bool host_list_is_a_directory;
        const char* told;
        int16_t outcome;
    } cases[] = {
        {"the host list's name is a directory's", true, HOST_LIST_FAILED_TEXT, LIST_HOST_NOT_WRITTEN},
        {"the disk is full", false, WRITE_FAILED_TEXT, LIST_NOT_WRITTEN},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool existing : {false, true}) {
            std::filesystem::remove_all(host("KOZLIST.LOG"));
            std::filesystem::remove_all(list_path_);
            if (existing) write_host(host("KOZLIST.LOG"), "old list");
            if (c.host_list_is_a_directory) std::filesystem::create_directory(list_path_);
            else write_host(list_path_, "old host list");
            messages_seen.clear();
            headless_push_key(READ_KEY_ENTER);
            if (existing) headless_push_key('W');
            headless_push_keys({'x', READ_KEY_ESC});
            headless_fail_writes(!c.host_list_is_a_directory);
            list_output_dialog();
            headless_fail_writes(false);
            EXPECT_TRUE(saw(c.told));
            EXPECT_EQ(list_outcome, c.outcome);
            EXPECT_EQ(std::filesystem::exists(host("KOZLIST.LOG")), existing);
            if (existing) {
                EXPECT_EQ(read_host_file(host("KOZLIST.LOG")), "old list");
            }
            if (!c.host_list_is_a_directory) {
                EXPECT_EQ(read_host_file(list_path_), "old host list");
            }
        }
    }
}

TEST_F(HostListDialog, NothingToListEmptiesTheHostList) {
    write_host(list_path_, "an older run's list\n");
    writable::dup_count = 0;
    headless_push_key('x');  // for the message box
    list_output_dialog();
    EXPECT_EQ(list_outcome, LIST_EMPTY);
    EXPECT_EQ(read_host_file(list_path_), "");
    EXPECT_FALSE(std::filesystem::exists(host("KOZLIST.LOG")));
}

// The list file, replaced by another file once while a list is written
// over it: that list's last step then finds another file there, and fails.
std::string list_to_replace;

void replace_the_list_once(plat::HoldPoint where, const char*, int64_t) {
    if (where != plat::HoldPoint::write_file || list_to_replace.empty()) return;
    const std::string other = list_to_replace + ".other";
    std::ofstream(other) << "another file";
    std::filesystem::rename(other, list_to_replace);
    list_to_replace.clear();
}

// For standard output the host list cannot be taken back: it is made only
// once the list is the file's, and it is the last list's that goes out, at
// the end of the run, or the run is told it could not.
TEST_F(HostListDialog, ForStandardOutputTheHostListOfTheLastListWrittenGoesOutAtTheEnd) {
    enum class Second { none, written, list_fails, list_replaced, no_scratch };
    enum class Out { first_list, second_list, nothing };
    const struct {
        const char* what;
        Second second;     // a second F9, over the first one's list, once a file has changed
        bool put_out;      // what put_out_host_list answers
        Out out;           // on standard output at the end of the run
        const char* told;  // a box of the second F9, or nullptr
    } cases[] = {
        {"one list", Second::none, true, Out::first_list, nullptr},
        {"a second list", Second::written, true, Out::second_list, nullptr},
        {"a second list on a full disk", Second::list_fails, true, Out::first_list, WRITE_FAILED_TEXT},
        {"a second list whose file is replaced as it is written", Second::list_replaced, true, Out::first_list,
         WRITE_FAILED_TEXT},
        {"no scratch for the second", Second::no_scratch, false, Out::nothing, HOST_LIST_FAILED_TEXT},
    };
    const char* tmpdir = std::getenv("TMPDIR");
    const std::string saved_tmpdir = tmpdir != nullptr ? tmpdir : "";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh start: the files as scanned, no list file, nothing kept.
        TearDown();
        SetUp();
        const std::string group_2_end = R"({"path":)" + file("DOCS/B.TXT") + R"(,"dos":"C:\\DOCS\\B.TXT"}]})" + "\n";
        const std::string first_list = group_1() + R"({"group":2,"size":18,"files":[{"path":)" +
                                       file("DOCS/Long name.txt") + R"(,"dos":"C:\\DOCS\\LONGNA~1.TXT"},)" +
                                       group_2_end;
        const std::string second_list = group_1() + R"({"group":2,"size":18,"files":[)" + group_2_end;
        headless_host_list("-", false);
        testing::internal::CaptureStdout();
        headless_push_key(READ_KEY_ENTER);
        list_output_dialog();
        EXPECT_EQ(list_outcome, LIST_WRITTEN);
        if (c.second != Second::none) {
            std::ofstream(host("DOCS/Long name.txt"), std::ios::app) << "!";
            messages_seen.clear();
            headless_push_keys({READ_KEY_ENTER, 'W'});
            const bool fails = c.second == Second::list_fails || c.second == Second::list_replaced;
            if (fails) headless_push_keys({'x', READ_KEY_ESC});
            if (c.second == Second::no_scratch) headless_push_key('x');
            headless_fail_writes(c.second == Second::list_fails);
            if (c.second == Second::list_replaced) {
                list_to_replace = host("KOZLIST.LOG").string();
                plat::seams().hold = replace_the_list_once;
            }
            if (c.second == Second::no_scratch) setenv("TMPDIR", (root_ / "no such directory").c_str(), 1);
            list_output_dialog();
            headless_fail_writes(false);
            plat::seams().hold = nullptr;
            if (saved_tmpdir.empty()) unsetenv("TMPDIR");
            else setenv("TMPDIR", saved_tmpdir.c_str(), 1);
            EXPECT_EQ(list_outcome, fails ? LIST_NOT_WRITTEN : LIST_WRITTEN);
            if (c.told != nullptr) {
                EXPECT_TRUE(saw(c.told));
            }
        }
        std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "nothing before the end of the run";
        testing::internal::CaptureStdout();
        EXPECT_EQ(put_out_host_list(), c.put_out);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out == Out::first_list    ? first_list
                                                          : c.out == Out::second_list ? second_list
                                                                                      : "");
        if (c.second != Second::list_replaced) {
            EXPECT_NE(read_host_file(host("KOZLIST.LOG")).find("LONGNA~1.TXT"), std::string::npos)
                << "the list file stands";
        }
    }
}

}  // namespace
