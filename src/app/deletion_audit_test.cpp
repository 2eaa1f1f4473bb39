// The deletion audit: random trees (copies, files of one size with other
// bytes, hard links, read-only files, a link to a file outside the drive,
// long names whose aliases collide, all written within a second or two),
// scanned and identified as the program does, then the main key loop run on
// a random user who moves, tags, marks, compares, presses F8 and answers
// every question at random, while files change behind the program's back.
// What the user confirmed is taken from the screen at the moment of each
// answer.  Afterwards every file gone was confirmed with y or Y and had not
// changed, no file added or renamed into the tree afterwards went (nor one
// made again in place of a listed one, its size and time kept, as ext4
// gives it the freed inode, nor one exchanged with the file being deleted
// between the deletion's checks and its removal), nothing outside the
// drive changed, and by contents every group of equal bytes found at the
// scan still has a file on disk holding them.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <random>
#include <set>

#include "app/fault_test_support.h"
#include "core/driver_state_writes.h"
#include "core/key_loop_state_writes.h"
#include "identify/identify_test_support.h"
#include "identify/name_identify.h"
#include "platform/runtime/seams.h"

namespace actions_test {
namespace {

constexpr int ROUNDS_PER_MODE = 60;
constexpr int COMMANDS_PER_ROUND = 120;

// A file of the tree as it was before the scan.
struct Original {
    std::string hash;  // of its bytes
    ino_t inode;
};

// Where the list window's columns are: the tag mark, the name, the path.
constexpr int NAME_COL = 1;
constexpr int NAME_WIDTH = 12;
constexpr int PATH_COL = 15;
constexpr int PATH_WIDTH = 35;

class DeletionAudit : public FaultTest {
protected:
    // The program's own popups: the user sees what a message box covers
    // and that it puts the screen back.
    void SetUp() override {
        FaultTest::SetUp();
        HeadlessConfig config;
        config.drives = {{'C', root_.string()}};
        ASSERT_NO_FATAL_FAILURE(start_program_screen(config));
    }

    // ---- The tree -------------------------------------------------------------
    // Few names (so names repeat across directories), few sizes with several
    // contents each (so equal sizes hide other bytes), some hard links.
    void make_tree(std::mt19937& random) {
        for (const auto& item : fs::directory_iterator(root_)) fs::remove_all(item.path());
        for (const auto& item : fs::directory_iterator(outside_)) fs::remove_all(item.path());
        static const char* const dirs[] = {"", "D1/", "D2/", "D1/E1/", "D3/"};
        static const char* const names[] = {"A.DAT",         "B.DAT",         "C.TXT",         "D",
                                            "E.TXT",         "F.DAT",         "Longname1.dat", "Longname2.dat",
                                            "Longname3.dat", "LONGNAME1.DAT", "Longname1.dat"};
        static const size_t sizes[] = {0, 40, 40, 700, 700, 20000};
        std::vector<std::string> contents;
        for (size_t i = 0; i < std::size(sizes); ++i) {
            for (int variant = 0; variant < 2; ++variant) {
                std::string bytes(sizes[i], '\0');
                for (size_t b = 0; b < bytes.size(); ++b) bytes[b] = static_cast<char>('a' + (b * 7 + i * 3) % 26);
                if (!bytes.empty() && variant == 1) bytes[random() % bytes.size()] = '#';
                contents.push_back(bytes);
            }
        }
        std::vector<std::string> made;
        const int files = 6 + static_cast<int>(random() % 14);
        for (int f = 0; f < files; ++f) {
            const std::string path = std::string(dirs[random() % std::size(dirs)]) + names[random() % std::size(names)];
            if (fs::exists(host(path))) continue;
            fs::create_directories(host(path).parent_path());
            const std::string linked = made.empty() ? "" : made[random() % made.size()];
            // Two names of one file in one directory would show as two files
            // the audit could not tell apart by what the screen shows.
            if (!linked.empty() && random() % 8 == 0 && host(linked).parent_path() != host(path).parent_path()) {
                fs::create_hard_link(host(linked), host(path));
            } else {
                file_faults::write_bytes(host(path), contents[random() % contents.size()]);
                if (random() % 12 == 0) make_read_only(path);
            }
            made.push_back(path);
        }
        // A link in the drive to a copy outside it: invisible, and never followed.
        file_faults::write_bytes(outside_ / "COPY", contents[random() % contents.size()]);
        fs::create_symlink(outside_ / "COPY", host("LINK.DAT"));
        originals_.clear();
        for (const std::string& path : made) {
            struct stat st {};
            ASSERT_EQ(stat(host(path).c_str(), &st), 0);
            originals_[path] = {hash_of(path), st.st_ino};
        }
    }
    std::string hash_of(const std::string& path) const {
        const std::string bytes = file_faults::read_bytes(host(path));
        return std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
    }

