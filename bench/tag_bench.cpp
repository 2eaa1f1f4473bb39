// How long Alt-T takes on a large list: the box, the tagging by each rule
// and the page drawn again, as the key loop serves the key, on the test
// harness's screen (the terminal then draws the rows that changed, as after
// any PgDn).  Alt-U is timed the same way.  A list in groups of two, three
// and ten, in directories six deep, with dates over thirty years, where
// Alt-T tags --tags entries (50,000 by default); the median of --rounds
// rounds.
//   tag_bench [--tags N] [--rounds R]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/key_loop.h"
#include "core/driver_state.h"
#include "core/driver_state_writes.h"
#include "core/file_table_writes.h"
#include "core/identify_state.h"
#include "core/identify_state_writes.h"
#include "core/key_loop_state_writes.h"
#include "core/program_state.h"
#include "core/tag_state.h"
#include "core/tag_state_writes.h"
#include "platform/headless.h"
#include "platform/winkit.h"
#include "scan/file_table.h"
#include "ui/keyboard.h"
#include "ui/list_window.h"
#include "ui/main_screen.h"
#include "ui/popup_images.h"
#include "ui/tone.h"
#include "ui/tone_writes.h"

namespace {

void fail(const char* what) {
    std::fprintf(stderr, "tag_bench: %s\n", what);
    std::exit(1);
}

void start_program() {
    if (!headless_start(HeadlessConfig{}).empty()) fail("the harness does not start");
    headless_instant_delays(true);
    writable::adapter_type = 4;
    if (register_viewer_popups() != 0 || register_popups() != 0 || register_keep_popup() != 0) fail("popups");
    reset_program_state();
    if (win_init(-1, 3, 10, 1) != 0) fail("window kit");
    build_main_screen();
    if (!table_allocate()) fail("file table");
    table_reset();
}

// Directories up to six deep, each named by eight characters.
std::vector<int32_t> make_directories(std::mt19937& random, int count) {
    std::vector<int32_t> dirs = {add_dir_entry(0, "C:")};
    std::vector<int> depth = {0};
    for (int d = 0; d < count; ++d) {
        size_t parent = random() % dirs.size();
        while (depth[parent] >= 6) parent = random() % dirs.size();
        char name[13];
        std::snprintf(name, sizeof name, "DIR%05d", d % 100000);
        dirs.push_back(add_dir_entry(dirs[parent], name));
        depth.push_back(depth[parent] + 1);
    }
    return dirs;
}

// Groups of these sizes in turn, the last cut so that every copy but one
// of each makes `tags`: the number of entries.
int entries_for(int tags) {
    constexpr int sizes[] = {2, 2, 2, 3, 3, 10};
    int entries = 0;
    for (int g = 0; tags > 0; ++g) {
        const int size = std::min(sizes[g % 6], tags + 1);
        entries += size;
        tags -= size - 1;
    }
    return entries;
}

// Listed in groups, as identification by contents leaves them.
void make_list(int tags) {
    const int files = entries_for(tags);
    std::mt19937 random(2026);
    const std::vector<int32_t> dirs = make_directories(random, files / 25);
    writable::current_drive = 2;
    for (int i = 0; i < files; ++i) {
        FindRecord found{};
        found.attrib = FA_ARCH;
        found.date = static_cast<uint16_t>((10 + random() % 30) << 9 | (1 + random() % 12) << 5 | (1 + random() % 28));
        found.time = static_cast<uint16_t>((random() % 24) << 11 | (random() % 60) << 5);
        found.size = 1000 + i / 3;
        std::snprintf(found.name, sizeof found.name, "F%07d.DAT", i % 10000000);
        add_file_entry(dirs[random() % dirs.size()], &found.attrib, DosFileId{});
    }
    build_index();
    constexpr int sizes[] = {2, 2, 2, 3, 3, 10};
    uint32_t group = 0;
    for (int k = 0; k < files;) {
        const int size = std::min(sizes[group % 6], files - k);  // as entries_for cut it
        group += 1;
        for (int m = 0; m < size; ++m, ++k) {
            writable::DupList[k] = k;
            writable_listed_file(k)->group = group;
        }
    }
    writable::dup_count = files;
    writable::group_count = static_cast<int32_t>(group);
    writable::list_by_content = 1;
}

void untag_everything() {
    for (int32_t k = 0; k < dup_count; ++k) writable_listed_file(k)->flags &= ~(FLAG_TAGGED | FLAG_TAGGED_BY_RULE);
    writable::tagged_count = 0;
}

// One key as the key loop serves it, its answer in the box queued first.
double served_seconds(uint16_t key, char answer) {
    if (answer != 0) headless_push_key(typed_key_word(answer));
    const auto start = std::chrono::steady_clock::now();
    key_loop_serve(key);
    draw_cursor_bar();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    int tags = 50000;
    int rounds = 21;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--tags") == 0) tags = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
        else fail("usage: tag_bench [--tags N] [--rounds R]");
    }
    if (tags < 1 || rounds < 1) fail("usage: tag_bench [--tags N] [--rounds R]");
    start_program();
    make_list(tags);
    writable::first_key_loop = 0;
    key_loop_enter();
    draw_cursor_bar();

    const struct {
        const char* rule;
        char answer;
    } rules[] = {{"first listed", '1'}, {"oldest", '2'}, {"newest", '3'}, {"shortest path", '4'}, {"on drive C:", 'c'}};
    double slowest = 0;
    std::vector<double> untagging;
    for (const auto& rule : rules) {
        std::vector<double> seconds;
        int32_t tagged = 0;
        for (int round = 0; round < rounds; ++round) {
            untag_everything();
            seconds.push_back(served_seconds(READ_KEY_ALT_T, rule.answer));
            tagged = tagged_count;
            untagging.push_back(served_seconds(READ_KEY_ALT_U, 0));
        }
        if (tagged != tags) fail("Alt-T did not tag every copy but one");
        std::printf("Alt-T, %-13s %d entries, %d groups: %d tagged, %6.2f ms (median of %d, slowest %.2f ms)\n",
                    rule.rule, dup_count, group_count, tagged, median(seconds) * 1e3, rounds,
                    *std::max_element(seconds.begin(), seconds.end()) * 1e3);
        slowest = std::max(slowest, median(seconds));
    }
    std::printf("Alt-U, %d tags taken back: %.2f ms (median of %zu)\n", tags, median(untagging) * 1e3,
                untagging.size());
    std::printf("slowest rule's median: %.6f s\n", slowest);
    return 0;
}
