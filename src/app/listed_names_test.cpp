// A listed name means the file that was listed.  A directory of files of
// one size and one time stamp, listed under aliases or under their own 8.3
// names, is changed from outside between the scan and F7, F8 or F10: each
// action reaches the file that was listed, or refuses in its own words,
// and nothing else on disk changes.
#include <fcntl.h>
#include <sys/stat.h>

#include "app/fault_test_support.h"
#include "core/driver_state_writes.h"
#include "core/identify_state_writes.h"
#include "core/list_state_writes.h"

namespace actions_test {
namespace {

constexpr time_t STAMP = 1704103200;  // 2024-01-01 10:00:00 UTC, all alike

// A directory's host names and the DOS names its first listing gives them.
struct Names {
    const char* what;
    const char* host[4];  // [0] added later, sorting first; [1..3] there at the scan
    const char* dos[4];   // [1..3] as scanned
};
const Names ALIASES = {"aliases",
                       {"Longname0.txt", "Longname1.txt", "Longname2.txt", "Longname3.txt"},
                       {"", "LONGNA~1.TXT", "LONGNA~2.TXT", "LONGNA~3.TXT"}};
const Names OWN_NAMES = {
    "own 8.3 names", {"AAA.TXT", "ONE.TXT", "TWO.TXT", "XYZ.TXT"}, {"", "ONE.TXT", "TWO.TXT", "XYZ.TXT"}};

enum class OutsideChange { none, sibling_deleted, sibling_added_first, sibling_renamed_onto_listed, target_replaced };
enum class Action { f7, f8_at_bar, f8_tagged, f10 };

const char* change_name(OutsideChange change) {
    switch (change) {
    case OutsideChange::none: return "nothing changed";
    case OutsideChange::sibling_deleted: return "a sibling deleted";
    case OutsideChange::sibling_added_first: return "a sibling added that sorts first";
    case OutsideChange::sibling_renamed_onto_listed: return "a sibling renamed onto another listed name";
    case OutsideChange::target_replaced: return "the file replaced under its name (mv)";
    }
    return "";
}
const char* action_name(Action action) {
    switch (action) {
    case Action::f7: return "F7";
    case Action::f8_at_bar: return "F8 at the bar";
    case Action::f8_tagged: return "F8 on tags";
    case Action::f10: return "F10";
    }
    return "";
}

// Every file 16 bytes; A's and B's file of one name hold the same bytes.
std::string bytes_of(int n) { return "content " + std::to_string(n) + " " + std::string(6, char('a' + n)) + "\n"; }

class ListedNames : public FaultTest {
protected:
    // A holds files 1 to 3, B files 1 and 2 under the same host names.  The
    // list: A's and B's file 2 (the target is A's, under the bar), then
    // their file 1; A's file 3 is alone.
    void list_directory_of(const Names& names) {
        start_case();
        headless_before_key(nullptr);
        writable::ScanMode = MODE_NAME;
        writable::list_by_content = 0;
        for (int n = 1; n <= 3; ++n) put(std::string("A/") + names.host[n], bytes_of(n));
        for (int n = 1; n <= 2; ++n) put(std::string("B/") + names.host[n], bytes_of(n));
        const std::string a = "A/", b = "B/";
        scan_and_list({{a + names.dos[2], b + names.dos[2]}, {a + names.dos[1], b + names.dos[1]}}, {a + names.dos[3]});
        show_list();
    }
    void put(const std::string& name, const std::string& bytes) const {
        write(name, bytes);
        const timespec times[2] = {{STAMP, 0}, {STAMP, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, host(name).c_str(), times, 0), 0);
    }
    void change(const Names& names, OutsideChange change) {
        const std::string a = "A/";
        switch (change) {
        case OutsideChange::none: break;
        case OutsideChange::sibling_deleted: fs::remove(host(a + names.host[1])); break;
        case OutsideChange::sibling_added_first: put(a + names.host[0], bytes_of(0)); break;
        case OutsideChange::sibling_renamed_onto_listed:
            fs::rename(host(a + names.host[3]), host(a + names.host[1]));
            break;
        case OutsideChange::target_replaced:
            // Made before the old one goes: it is another inode.
            put("A/new", bytes_of(3));
            fs::rename(host("A/new"), host(a + names.host[2]));
            break;
        }
    }