    // ---- Changes behind the program's back ------------------------------------
    // By names only size and stamp can tell a change; by contents the
    // bytes are compared again, so a rewrite in place counts too.
    void change_something(std::mt19937& random, int16_t mode) {
        std::vector<std::string> present;
        for (const auto& [path, original] : originals_) {
            if (!removed_.count(path) && fs::exists(host(path)) && !file_faults::read_only(host(path)))
                present.push_back(path);
        }
        if (present.empty()) return;
        const std::string path = present[random() % present.size()];
        // Names that come and go beside the listed ones.
        if (random() % 4 == 0) {
            add_or_rename(random, path, present);
            return;
        }
        using file_faults::Change;
        static const Change by_names[] = {Change::deleted,         Change::truncated, Change::grown,
                                          Change::rewritten_later, Change::touched,   Change::made_again,
                                          Change::made_again};
        static const Change by_contents[] = {Change::deleted,         Change::truncated,          Change::grown,
                                             Change::rewritten_later, Change::rewritten_in_place, Change::touched,
                                             Change::made_again};
        const Change change = mode == MODE_ALIAS ? by_contents[random() % std::size(by_contents)]
                                                 : by_names[random() % std::size(by_names)];
        if (change == Change::deleted) {
            fs::remove(host(path));
            removed_.insert(path);
            return;
        }
        if (change == Change::made_again) {
            make_again(path);
            return;
        }
        const std::string before = stamped_hash(path);
        if (change == Change::rewritten_in_place) {
            rewrite_uniquely(path);
        } else {
            file_faults::change_file(host(path), change);
        }
        if (stamped_hash(path) == before) return;  // an empty file cut short is as it was
        // Every name of the changed file changed with it.
        const ino_t inode = originals_.at(path).inode;
        for (const auto& [other, original] : originals_) {
            if (original.inode == inode && fs::exists(host(other))) changed_.insert(other);
        }
    }
    // A new file that sorts before the others of its directory, or one file
    // renamed onto another's name: neither was ever listed, so neither may go.
    void add_or_rename(std::mt19937& random, const std::string& path, const std::vector<std::string>& present) {
        const std::string other = present[random() % present.size()];
        if (random() % 2 == 0 || other == path || fs::equivalent(host(other), host(path))) {
            const std::string added = host(path).parent_path().lexically_relative(root_).string();
            const std::string name = (added == "." ? "" : added + "/") + "Longname0.dat";
            if (fs::exists(host(name))) return;
            file_faults::write_bytes(host(name), file_faults::read_bytes(host(path)));
            file_faults::set_modification_time(host(name), file_faults::modification_time(host(path)));
            must_stay_.insert(name);
            log_ += "(added " + name + ") ";
            return;
        }
        fs::rename(host(other), host(path));
        removed_.insert(other);
        removed_.insert(path);
        must_stay_.insert(path);
        log_ += "(renamed " + other + " onto " + path + ") ";
    }

    // Removed, and another file made under its name with its size and time
    // (touch -r): where its inode was its own, ext4 gives it to the new one.
    void make_again(const std::string& path) {
        const file_faults::Stamp stamp = file_faults::modification_time(host(path));
        std::string bytes = file_faults::read_bytes(host(path));
        const std::string mark = "@" + std::to_string(++rewrites_) + "@";
        for (size_t i = 0; i < bytes.size() && i < mark.size(); ++i) bytes[i] = mark[i];
        fs::remove(host(path));
        file_faults::write_bytes(host(path), bytes);
        file_faults::set_modification_time(host(path), stamp);
        removed_.insert(path);
        must_stay_.insert(path);
        log_ += "(made " + path + " again) ";
    }

