/*
 * Checks the choice of the copy to keep against real table records rather than hand-made entries,
 * because path lengths and drives are worked out from the table. The fixture turns path strings
 * into directory and file records, then hands back pointers in the order the copies were given,
 * which is the list order the rules break ties by. Expected results are positions in that order,
 * with -1 for no copy. The words for the rules are tested apart, without a table.
 */
#include "scan/keep_rule.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/driver_state_writes.h"
#include "scan/file_table.h"
#include "support/dos_stamp.h"
#include "support/program_fixture.h"

namespace {

// One copy of a group: where it is and when it was written.
struct Copy {
    std::string path;  // "D:\SUB\NAME.EXT"
    // Copies that give no stamp of their own share this one, so in such a group the date rules see
    // only ties and must answer 0.
    uint16_t date = dos_date(1995, 6, 15);
    uint16_t time = dos_time(9, 30, 0);
};

// The records of the groups, on the drives their paths name.
class KeepRuleTable : public ::testing::Test {
protected:
    void SetUp() override { start_program_screen(); }

    // Pointers taken once all are added: the block may move as it grows.
    std::vector<const FileEntry*> group(const std::vector<Copy>& copies) {
        std::vector<int32_t> offsets;
        for (const Copy& copy : copies) offsets.push_back(add(copy));
        std::vector<const FileEntry*> entries;
        for (int32_t offset : offsets) entries.push_back(file_at(offset));
        return entries;
    }

private:
    // Adds one file record and returns its offset. The path needs an upper-case drive letter and
    // at least the root's backslash: the letter becomes the drive number ('D' gives 3) and the
    // text after the last backslash the file name.
    int32_t add(const Copy& copy) {
        const size_t slash = copy.path.rfind('\\');
        writable::current_drive = static_cast<uint8_t>(copy.path[0] - 'A');
        FindRecord found{};
        found.attrib = FA_ARCH;
        found.date = copy.date;
        found.time = copy.time;
        found.size = 100;
        std::snprintf(found.name, sizeof found.name, "%s", copy.path.substr(slash + 1).c_str());
        const int32_t dir = directory(copy.path.substr(0, slash + 1));
        // Read after the directories are made, which may add records themselves, and before the
        // file is added, so it is the offset where the new record starts.
        const int32_t offset = table_used;
        add_file_entry(dir, &found.attrib, DosFileId{});
        return offset;
    }

