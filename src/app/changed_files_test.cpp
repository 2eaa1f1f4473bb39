// F7 and F8 on files that changed after the scan: deleted, cut short,
// grown, rewritten (also with the same size and the time set back), and
// whole directories of the drive, or the drive itself, taken away.
#include "app/fault_test_support.h"
#include "core/list_state_writes.h"

namespace actions_test {
namespace {

using file_faults::Change;

constexpr const char* DELETE_THIS = "Delete this file ?";
constexpr const char* DELETE_TAGGED = "Delete all tagged files ?";  // as read, trimmed
constexpr const char* DELETED = "File deleted";
constexpr const char* CHANGED = "File has changed since the scan.  Not deleted";
constexpr const char* NO_OTHER_COPY = "No other copy is left.  Not deleted";
constexpr const char* DOES_NOT_EXIST = "File does not exist";
constexpr const char* KEPT_ONE = "1 tagged file kept: the last copy of its contents.";

class ChangedFileTest : public FaultTest {
protected:
    // F8 with these answers; afterwards exactly the files named are gone
    // from the disk, and only the questions named were asked.
    void press_f8(const std::vector<uint16_t>& answers, const std::vector<std::string>& asked,
                  const std::vector<std::string>& deleted) {
        before_ = disk();
        for (uint16_t answer : answers) headless_push_key(answer);
        press(READ_KEY_F8);
        EXPECT_EQ(questions_, asked);
        EXPECT_EQ(headless_keys_left(), static_cast<int>(answers.size() - asked.size()));
        EXPECT_EQ(disk(), without_files(before_, deleted));
        while (headless_keys_left() > 0) bios_read_key();
    }
    // The disk F8 starts from; what a test changes itself meanwhile is
    // noted here too.
    file_faults::Snapshot before_;
};

struct ChangeCase {
    const char* what;
    int16_t mode;
    std::vector<std::vector<std::string>> groups;
    std::vector<std::pair<std::string, Change>> changes;  // after the scan
    const char* asked;                                    // "" when nothing is asked
    const char* status;
    bool deleted;  // the file under the bar, A1
};

// The bar on A1, answered y.
TEST_F(ChangedFileTest, TheFileUnderTheBarGoesOnlyWhenItAndACopyAreAsScanned) {
    const std::vector<std::vector<std::string>> pairs = {{"A1", "A2"}, {"B1", "B2"}};
    std::vector<ChangeCase> cases;
    // Its own change, in both modes: refused, and told why.
    for (int16_t mode : {MODE_NAME, MODE_ALIAS}) {
        // Gone, or another file in its place though of its size and time
        // and, as ext4 gives a freed inode straight back, of its inode.
        for (Change change : {Change::deleted, Change::made_again}) {
            cases.push_back(
                {file_faults::change_name(change), mode, pairs, {{"A1", change}}, "", DOES_NOT_EXIST, false});
        }
        // Changed, also with size and time as scanned: rewritten, or its
        // status changed.
        for (Change change : {Change::truncated, Change::emptied, Change::grown, Change::rewritten_later,
                              Change::touched, Change::rewritten_in_place, Change::mode_changed, Change::linked}) {
            cases.push_back(
                {file_faults::change_name(change), mode, pairs, {{"A1", change}}, DELETE_THIS, CHANGED, false});
        }
    }
    // By contents, a copy changed in any way is none.
    for (Change change : {Change::truncated, Change::emptied, Change::rewritten_later, Change::rewritten_in_place,
                          Change::touched, Change::made_again, Change::mode_changed}) {
        cases.push_back(
            {file_faults::change_name(change), MODE_ALIAS, pairs, {{"A2", change}}, "", NO_OTHER_COPY, false});
    }
    cases.push_back({"the first copy rewritten in place, the second as scanned",
                     MODE_ALIAS,
                     {{"A1", "A2", "A3"}, {"B1", "B2"}},
                     {{"A2", Change::rewritten_in_place}},
                     DELETE_THIS,
                     DELETED,
                     true});
    // By names, what became of the other file does not matter.
    cases.push_back({"the other file cut short, by names",
                     MODE_NAME,
                     pairs,
                     {{"A2", Change::truncated}},
                     DELETE_THIS,
                     DELETED,
                     true});

    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.mode == MODE_ALIAS ? " (ALIAS)" : " (NAME)"));
        list_groups(c.mode, c.groups);
        for (const auto& [name, change] : c.changes) file_faults::change_file(host(name), change);
        note_questions();
        const std::vector<std::string> asked =
            *c.asked ? std::vector<std::string>{c.asked} : std::vector<std::string>{};
        press_f8({typed_key_word('y')}, asked, c.deleted ? std::vector<std::string>{"A1"} : std::vector<std::string>{});
        EXPECT_EQ(status_line(), c.status);
        // A1 leaves the list when deleted, and A2 with it when left alone.
        std::vector<std::string> listed;
        for (const auto& group : c.groups) {
            for (const std::string& name : group) {
                const bool gone = c.deleted && (name == "A1" || (name == "A2" && c.groups[0].size() == 2));
                if (!gone) listed.push_back(name);
            }
        }
        EXPECT_EQ(listed_names(), listed);
    }
}