    // Between a deletion's checks and its removal, now and then the file
    // is exchanged with another present one: neither may go then.
    static void exchange_at_removal(plat::HoldPoint where, const char* dos_path, int64_t) {
        if (where == plat::HoldPoint::remove_file && running_ != nullptr) running_->exchange_victim(dos_path);
    }
    void exchange_victim(const std::string& dos_path) {
        const auto victim = host_of_.find(dos_path);
        if (exchanges_() % 4 != 0 || victim == host_of_.end()) return;
        std::vector<std::string> present;
        for (const auto& [path, original] : originals_) {
            if (path != victim->second && fs::exists(host(path))) present.push_back(path);
        }
        if (present.empty()) return;
        const std::string a = victim->second;
        const std::string b = present[exchanges_() % present.size()];
        if (renameat2(AT_FDCWD, host(a).c_str(), AT_FDCWD, host(b).c_str(), RENAME_EXCHANGE) != 0) return;
        for (const std::string& path : {a, b}) {
            removed_.insert(path);
            must_stay_.insert(path);
            exchanged_.insert(path);
        }
        log_ += "(exchanged " + a + " and " + b + " at a removal) ";
    }

    std::string stamped_hash(const std::string& path) const {
        return hash_of(path) + "@" + file_faults::stamp_text(file_faults::modification_time(host(path)));
    }
    // Other bytes of the same size, unlike any other file's, the time set
    // back: two files rewritten alike would be copies of each other again.
    void rewrite_uniquely(const std::string& path) {
        const file_faults::Stamp stamp = file_faults::modification_time(host(path));
        std::string bytes = file_faults::read_bytes(host(path));
        const std::string mark = "#" + std::to_string(++rewrites_) + "#";
        for (size_t i = 0; i < bytes.size() && i < mark.size(); ++i) bytes[i] = mark[i];
        file_faults::write_bytes(host(path), bytes);
        file_faults::set_modification_time(host(path), stamp);
    }

    // ---- What the user sees -----------------------------------------------------
    // The host file of a list row, "D1/Longname1.dat", by the DOS name the
    // screen shows and what that name meant at the scan; "" for a blank row.
    std::string file_on_row(int row) const {
        const std::string text = screen_row(row);
        const std::string name = trimmed(text.substr(NAME_COL, NAME_WIDTH));
        std::string path = trimmed(text.substr(PATH_COL, PATH_WIDTH));
        if (name.empty() || path.size() < 3) return "";
        const auto known = host_of_.find(path + name);
        return known != host_of_.end() ? known->second : "?" + path + name;
    }
    // What each DOS path of the tree means when it is scanned: the host
    // file of the same directory with the inode that find-first reports.
    void note_dos_names() {
        host_of_.clear();
        for (const auto& [path, original] : originals_) {
            const fs::path dir = fs::path(path).parent_path();
            std::string dos_dir = "C:\\" + dir.string() + (dir.empty() ? "" : "\\");
            std::replace(dos_dir.begin(), dos_dir.end(), '/', '\\');
            FindRecord found{};
            for (int r = dos_find_first((dos_dir + "*.*").c_str(), 0x07, &found); r == 0; r = dos_find_next(&found)) {
                if (dos_find_file_id(&found).inode == original.inode) host_of_[dos_dir + found.name] = path;
            }
        }
    }
    static int bar_row() {
        for (int row = 0; row < LIST_ROWS; ++row) {
            const int attr = row_attr(row);
            if (attr == ATTR_BAR || attr == ATTR_BAR_ON_MARKED) return row;
        }
        return -1;
    }
    // The tags the user can see; what scrolled away is remembered.
    void note_visible_tags() {
        for (int row = 0; row < LIST_ROWS; ++row) {
            const std::string file = file_on_row(row);
            if (file.empty()) continue;
            if (screen_row(row)[0] == '\x10') believed_tagged_.insert(file);
            else believed_tagged_.erase(file);
        }
    }