    // The DirEntry of "C:\A\B\", made on first use.
    int32_t directory(const std::string& path) {
        // Starts from the table's top record at offset 0 and goes down one name for each
        // backslash. For "C:\A\" it looks up "C:\" and adds "C:" if need be, then looks up "C:\A\"
        // and adds "A" below it.
        int32_t parent = 0;
        for (size_t from = 0, end; (end = path.find('\\', from)) != std::string::npos; from = end + 1) {
            auto known = directories_.find(path.substr(0, end + 1));
            if (known == directories_.end()) {
                const std::string name = path.substr(from, end - from);
                known = directories_.emplace(path.substr(0, end + 1), add_dir_entry(parent, name.c_str())).first;
            }
            parent = known->second;
        }
        return parent;
    }
    // Offsets of the directory records by path, closing backslash included. Groups of one test go
    // into the same table, so a later group with "C:\A\" reuses the record an earlier one made.
    std::map<std::string, int32_t> directories_;
};

constexpr uint16_t MORNING = dos_time(9, 30, 0);
constexpr uint16_t NOON = dos_time(12, 0, 0);

TEST_F(KeepRuleTable, EachRuleKeepsItsCopyAndTiesGoToTheFirstListed) {
    struct Case {
        const char* what;
        std::vector<Copy> copies;
        // The position each rule must return. In the first case "C:\A.JPG", 8 characters long, is
        // the shortest at position 3; in the deeper directory case the full paths are 19 and 16
        // characters, so position 1 wins.
        int32_t first, oldest, newest, shortest;
    };
    // clang-format off
    const Case cases[] = {
        {"different dates, different paths",
         {{"C:\\PHOTOS\\2001\\A.JPG", dos_date(2001, 2, 1)}, {"C:\\OLD\\ARCHIVE\\A.JPG", dos_date(1990, 1, 1)},
          {"C:\\NEW\\A.JPG", dos_date(2005, 12, 31)}, {"C:\\A.JPG", dos_date(1995, 6, 15)}},
         0, 1, 2, 3},
        {"equal dates and times, equal path lengths",
         {{"C:\\A\\X.TXT"}, {"C:\\B\\Y.TXT"}, {"C:\\C\\Z.TXT"}}, 0, 0, 0, 0},
        {"one date, the times differ",
         {{"C:\\LONGER\\X.TXT", dos_date(1999, 3, 3), NOON}, {"C:\\X.TXT", dos_date(1999, 3, 3), MORNING}},
         0, 1, 0, 1},
        {"the date outranks the time",
         {{"C:\\A\\X.TXT", dos_date(1995, 6, 16), dos_time(0, 0, 0)},
          {"C:\\B\\X.TXT", dos_date(1995, 6, 15), dos_time(23, 59, 58)}},
         0, 1, 0, 0},
        {"two newest alike: the first of them",
         {{"C:\\A\\X.TXT", dos_date(1990, 1, 1)}, {"C:\\B\\X.TXT", dos_date(2020, 1, 1)},
          {"C:\\C\\X.TXT", dos_date(2020, 1, 1)}},
         0, 0, 1, 0},
        {"two oldest alike, listed last: the first of them",
         {{"C:\\A\\X.TXT", dos_date(2020, 1, 1)}, {"C:\\B\\X.TXT", dos_date(1990, 1, 1)},
          {"C:\\C\\X.TXT", dos_date(1990, 1, 1)}},
         0, 1, 0, 0},
        {"paths on other drives, the shortest listed last",
         {{"D:\\DEEP\\ER\\X.TXT"}, {"C:\\DEEP\\X.TXT"}, {"E:\\X.TXT"}}, 0, 0, 0, 2},
        {"a shorter name in a deeper directory: the whole path counts",
         {{"C:\\SUB\\LONGNAME.TXT"}, {"C:\\SUB\\DIR\\A.TXT"}}, 0, 0, 0, 1},
        {"one copy", {{"C:\\ONLY.TXT"}}, 0, 0, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<const FileEntry*> entries = group(c.copies);
        EXPECT_EQ(kept_copy(entries, {KeepRule::first}), c.first);
        EXPECT_EQ(kept_copy(entries, {KeepRule::oldest}), c.oldest);
        EXPECT_EQ(kept_copy(entries, {KeepRule::newest}), c.newest);
        EXPECT_EQ(kept_copy(entries, {KeepRule::shortest}), c.shortest);
    }
}

// The first listed of the copies on the drive; a group without one keeps all.
TEST_F(KeepRuleTable, OnADriveKeepsTheFirstCopyThereOrNone) {
    const std::vector<const FileEntry*> entries =
        group({{"C:\\A\\X.TXT"}, {"D:\\B\\X.TXT"}, {"C:\\X.TXT"}, {"D:\\X.TXT"}, {"Z:\\X.TXT"}});
    // C and D each have two copies and give the earlier one; Z's only copy is last, so the search
    // must reach the end. E and A have none.
    const std::pair<char, int32_t> cases[] = {{'C', 0}, {'D', 1}, {'Z', 4}, {'E', -1}, {'A', -1}};
    for (const auto& [letter, kept] : cases) {
        EXPECT_EQ(kept_copy(entries, {KeepRule::on_drive, letter - 'A'}), kept) << letter;
    }
}

TEST_F(KeepRuleTable, AnEmptyGroupKeepsNothing) {
    // Drive 2 is C and matters to on_drive alone. The other rules must return before they read a
    // first entry that is not there.
    for (KeepRule rule : {KeepRule::first, KeepRule::oldest, KeepRule::newest, KeepRule::shortest, KeepRule::on_drive})
        EXPECT_EQ(kept_copy({}, {rule, 2}), -1);
}

// Words match whole and by case, so "Oldest" and "first " with its trailing space name nothing.
// Nor does "on_drive", a rule that needs a drive as well.
TEST(KeepRuleNames, TheFourWordsOfKeep) {
    // clang-format off
    const std::pair<const char*, std::optional<KeepRule>> cases[] = {
        {"first", KeepRule::first},   {"oldest", KeepRule::oldest}, {"newest", KeepRule::newest},
        {"shortest", KeepRule::shortest}, {"", std::nullopt},       {"Oldest", std::nullopt},
        {"on_drive", std::nullopt},   {"first ", std::nullopt},
    };
    // clang-format on
    for (const auto& [word, rule] : cases) EXPECT_EQ(keep_rule_named(word), rule) << '"' << word << '"';
}

}  // namespace
