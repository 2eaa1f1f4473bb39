// Alt-T and Alt-U as the key loop serves them: the rule asked in its box,
// every copy but the one it keeps tagged, the last such tagging taken back,
// T and U beside them, and F8 afterwards with its checks.
#include "actions/keep_tags.h"

#include <utime.h>

#include <array>
#include <ctime>

#include "app/delete_test_support.h"
#include "core/driver_state_writes.h"
#include "core/file_table_writes.h"
#include "core/identify_state_writes.h"

namespace actions_test {
namespace {

class KeepTagTest : public ActionTest {
protected:
    // The file's time, local, as DOS keeps it: noon of the day.
    void set_date(const std::string& name, int year, int month, int day) const {
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = 12;
        t.tm_isdst = -1;
        const std::time_t when = std::mktime(&t);
        const utimbuf times{when, when};
        ASSERT_EQ(utime(host(name).c_str(), &times), 0) << name;
    }

    // Groups of copies by contents, the dates given, listed in this order.
    void list(const std::vector<std::vector<std::string>>& groups,
              const std::vector<std::pair<std::string, std::array<int, 3>>>& dates = {}) {
        writable::list_by_content = 1;
        writable::ScanMode = MODE_ALIAS;
        write_groups(groups);
        for (const auto& [name, date] : dates) set_date(name, date[0], date[1], date[2]);
        scan_and_list(groups);
        show_list();
    }

    // Every cell of the screen, its character and its colours.
    static std::string whole_screen() {
        std::string cells;
        for (int row = 0; row < 25; ++row) {
            cells += headless_screen_row(row);
            for (int col = 0; col < 80; ++col) cells += static_cast<char>(headless_screen_attr(row, col));
        }
        return cells;
    }