    // ---- The user -----------------------------------------------------------------
    uint16_t answer(std::mt19937& random) {
        static const uint16_t answers[] = {typed_key_word('y'), typed_key_word('Y'), typed_key_word('n'),
                                           typed_key_word('N'), KEYWORD_ESC,         typed_key_word('x'),
                                           KEYWORD_ENTER,       typed_key_word(' ')};
        return answers[random() % std::size(answers)];
    }
    uint16_t command(std::mt19937& random) {
        static const uint16_t commands[] = {
            KEYWORD_DOWN,        KEYWORD_DOWN,        KEYWORD_DOWN, KEYWORD_UP,          KEYWORD_PGDN,
            KEYWORD_PGUP,        KEYWORD_HOME,        KEYWORD_END,  typed_key_word('T'), typed_key_word('t'),
            typed_key_word('T'), typed_key_word('U'), KEYWORD_F6,   KEYWORD_F7,          KEYWORD_F8,
            KEYWORD_F8,          KEYWORD_F8};
        return commands[random() % std::size(commands)];
    }
    static bool yes(uint16_t word) { return word == typed_key_word('y') || word == typed_key_word('Y'); }

    // Runs before every key the program reads: looks at the screen, perhaps
    // changes the disk, and gives the next key.
    void user_step(std::mt19937& random, int16_t mode, int& commands_left) {
        audit_deletions(mode);
        const std::string status = status_line();
        const int bar = bar_row();
        log_ += "[" + status + "|" + (bar >= 0 ? file_on_row(bar) : "-") + "] ";
        if (status == "Delete this file ?") {
            // Dropping the mark repaints the marked row at rest, also when
            // the bar is on it: then the file is the one the bar was on.
            const uint16_t word = answer(random);
            if (yes(word)) confirmed_.insert(bar >= 0 ? file_on_row(bar) : bar_file_);
            headless_push_key(word);
            log_ += "answer " + std::to_string(word) + "\n";
            return;
        }
        if (status == "Delete all tagged files ?") {
            const uint16_t word = answer(random);
            note_visible_tags();
            if (yes(word)) confirmed_.insert(believed_tagged_.begin(), believed_tagged_.end());
            headless_push_key(word);
            log_ += "answer " + std::to_string(word) + "\n";
            return;
        }
        note_visible_tags();
        // A question declined leaves the cursor's row at rest (marked, not
        // barred): the cursor is still on the file the bar was on last.
        if (bar >= 0) bar_file_ = file_on_row(bar);
        if (random() % 10 == 0) change_something(random, mode);
        if (commands_left <= 0) {
            headless_push_key(KEYWORD_ESC);  // a message box takes the first
            return;
        }
        commands_left -= 1;
        const uint16_t word = command(random);
        if (word == typed_key_word('U')) believed_tagged_.clear();
        headless_push_key(word);
        log_ += std::to_string(word) + "\n";
    }

    // ---- One round ------------------------------------------------------------------
    void run_round(int16_t mode, uint32_t seed) {
        std::mt19937 random(seed);
        confirmed_.clear();
        gone_.clear();
        log_.clear();
        changed_.clear();
        removed_.clear();
        exchanged_.clear();
        must_stay_.clear();
        believed_tagged_.clear();
        ASSERT_NO_FATAL_FAILURE(make_tree(random));
        const file_faults::Snapshot outside = file_faults::snapshot(outside_);
        ASSERT_NO_FATAL_FAILURE(scan_drive_c(root_.string()));
        headless_instant_delays(true);  // the tones of refused keys are recorded, not waited out
        note_dos_names();
        writable::ScanMode = mode;
        if (mode == MODE_ALIAS) {
            sort_by_size();
            identify_by_content();
        } else {
            sort_by_name();
            identify_by_name();
        }
        int commands_left = COMMANDS_PER_ROUND;
        headless_before_key([&](bool is_poll) {
            if (!is_poll) user_step(random, mode, commands_left);
        });
        exchanges_.seed(seed);
        running_ = this;
        plat::seams().hold = exchange_at_removal;
        writable::first_key_loop = 0;
        {
            file_faults::Watchdog watchdog(std::chrono::seconds(30), "a round of the audit");
            key_loop();
        }
        headless_before_key(nullptr);
        plat::seams().hold = nullptr;
        running_ = nullptr;
        EXPECT_EQ(keep_running, 0);
        EXPECT_EQ(file_faults::snapshot(outside_), outside);
        EXPECT_TRUE(fs::is_symlink(host("LINK.DAT")));
        audit_deletions(mode);
    }

