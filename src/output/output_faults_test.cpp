// The list file when the disk will not take it: a write that fails part of
// the way (a file size limit stands in for a full disk), every write failing,
// and a directory that may not be written.  The user is told, the dialog
// carries on, and a file that was there before is left as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <string>
#include <vector>

#include "core/driver_state.h"
#include "core/driver_state_writes.h"
#include "output/list_fixture.h"
#include "output/output_dialog.h"
#include "ui/keyboard.h"

namespace {

using namespace listtest;

// Files larger than this cannot be written by the process (SIGXFSZ ignored,
// the write fails with EFBIG), as on a disk that fills up part of the way.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

// A list of 60 files (about 7.5 KB written), and C:\WORK the start directory.
class ListWriteFaults : public ListTest {
protected:
    void SetUp() override {
        ListTest::SetUp();
        dos_set_critical_error_hook(critical_error_handler);
        std::filesystem::create_directory(host("WORK"));
        writable::start_drive = 2;
        std::strcpy(writable::start_directory, "C:\\WORK");
        std::vector<Listed> lines;
        for (int i = 0; i < 60; ++i) lines.push_back({.name = "F" + std::to_string(i) + ".TXT", .group = 1});
        make_list(lines);
        messages_seen.clear();
        output_key_reader = note_message_and_read_key;
    }
    void TearDown() override {
        output_key_reader = read_key;
        headless_fail_writes(false);
        ListTest::TearDown();
    }

    static void type(const std::string& text) {
        for (char c : text) headless_push_key(static_cast<uint8_t>(c));
    }
    static void run_dialog() {
        list_output_dialog();
        EXPECT_EQ(headless_keys_left(), 0) << "every key was read: the dialog did not stop early";
    }
    // The 60 entries under the header, as the list file has them.
    static std::string whole_list() {
        std::string text = expected_header("KOZLIST.LOG", "3/5/1990", "14:07:28", names_sentence);
        for (int i = 0; i < 60; ++i) {
            text += entry_line("F" + std::to_string(i) + ".TXT", "C:\\DOCS\\", " 6-15-1995", "09:30:00", "      1234",
                               "    1");
        }
        return text;
    }
};

TEST_F(ListWriteFaults, AWriteThatFailsPartWayLeavesTheDiskAsItWas) {
    const std::string old_text = "the old list\r\n";
    struct Case {
        const char* what;
        bool existing;
        uint16_t answer;  // to the file-exists question
    };
    const Case cases[] = {
        {"a new file is not left behind half written", false, 0},
        {"an existing file written over keeps its old contents", true, 'W'},
        {"an existing file appended to keeps its old contents", true, 'A'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(host("WORK/KOZLIST.LOG"));
        if (c.existing) write_host(host("WORK/KOZLIST.LOG"), old_text);
        messages_seen.clear();
        headless_push_key(READ_KEY_ENTER);
        if (c.answer != 0) headless_push_key(c.answer);
        headless_push_keys({'x', READ_KEY_ESC});
        {
            const FileSizeLimit disk_full_at(2048);
            run_dialog();
        }
        EXPECT_TRUE(saw(WRITE_FAILED_TEXT));
        EXPECT_EQ(messages_seen.back(), "") << "the entry starts again, the message cleared";
        EXPECT_EQ(list_outcome, LIST_NOT_WRITTEN);
        EXPECT_EQ(std::filesystem::exists(host("WORK/KOZLIST.LOG")), c.existing);
        if (c.existing) {
            EXPECT_EQ(read_host_file(host("WORK/KOZLIST.LOG")), old_text);
        }
    }

    // With room on the disk again the same F9 writes the whole list.
    headless_push_keys({READ_KEY_ENTER, 'W'});
    run_dialog();
    EXPECT_EQ(read_host_file(host("WORK/KOZLIST.LOG")), whole_list());
    EXPECT_EQ(list_outcome, LIST_WRITTEN);
}

// An old list of any size survives a disk that fills up part of the way,
// byte for byte, appended to or written over.
TEST_F(ListWriteFaults, AnOldListOfAnySizeSurvivesAFullDisk) {
    const struct {
        size_t size;
        uint16_t answer;
    } cases[] = {{size_t{1} << 20, 'A'}, {size_t{1} << 20, 'W'}, {20u << 20, 'A'}, {20u << 20, 'W'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size >> 20) + " MB, " + static_cast<char>(c.answer));
        std::string old_text(c.size, '\0');
        for (size_t i = 0; i < old_text.size(); ++i) old_text[i] = static_cast<char>('a' + i * 7 % 26);
        write_host(host("WORK/KOZLIST.LOG"), old_text);
        messages_seen.clear();
        headless_push_keys({READ_KEY_ENTER, c.answer, 'x', READ_KEY_ESC});
        {
            // The new list (7.5 KB) gets part of the way: 4 KB after the old
            // list, 2 KB of a file of its own.
            const FileSizeLimit disk_full_at(c.answer == 'A' ? c.size + 4096 : 2048);
            run_dialog();
        }
        EXPECT_TRUE(saw(WRITE_FAILED_TEXT));
        EXPECT_EQ(list_outcome, LIST_NOT_WRITTEN);
        EXPECT_TRUE(read_host_file(host("WORK/KOZLIST.LOG")) == old_text) << "the old list changed";
        EXPECT_EQ(
            std::distance(std::filesystem::directory_iterator(host("WORK")), std::filesystem::directory_iterator()), 1)
            << "nothing left beside it";
    }
}

TEST_F(ListWriteFaults, AFullDiskThatTakesNothingLeavesAnAppendedFileAlone) {
    const std::string old_text = "old list, no line end";
    write_host(host("WORK/KOZLIST.LOG"), old_text);
    headless_fail_writes(true);
    headless_push_keys({READ_KEY_ENTER, 'A', 'x', READ_KEY_ESC});
    run_dialog();
    headless_fail_writes(false);
    EXPECT_TRUE(saw(EXISTS_TEXT));
    EXPECT_TRUE(saw(WRITE_FAILED_TEXT));
    EXPECT_EQ(read_host_file(host("WORK/KOZLIST.LOG")), old_text);
    EXPECT_EQ(list_outcome, LIST_NOT_WRITTEN);
}

TEST_F(ListWriteFaults, ADirectoryThatMayNotBeWrittenGetsNoListFile) {
    std::filesystem::create_directory(host("WORK/LOCKED"));
    write_host(host("WORK/LOCKED/OLD.LST"), "old");
    chmod(host("WORK/LOCKED/OLD.LST").c_str(), 0644);
    chmod(host("WORK/LOCKED").c_str(), 0555);  // read-only as DOS shows it, even to root
    type("LOCKED\\NEW.LST");
    headless_push_keys({READ_KEY_ENTER, 'x', READ_KEY_ESC});
    run_dialog();
    chmod(host("WORK/LOCKED").c_str(), 0755);

    EXPECT_TRUE(saw(OPEN_FAILED_TEXT));
    EXPECT_FALSE(std::filesystem::exists(host("WORK/LOCKED/NEW.LST")));
    EXPECT_EQ(read_host_file(host("WORK/LOCKED/OLD.LST")), "old");
    EXPECT_EQ(list_outcome, LIST_NOT_WRITTEN);
    EXPECT_STREQ(list_file_path, "LOCKED\\NEW.LST") << "offered again at the next F9";
}

}  // namespace
