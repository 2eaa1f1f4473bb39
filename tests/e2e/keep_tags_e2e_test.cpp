// Alt-T in a real terminal, as tmux sends Alt (Esc and the key): a list of
// a thousand copies tagged with one rule and deleted with F8, the copy the
// rule keeps left in every group; and a list by names refused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "support/koz_screen.h"

namespace {

constexpr int PAIRS = 500;

// Pair n: NEW/Fn.DAT and OLD/Fn.DAT with the same bytes, the OLD one a
// year older; each pair its own size, so each is a group of its own.
class AltTE2E : public KozScreenTest {
protected:
    void SetUp() override {
        for (const char* dir : {"c", "c/new", "c/old"}) tree_.dir(dir);
        const time_t now = time(nullptr);
        for (int n = 0; n < PAIRS; ++n) {
            const std::string bytes = "copy " + std::to_string(n) + std::string(static_cast<size_t>(n), '.');
            for (const char* dir : {"new", "old"}) {
                const std::string path = pair_file(dir, n);
                tree_.file(path, bytes);
                const time_t when = now - (dir[0] == 'o' ? 365 * 86400 : 86400);
                const timespec times[2] = {{when, 0}, {when, 0}};
                ASSERT_EQ(utimensat(AT_FDCWD, tree_.path(path).c_str(), times, 0), 0) << path;
            }
        }
    }
    static std::string pair_file(const char* dir, int n) {
        return std::string("c/") + dir + "/f" + std::to_string(n) + ".dat";
    }
    void start_listed(bool by_content, const std::string& count) {
        screen_ = start_koz({"--drive", "C=" + tree_.path("c")}, tree_.path("c"));
        ASSERT_TRUE(screen_->wait_for("Select mode and drives to begin")) << screen_->dump();
        if (by_content) press("F4", [&] { return field(6, 39, 5) == "ALIAS"; });
        press("F5", [&] { return field(5, 15, 6) == count; });
    }
    int marks_on_screen() {
        int marks = 0;
        for (int row = 10; row < 24; ++row) marks += screen_->line(row).find("►") != std::string::npos ? 1 : 0;
        return marks;
    }
};

TEST_F(AltTE2E, AThousandCopiesTaggedByTheOldestRuleAndDeletedWithF8) {
    ASSERT_NO_FATAL_FAILURE(start_listed(true, "1000  "));
    press("M-t", [&] { return shows("[ Tag every copy but one ]") && shows("<2> - The oldest (date and time)"); });
    press("2", [&] { return status() == "500 files tagged.  Alt-U takes them back."; });
    EXPECT_FALSE(shows("[ Tag every copy but one ]")) << screen_->dump();
    EXPECT_EQ(marks_on_screen(), 7) << "every other row of the page\n" << screen_->dump();
    press("M-u", [&] { return status() == "500 tags taken back."; });
    EXPECT_EQ(marks_on_screen(), 0) << screen_->dump();
    press("M-t", [&] { return shows("[ Tag every copy but one ]"); });
    press("2", [&] { return status() == "500 files tagged.  Alt-U takes them back."; });
    press("F8", [&] { return status() == "Delete all tagged files ?"; });
    press("y", [&] { return field(5, 15, 6) == "0     "; });
    int old_left = 0, new_left = 0;
    for (int n = 0; n < PAIRS; ++n) {
        old_left += access(tree_.path(pair_file("old", n)).c_str(), F_OK) == 0 ? 1 : 0;
        new_left += access(tree_.path(pair_file("new", n)).c_str(), F_OK) == 0 ? 1 : 0;
    }
    EXPECT_EQ(old_left, PAIRS) << "the oldest copy of each group stays";
    EXPECT_EQ(new_left, 0);
    EXPECT_FALSE(shows("tagged file kept")) << "no copy was the last of its contents";
    EXPECT_EQ(list_row(0), std::string(78, ' ')) << screen_->dump();
}

TEST_F(AltTE2E, AListByNamesIsRefusedInABox) {
    ASSERT_NO_FATAL_FAILURE(start_listed(false, "1000  "));
    press("M-t", [&] { return shows("Only ALIAS lists hold copies to tag.  Function cancelled."); });
    press("Escape", [&] { return !shows("Only ALIAS lists"); });
    EXPECT_EQ(marks_on_screen(), 0) << screen_->dump();
    EXPECT_FALSE(shows("[ Tag every copy but one ]"));
}

}  // namespace