    // The action on the target; what it said, and for F10 what it showed.
    std::string act(Action action) {
        std::string said;
        switch (action) {
        case Action::f7:
            writable::marked_index = 1;
            press(READ_KEY_F7);
            said = status_line();
            break;
        case Action::f8_at_bar:
            headless_push_key(typed_key_word('y'));
            press(READ_KEY_F8);
            said = status_line();
            break;
        case Action::f8_tagged:
            press('T');
            move_to(0);
            headless_push_key(typed_key_word('y'));
            press(READ_KEY_F8);
            said = std::to_string(dup_count) + " listed";
            break;
        case Action::f10: said = view_at_bar(); break;
        }
        while (headless_keys_left() > 0) bios_read_key();
        return trimmed(said);
    }
    // The viewer's first text row, or the message that it could not open.
    std::string view_at_bar() {
        std::string first_row, message;
        blank_message_row();
        headless_before_key([&](bool is_poll) {
            if (is_poll || !first_row.empty()) return;
            first_row = headless_screen_row(1);
            message = headless_screen_row(MESSAGE_ROW);
        });
        headless_push_key(KEYWORD_ESC);  // leaves the viewer, or takes the message
        press(READ_KEY_F10);
        headless_before_key(nullptr);
        return trimmed(message).empty() ? first_row : message;
    }
};

// What each action says when it reached the listed file, and when it refused.
std::string reached(Action action) {
    switch (action) {
    case Action::f7: return "File contents are identical";
    case Action::f8_at_bar: return "File deleted";
    case Action::f8_tagged: return "2 listed";  // the target's group went with it
    case Action::f10: return "content 2 cccccc";
    }
    return "";
}
std::string refused(Action action) {
    switch (action) {
    case Action::f7: return "Cannot open file at cursor.  Compare aborted";
    case Action::f8_at_bar: return "File does not exist";
    case Action::f8_tagged: return "4 listed";
    case Action::f10: return "The viewer couldn't open that file";
    }
    return "";
}

TEST_F(ListedNames, EachActionReachesTheListedFileOrNone) {
    const OutsideChange changes[] = {OutsideChange::none, OutsideChange::sibling_deleted,
                                     OutsideChange::sibling_added_first, OutsideChange::sibling_renamed_onto_listed,
                                     OutsideChange::target_replaced};
    for (const Names& names : {ALIASES, OWN_NAMES}) {
        for (OutsideChange outside : changes) {
            for (Action action : {Action::f7, Action::f8_at_bar, Action::f8_tagged, Action::f10}) {
                SCOPED_TRACE(std::string(names.what) + ", " + change_name(outside) + ", " + action_name(action));
                list_directory_of(names);
                change(names, outside);
                const file_faults::Snapshot before = disk();
                const bool listed_file_there = outside != OutsideChange::target_replaced;
                const bool deletes = listed_file_there && (action == Action::f8_at_bar || action == Action::f8_tagged);

                const std::string said = act(action);
                if (action == Action::f10 && listed_file_there) {
                    EXPECT_EQ(said.substr(0, reached(action).size()), reached(action));
                } else {
                    EXPECT_EQ(said, listed_file_there ? reached(action) : refused(action));
                }
                const std::string target = std::string("A/") + names.host[2];
                EXPECT_EQ(disk(), without_files(
                                      before, deletes ? std::vector<std::string>{target} : std::vector<std::string>{}));
            }
        }
    }
}

}  // namespace
}  // namespace actions_test