    // Run before every key and at the end, so each deletion is judged by
    // the disk as the program left it: every file gone that the audit did
    // not remove itself was confirmed and unchanged, and by contents it was
    // not the last file holding bytes that two files or more held at the
    // scan (the audit may change the last one afterwards; that is its doing).
    void audit_deletions(int16_t mode) {
        for (const std::string& path : must_stay_)
            EXPECT_TRUE(fs::exists(host(path))) << path << " was never listed, yet it went\n" << log_;
        for (const auto& [path, original] : originals_) {
            if (gone_.count(path) || fs::exists(host(path))) continue;
            gone_.insert(path);
            if (removed_.count(path)) continue;
            EXPECT_TRUE(confirmed_.count(path)) << path << " was deleted without a y\n" << log_;
            EXPECT_FALSE(changed_.count(path)) << path << " was deleted after it changed\n" << log_;
            if (mode == MODE_ALIAS) expect_copy_left(path);
        }
    }

    void expect_copy_left(const std::string& deleted) const {
        const Original& original = originals_.at(deleted);
        std::set<ino_t> inodes;
        bool copy_left = false;
        std::string members;
        for (const auto& [path, other] : originals_) {
            if (other.hash != original.hash) continue;
            inodes.insert(other.inode);
            const bool present = fs::exists(host(path)) && !removed_.count(path);
            members += " " + path + (present ? "" : " (gone)") + (changed_.count(path) ? " (changed)" : "") + ";";
            copy_left = copy_left || (present && !changed_.count(path));
        }
        if (inodes.size() < 2) return;  // the names of one file are no copies
        // An exchange moved a file the scan saw to the other's name, its
        // bytes with it: a copy there is still a copy.
        for (const std::string& path : exchanged_)
            copy_left = copy_left || (fs::exists(host(path)) && hash_of(path) == original.hash);
        EXPECT_TRUE(copy_left) << "deleting " << deleted << " left no copy of its bytes:" << members << "\n" << log_;
    }

    std::map<std::string, Original> originals_;
    std::set<std::string> confirmed_;             // answered y or Y on screen
    std::set<std::string> changed_;               // by the audit, after the scan
    std::set<std::string> removed_;               // by the audit
    std::set<std::string> exchanged_;             // by the audit, at a removal, with another file
    std::set<std::string> must_stay_;             // put there by the audit after the scan
    std::map<std::string, std::string> host_of_;  // DOS path at the scan -> host file
    std::set<std::string> gone_;                  // judged already
    std::set<std::string> believed_tagged_;       // as the screen showed them
    std::string bar_file_;                        // where the bar was at the last command
    int rewrites_ = 0;
    std::mt19937 exchanges_;                          // whether and which files are exchanged at a removal
    static inline DeletionAudit* running_ = nullptr;  // the round the removal seam serves
    std::string log_;                                 // what the user saw and pressed, for a failure's message
};

TEST_F(DeletionAudit, NothingGoesThatWasNotConfirmedOrHadChangedAndByContentsNoLastCopy) {
    for (int16_t mode : {MODE_NAME, MODE_ALIAS}) {
        for (int round = 0; round < ROUNDS_PER_MODE; ++round) {
            const uint32_t seed = 1000u * static_cast<uint32_t>(mode) + static_cast<uint32_t>(round);
            SCOPED_TRACE("mode " + std::to_string(mode) + ", seed " + std::to_string(seed));
            run_round(mode, seed);
            if (HasFailure()) return;
        }
    }
}

}  // namespace
}  // namespace actions_test