// The question waits for the user: what changes meanwhile counts.
TEST_F(ChangedFileTest, WhatChangesWhileTheQuestionWaitsIsCheckedAfterTheAnswer) {
    struct Case {
        const char* what;
        int16_t mode;
        std::string changed;
        Change change;
        const char* status;
    };
    const Case cases[] = {
        {"the only copy rewritten in place", MODE_ALIAS, "A2", Change::rewritten_in_place, NO_OTHER_COPY},
        {"the only copy deleted", MODE_ALIAS, "A2", Change::deleted, NO_OTHER_COPY},
        {"the only copy grown", MODE_ALIAS, "A2", Change::grown, NO_OTHER_COPY},
        {"the file itself grown", MODE_NAME, "A1", Change::grown, CHANGED},
        {"the file itself rewritten in place", MODE_ALIAS, "A1", Change::rewritten_in_place, CHANGED},
        {"the file itself made again", MODE_NAME, "A1", Change::made_again, CHANGED},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list_groups(c.mode, {{"A1", "A2"}, {"B1", "B2"}});
        note_questions(DELETE_THIS, [&] {
            file_faults::change_file(host(c.changed), c.change);
            before_ = disk();
        });
        press_f8({typed_key_word('y')}, {DELETE_THIS}, {});
        EXPECT_EQ(status_line(), c.status);
        EXPECT_EQ(listed_names(), (std::vector<std::string>{"A1", "A2", "B1", "B2"}));
    }
}

