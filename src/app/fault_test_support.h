// The fault tests of the file actions: the list is made as identification
// leaves it, then the disk is changed behind the program's back, then a key
// is served.  What each question was is read off the status line as the
// question waits for its answer, and the whole disk (the drive and a
// directory outside it) is compared before and after.
#pragma once

#include <string>
#include <vector>

#include "app/actions_test_support.h"
#include "core/driver_state_writes.h"
#include "core/identify_state_writes.h"
#include "identify/content_identify.h"
#include "support/file_faults.h"
#include "support/scratch_dir.h"

namespace actions_test {

class FaultTest : public ActionTest {
protected:
    void SetUp() override {
        ActionTest::SetUp();
        outside_ = make_scratch_dir("koz-outside");
    }
    void TearDown() override {
        headless_before_key(nullptr);
        fs::remove_all(outside_);
        ActionTest::TearDown();
    }

    // The bytes of group g (from 0): each group its own size, bytes that
    // vary along the file so that a cut or a rewrite shows anywhere.
    static std::string group_bytes(size_t g) {
        std::string bytes(3000 + 100 * g, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + g + i % 23);
        return bytes;
    }

    // A fresh list of these groups in this mode, shown with the bar on row 0.
    void list_groups(int16_t mode, const std::vector<std::vector<std::string>>& groups) {
        start_case();
        headless_before_key(nullptr);
        questions_.clear();
        writable::ScanMode = mode;
        writable::list_by_content = mode == MODE_ALIAS ? 1 : 0;
        for (size_t g = 0; g < groups.size(); ++g) {
            for (const std::string& name : groups[g]) write(name, group_bytes(g));
        }
        write("SOLO1", "only one of these");
        write("SOLO2", "and one of these");
        scan_and_list(groups);
        show_list();
    }

    // The text of the message box, without its frame.
    static std::string box_text() {
        std::string row = message_row();
        for (char& c : row) c = c == '\xB3' ? ' ' : c;
        return trimmed(row);
    }

    // From now on the status line is noted each time a key is read, and
    // `before_answer` (when given) runs once when the status line first
    // shows `question`.
    void note_questions(const std::string& question = "", std::function<void()> before_answer = {}) {
        questions_.clear();
        headless_before_key([this, question, before_answer, done = false](bool is_poll) mutable {
            if (is_poll) return;
            // A message box waits for its key too: its text, where the status line is blank.
            questions_.push_back(status_line().empty() ? box_text() : status_line());
            if (!done && before_answer && status_line() == question) {
                done = true;
                before_answer();
            }
        });
    }

    // The drive and the directory outside it, as one snapshot.
    file_faults::Snapshot disk() const {
        file_faults::Snapshot all;
        for (const auto& [name, what] : file_faults::snapshot(root_)) all["C/" + name] = what;
        for (const auto& [name, what] : file_faults::snapshot(outside_)) all["outside/" + name] = what;
        return all;
    }
    // The snapshot of `before` without the drive's files named.
    static file_faults::Snapshot without_files(const file_faults::Snapshot& before,
                                               const std::vector<std::string>& names) {
        std::vector<std::string> keys;
        for (const std::string& name : names) keys.push_back("C/" + name);
        return file_faults::without(before, keys);
    }

    fs::path outside_;
    std::vector<std::string> questions_;
};

}  // namespace actions_test