    // Alt-T, its box answered with these keys.
    static void alt_t(std::initializer_list<char> answers) {
        for (char answer : answers) headless_push_key(typed_key_word(answer));
        press(READ_KEY_ALT_T);
    }
};

// Three groups: dates and path lengths that part the rules, and ties.
class RuleChoices : public KeepTagTest {
protected:
    void SetUp() override {
        KeepTagTest::SetUp();
        list({{"ARCHIVE/OLDCOPY", "NEW", "OLD/A"}, {"B1", "B2", "LONG/B3"}, {"DIR/C1", "C2", "DIR/C3"}},
             {{"ARCHIVE/OLDCOPY", {2001, 2, 1}},
              {"NEW", {2010, 1, 1}},
              {"OLD/A", {1990, 1, 1}},
              {"B1", {1995, 6, 15}},
              {"B2", {1995, 6, 15}},
              {"LONG/B3", {1995, 6, 15}},
              {"DIR/C1", {2020, 1, 1}},
              {"C2", {2020, 1, 1}},
              {"DIR/C3", {1981, 1, 1}}});
    }
};

TEST_F(RuleChoices, EachRuleTagsEveryCopyButTheOneItKeeps) {
    const struct {
        char key;
        const char* tags;  // 'x' tagged, in list order
    } cases[] = {
        {'1', ".xx.xx.xx"},  // the first listed
        {'2', "xx..xxxx."},  // the oldest; equal dates: the first of them
        {'3', "x.x.xx.xx"},  // the newest; C1 and C2 alike: C1
        {'4', "x.x.xxx.x"},  // C:\NEW, C:\B1 (as long as C:\B2), C:\C2
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        press('U');
        show_status("");
        alt_t({c.key});
        EXPECT_EQ(tag_bits(9), c.tags);
        EXPECT_EQ(marks_shown(9), c.tags);
        EXPECT_EQ(tagged_count, 6);
        EXPECT_EQ(status_line(), "6 files tagged.  Alt-U takes them back.");
        EXPECT_EQ(row_colours(10), "B........ ") << "the page redrawn, the bar where it was";
        EXPECT_EQ(headless_keys_left(), 0);
    }
}

TEST_F(RuleChoices, EscAndOtherKeysInTheBoxTagNothing) {
    const std::string before = whole_screen();
    const size_t tones = headless_tones().size();
    headless_push_keys({typed_key_word('5'), typed_key_word('t'), KEYWORD_ENTER, KEYWORD_ESC});
    EXPECT_EQ(tag_all_but_kept(), 0);
    EXPECT_EQ(headless_tones().size(), tones + 3) << "a tone for each key that is no rule";
    EXPECT_EQ(tag_bits(9), ".........");
    EXPECT_EQ(tagged_count, 0);
    EXPECT_EQ(whole_screen(), before) << "the box leaves the screen as it was";
    EXPECT_EQ(headless_keys_left(), 0);
}

// Drive D: holds A2, A3 and C2: the first of them in each group is kept,
// and the group with no copy there is left whole.
TEST_F(KeepTagTest, OnADriveKeepsTheCopyThereAndLeavesGroupsWithoutOne) {
    list({{"A1", "A2", "A3"}, {"B1", "B2"}, {"C1", "C2"}});
    for (int32_t k : {1, 2, 6}) {
        FileEntry* entry = writable_listed_file(k);
        entry->flags = static_cast<uint16_t>((entry->flags & ~(0x1F << 1)) | 3 << 1);
    }
    const size_t tones = headless_tones().size();
    alt_t({'e', 'a', 'd'});  // E: and A: hold no listed file
    EXPECT_EQ(headless_tones().size(), tones + 2);
    EXPECT_EQ(tag_bits(7), "x.x..x.");
    EXPECT_EQ(tagged_count, 3);
    EXPECT_EQ(status_line(), "3 files tagged; 1 group without a copy on D: left untagged.");
    press('U');
    alt_t({'C'});
    EXPECT_EQ(tag_bits(7), ".xx.x.x") << "drive C: holds the first of each group but the last";
}

TEST_F(KeepTagTest, ANameListOrAnEmptyOneIsRefusedAndNothingIsTagged) {
    const struct {
        const char* what;
        bool by_content;
        int32_t listed;
        const char* told;
    } cases[] = {
        {"a list made by names", false, 4, "Only ALIAS lists hold copies to tag.  Function cancelled."},
        {"an empty list", true, 0, "No duplicate files in list.  Function cancelled."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start_case();
        list({{"A1", "A2"}, {"B1", "B2"}});
        writable::list_by_content = c.by_content ? 1 : 0;
        writable::dup_count = c.listed;
        blank_message_row();
        const size_t tones = headless_tones().size();
        headless_push_key(typed_key_word('1'));  // the box's key, if it were asked
        press(READ_KEY_ALT_T);
        EXPECT_NE(message_row().find(c.told), std::string::npos) << message_row();
        EXPECT_EQ(headless_tones().size(), tones + 1);
        EXPECT_EQ(headless_keys_left(), 0) << "the message box took the key";
        EXPECT_EQ(tagged_count, 0);
        EXPECT_EQ(tag_bits(c.listed), std::string(static_cast<size_t>(c.listed), '.'));
    }
}

// Alt-U takes back what the last Alt-T tagged and is still tagged by it;
// a tag T sets is the user's, and U removes every tag.
TEST_F(KeepTagTest, AltUTakesBackTheLastAltTAndLeavesTheTagsOfT) {
    list({{"A1", "A2", "A3"}, {"B1", "B2", "B3"}, {"C1", "C2", "C3"}}, {{"C3", {1985, 1, 1}}});
    const struct {
        std::vector<uint16_t> keys;
        char rule;  // then Alt-T with this answer
        const char* tags;
        int32_t count;
        const char* status;
        const char* told;
    } steps[] = {
        {{'T'}, 0, "x........", 1, "", ""},
        {{}, '1', "xxx.xx.xx", 7, "6 files tagged.  Alt-U takes them back.", ""},  // A1 stays tagged
        {{READ_KEY_DOWN, 'T'}, 0, "x.x.xx.xx", 6, "", ""},
        {{'T'}, 0, "xxx.xx.xx", 7, "", ""},  // A2 tagged by hand now
        {{READ_KEY_ALT_U}, 0, "xx.......", 2, "5 tags taken back.", ""},
        {{}, '1', "xxx.xx.xx", 7, "5 files tagged.  Alt-U takes them back.", ""},
        {{}, '2', "xxx.xxxxx", 8, "1 file tagged.  Alt-U takes it back.", ""},  // C3 kept: C1 tagged
        {{READ_KEY_ALT_U}, 0, "xxx.xx.xx", 7, "1 tag taken back.", ""},
        {{READ_KEY_ALT_U}, 0, "xxx.xx.xx", 7, "", "No tags of an Alt-T to take back.  Function cancelled."},
        {{}, '1', "xxx.xx.xx", 7, "0 files tagged.  Alt-U takes them back.", ""},
        {{'U'}, 0, ".........", 0, "", ""},
        {{}, '4', ".xx.xx.xx", 6, "6 files tagged.  Alt-U takes them back.", ""},
        {{READ_KEY_ALT_U}, 0, ".........", 0, "6 tags taken back.", ""},
        {{}, '1', ".xx.xx.xx", 6, "6 files tagged.  Alt-U takes them back.", ""},
        {{'U', READ_KEY_ALT_U}, 0, ".........", 0, "", "No tags of an Alt-T to take back.  Function cancelled."},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tags);
        show_status("");
        // The box's text row is list row 2: blanked only for a box to be read.
        if (*step.told) blank_message_row();
        for (uint16_t key : step.keys) press(key);
        if (step.rule != 0) alt_t({step.rule});
        EXPECT_EQ(tag_bits(9), step.tags);
        if (!*step.told) {
            EXPECT_EQ(marks_shown(9), step.tags);
        }
        EXPECT_EQ(tagged_count, step.count);
        EXPECT_EQ(status_line(), step.status);
        EXPECT_EQ(message_row().find(*step.told ? step.told : "Alt-T") != std::string::npos, *step.told != '\0')
            << message_row();
    }
}

// The tags of Alt-T go to F8 as any tags do: each file checked to be the
// one scanned, unchanged, writable, and never the last copy of its contents.
TEST_F(DeleteTest, F8AfterAltTDeletesWhatItMayAndKeepsTheLastCopies) {
    const DeleteCase cases[] = {
        {.what = "the first of each group kept, the others deleted",
         .groups = {{"A1", "A2", "A3"}, {"B1", "B2"}},
         .mode = MODE_ALIAS,
         .rule_key = '1',
         .deleted = {"A2", "A3", "B2"}},
        {.what = "a copy read-only, one changed since the scan: both stay tagged",
         .groups = {{"A1", "A2", "A3"}, {"C1", "C2"}, {"D1", "D2"}},
         .mode = MODE_ALIAS,
         .read_only = {"A3"},
         .changed = {{"C2", StampChange::Size}},
         .rule_key = '1',
         .deleted = {"A2", "D2"},
         .listed = {"A1", "A3", "C1", "C2"},
         .tags = 2},
        {.what = "a copy replaced by a file alike (mv new old): not the file listed, not deleted",
         .groups = {{"A1", "A2"}, {"B1", "B2", "B3"}},
         .mode = MODE_ALIAS,
         .replaced = {"A2", "B3"},
         .rule_key = '1',
         .deleted = {"B2"},
         .listed = {"A1", "A2", "B1", "B3"},
         .tags = 2},
        {.what = "the copy kept changed since the scan: the tagged one is the last copy",
         .groups = {{"B1", "B2"}, {"D1", "D2"}},
         .mode = MODE_ALIAS,
         .changed = {{"B1", StampChange::Time}},
         .rule_key = '1',
         .deleted = {"D2"},
         .listed = {"B1", "B2"},
         .tags = 1,
         .told = KEPT_ONE},
        {.what = "a kept copy gone, and a group whose copy was tagged before",
         .groups = {{"A1", "A2"}, {"B1", "B2", "B3"}},
         .mode = MODE_ALIAS,
         .tagged = {"B1"},
         .gone = {"A1"},
         .rule_key = '1',
         .deleted = {"B1", "B2"},
         .listed = {"A1", "A2"},
         .tags = 1,
         .told = "2 tagged files kept: the last copies of their contents."},
    };
    for (const DeleteCase& c : cases) run(c);
}

}  // namespace
}  // namespace actions_test