TEST_F(ChangedFileTest, TheTaggedDeletionKeepsChangedFilesAndTheLastCopyOfWhatIsLeft) {
    struct Case {
        const char* what;
        int16_t mode;
        std::vector<std::string> group;
        std::vector<std::string> tagged;
        std::vector<std::pair<std::string, Change>> changes;
        std::vector<std::string> deleted;
        int16_t tags;                 // afterwards
        bool kept_last_copy = false;  // said in a message box
    };
    // clang-format off
    const Case cases[] = {
        // A3 no longer holds the group's bytes: A2 is their last copy once A1 is gone.
        {"the untagged copy rewritten in place", MODE_ALIAS, {"A1", "A2", "A3"}, {"A1", "A2"},
         {{"A3", Change::rewritten_in_place}}, {"A1"}, 1, true},
        {"a tagged file rewritten in place", MODE_ALIAS, {"A1", "A2", "A3"}, {"A1", "A2"},
         {{"A1", Change::rewritten_in_place}}, {"A2"}, 1},
        {"a tagged file cut short", MODE_ALIAS, {"A1", "A2", "A3"}, {"A1", "A2"}, {{"A2", Change::truncated}}, {"A1"},
         1},
        {"a tagged file gone and one grown, by names", MODE_NAME, {"A1", "A2", "A3"}, {"A1", "A2", "A3"},
         {{"A1", Change::deleted}, {"A3", Change::grown}}, {"A2"}, 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list_groups(c.mode, {c.group, {"B1", "B2"}});
        for (const std::string& name : c.tagged) tag(name);
        show_list();
        for (const auto& [name, change] : c.changes) file_faults::change_file(host(name), change);
        note_questions();
        // What the case deleted itself is gone before the snapshot.
        if (c.kept_last_copy) {
            press_f8({typed_key_word('y'), KEYWORD_ENTER}, {DELETE_TAGGED, KEPT_ONE}, c.deleted);
        } else {
            press_f8({typed_key_word('y')}, {DELETE_TAGGED}, c.deleted);
        }
        EXPECT_EQ(tagged_count, c.tags);
        EXPECT_EQ(tags_in_list(), tagged_count);
    }
}

TEST_F(ChangedFileTest, DirectoriesOfTheDriveTakenAwayLeaveEveryFileInThemAlone) {
    struct Case {
        const char* what;
        int16_t mode;
        int32_t cursor;  // 0 A1 in the root, 1 SUB/A2
        std::function<void()> fault;
        const char* status;
    };
    auto remove_sub = [this] { fs::remove_all(host("SUB")); };
    auto sub_becomes_a_file = [this] {
        fs::remove_all(host("SUB"));
        file_faults::write_bytes(host("SUB"), "a file where SUB was");
    };
    // The same file under the same name outside the drive: a path that
    // followed the link would reach it.
    auto sub_becomes_a_link = [this] {
        fs::create_directories(outside_ / "SUB");
        file_faults::write_bytes(outside_ / "SUB" / "A2", group_bytes(0));
        fs::remove_all(host("SUB"));
        fs::create_directory_symlink(outside_ / "SUB", host("SUB"));
    };
    // SUB moved within the drive, a link to it in its place: a path that
    // followed links inside the drive would reach the very files listed.
    auto sub_becomes_a_link_within = [this] {
        fs::rename(host("SUB"), host("OTHER"));
        fs::create_directory_symlink("OTHER", host("SUB"));
    };
    const Case cases[] = {
        {"SUB removed", MODE_NAME, 1, remove_sub, DOES_NOT_EXIST},
        {"SUB replaced by a link to another directory of the drive", MODE_NAME, 1, sub_becomes_a_link_within,
         DOES_NOT_EXIST},
        {"SUB replaced by a file", MODE_NAME, 1, sub_becomes_a_file, DOES_NOT_EXIST},
        {"SUB replaced by a link to a copy of itself outside", MODE_NAME, 1, sub_becomes_a_link, DOES_NOT_EXIST},
        {"SUB removed, by contents, its copy under the bar", MODE_ALIAS, 0, remove_sub, NO_OTHER_COPY},
        {"SUB a link to a copy outside, by contents", MODE_ALIAS, 0, sub_becomes_a_link, NO_OTHER_COPY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        list_groups(c.mode, {{"A1", "SUB/A2"}, {"B1", "SUB/B2"}});
        move_to(c.cursor);
        c.fault();
        note_questions();
        press_f8({typed_key_word('y')}, {}, {});
        EXPECT_EQ(status_line(), c.status);
        EXPECT_EQ(listed_names().size(), 4u);
        // A tagged deletion of both passes over the one it cannot reach;
        // by contents it keeps the other, the last copy, and says so.
        tag("A1");
        tag("SUB/A2");
        note_questions();
        if (c.mode == MODE_NAME) {
            press_f8({typed_key_word('y')}, {DELETE_TAGGED}, {"A1"});
        } else {
            press_f8({typed_key_word('y'), KEYWORD_ENTER}, {DELETE_TAGGED, KEPT_ONE}, {});
        }
    }
}

TEST_F(ChangedFileTest, TheDriveRootTakenAwayIsReportedAndTheProgramCarriesOn) {
    const std::function<void(const fs::path&)> faults[] = {
        [](const fs::path& root) { fs::remove_all(root); },
        [](const fs::path& root) {
            fs::remove_all(root);
            file_faults::write_bytes(root, "a file where the drive was");
        },
    };
    for (const auto& fault : faults) {
        list_groups(MODE_ALIAS, {{"A1", "SUB/A2"}, {"B1", "B2"}});
        fault(root_);
        const file_faults::Snapshot outside_before = file_faults::snapshot(outside_);
        note_questions();
        press(READ_KEY_F8);
        EXPECT_EQ(status_line(), DOES_NOT_EXIST);
        EXPECT_EQ(questions_, std::vector<std::string>{});
        writable::marked_index = 0;
        move_to(1);
        press(READ_KEY_F7);
        EXPECT_EQ(status_line(), "Cannot open marked file.  Compare aborted");
        tag("A1");
        tag("B2");
        headless_push_key(typed_key_word('y'));
        press(READ_KEY_F8);
        EXPECT_EQ(tagged_count, 2);
        EXPECT_EQ(listed_names(), (std::vector<std::string>{"A1", "SUB/A2", "B1", "B2"}));
        EXPECT_EQ(file_faults::snapshot(outside_), outside_before);
        fs::remove_all(root_);
        fs::create_directory(root_);
        // The root must be back for the next case's scan.
        start_program_screen([&] {
            HeadlessConfig config;
            config.drives = {{'C', root_.string()}};
            return config;
        }());
    }
}

// F7 reads the files as they are now, under the sizes the scan recorded.
TEST_F(ChangedFileTest, CompareReadsTheFilesAsTheyAreNow) {
    struct Case {
        std::string changed;  // A1 is marked, the bar is on A2
        Change change;
        const char* status;
    };
    const Case cases[] = {
        {"A2", Change::truncated, "Files are different"},
        {"A2", Change::emptied, "Files are different"},
        {"A2", Change::grown, "Files are different"},
        {"A2", Change::rewritten_later, "Files are different"},
        {"A2", Change::rewritten_in_place, "Files are different"},
        {"A2", Change::touched, "File contents are identical"},
        {"A1", Change::truncated, "Files are different"},
        {"A1", Change::rewritten_in_place, "Files are different"},
        {"A1", Change::grown, "Files are different"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changed + " " + file_faults::change_name(c.change));
        list_groups(MODE_ALIAS, {{"A1", "A2"}, {"B1", "B2"}});
        press(READ_KEY_F6);
        move_to(1);
        file_faults::change_file(host(c.changed), c.change);
        const file_faults::Snapshot before = disk();
        press(READ_KEY_F7);
        EXPECT_EQ(status_line(), c.status);
        EXPECT_EQ(marked_index, 0);
        EXPECT_EQ(disk(), before);
    }
}

}  // namespace
}  // namespace actions_test
