// The viewer over any file contents and any keys: after every key the
// block and its line table are well-formed, and the top line is the display
// line its number says, as the whole file cut into display lines shows it.
// Home, End and the line and page moves land where they promise.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "ui/key_names.h"
#include "viewer/text_model.h"
#include "viewer/viewer.h"

namespace {

// Down and Up come more often: they are what walks across block edges.
constexpr uint16_t keys[] = {KEYWORD_DOWN,       KEYWORD_DOWN,        KEYWORD_DOWN,        KEYWORD_UP,
                             KEYWORD_UP,         KEYWORD_UP,          KEYWORD_PGDN,        KEYWORD_PGUP,
                             KEYWORD_HOME,       KEYWORD_END,         KEYWORD_LEFT,        KEYWORD_RIGHT,
                             KEYWORD_CTRL_HOME,  KEYWORD_CTRL_PGDN,   KEYWORD_CTRL_PGUP,   KEYWORD_CTRL_LEFT,
                             KEYWORD_CTRL_RIGHT, typed_key_word('t'), typed_key_word('w'), typed_key_word('x')};
constexpr size_t most_keys = 8;
constexpr int most_repeats = 4;

struct Line {
    int64_t start, length;
};

// The display lines of the whole file by file offsets: a line end is CR,
// LF or CR LF; a line reaching 256 bytes is cut at the multiple of 256 it
// reached; after the last line end comes one more line, even an empty one.
std::vector<Line> display_lines(const std::string& file) {
    std::vector<Line> lines;
    int64_t start = 0;
    const auto size = static_cast<int64_t>(file.size());
    for (int64_t p = 0; p < size;) {
        const char byte = file[static_cast<size_t>(p)];
        p += 1;
        if (byte == '\r' || byte == '\n') {
            lines.push_back({start, p - 1 - start});
            if (byte == '\r' && p < size && file[static_cast<size_t>(p)] == '\n') p += 1;
            start = p;
        } else if (p - start >= LINE_PIECE_BYTES) {
            const int64_t cut = p / LINE_PIECE_BYTES * LINE_PIECE_BYTES;
            lines.push_back({start, cut - start});
            start = cut;
        }
    }
    lines.push_back({start, size - start});
    return lines;
}

struct Fixture {
    std::string drive, file;
};

const Fixture& fixture() {
    static const Fixture made = [] {
        Fixture f;
        f.drive = fuzz::scratch_directory("viewer");
        f.file = f.drive + "/VIEW.TXT";
        return f;
    }();
    return made;
}

std::string state_note(const std::string& what) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "%s: buffer_pos %lld buffer_len %u at_eof %d line_count %d top_line %d line_number %u", what.c_str(),
                  static_cast<long long>(buffer_pos), buffer_len, at_eof, line_count, top_line, line_number);
    return text;
}

// Where the file's line-end bytes stand, ascending: a table entry holds none.
std::vector<int64_t> line_end_bytes(const std::string& file) {
    std::vector<int64_t> ends;
    for (size_t at = file.find_first_of("\r\n"); at != std::string::npos; at = file.find_first_of("\r\n", at + 1))
        ends.push_back(static_cast<int64_t>(at));
    return ends;
}

// The block last checked: a table is built from its block alone, so the
// same block needs no second look.
struct CheckedBlock {
    int64_t pos = -1;
    unsigned length = 0;
    int lines = -1;
    bool operator==(const CheckedBlock&) const = default;
};
CheckedBlock last_checked;

void check_table(const std::string& file, const std::vector<int64_t>& ends, const std::string& note) {
    FUZZ_CHECK(top_line >= 0 && top_line < std::max<int>(line_count, 1), note);
    FUZZ_CHECK(left_col >= 0 && left_col <= LEFT_COL_LIMIT, note);
    const CheckedBlock block{buffer_pos, buffer_len, line_count};
    if (block == last_checked) return;
    last_checked = block;
    const auto size = static_cast<int64_t>(file.size());
    FUZZ_CHECK(buffer_len <= VIEW_BLOCK_BYTES, note);
    FUZZ_CHECK(buffer_pos >= 0 && buffer_pos % LINE_PIECE_BYTES == 0 && buffer_pos + buffer_len <= size, note);
    FUZZ_CHECK(line_count >= 0 && line_count <= LINE_TABLE_SIZE, note);
    int64_t end_of_previous = 0, previous_start = -1;
    // The entries ascend: one walk along the line ends serves them all.
    auto next_end = std::lower_bound(ends.begin(), ends.end(), buffer_pos);
    for (int i = 0; i < line_count; ++i) {
        const LineEntry entry = LineTable[i];
        FUZZ_CHECK(entry.start + entry.length <= buffer_len,
                   note + ", entry " + std::to_string(i) + " leaves the block");
        FUZZ_CHECK(entry.length <= LINE_PIECE_BYTES, note + ", entry " + std::to_string(i) + " longer than 256");
        FUZZ_CHECK(entry.start >= end_of_previous && entry.start > previous_start,
                   note + ", entry " + std::to_string(i) + " does not start after the one before");
        const int64_t start = buffer_pos + entry.start;
        while (next_end != ends.end() && *next_end < start) ++next_end;
        FUZZ_CHECK(next_end == ends.end() || *next_end >= start + entry.length,
                   note + ", a line end inside entry " + std::to_string(i));
        end_of_previous = entry.start + entry.length;
        previous_start = entry.start;
    }
}

// The top line and every entry below it are the display lines of the file
// with the numbers the viewer gives them.
void check_numbering(const std::vector<Line>& lines, const std::string& note) {
    const auto total = static_cast<uint32_t>(lines.size());
    FUZZ_CHECK(line_number >= 1 && line_number <= total, note + ", of " + std::to_string(total));
    FUZZ_CHECK(line_count > 0, note);
    for (int i = top_line; i < line_count; ++i) {
        const size_t k = line_number - 1 + static_cast<size_t>(i - top_line);
        FUZZ_CHECK(k < lines.size(), note + ", entry " + std::to_string(i) + " beyond the last line");
        const Line shown{buffer_pos + LineTable[i].start, LineTable[i].length};
        FUZZ_CHECK(shown.start == lines[k].start && shown.length == lines[k].length,
                   note + ", entry " + std::to_string(i) + " at " + std::to_string(shown.start) + "+" +
                       std::to_string(shown.length) + " is line " + std::to_string(k + 1) + " at " +
                       std::to_string(lines[k].start) + "+" + std::to_string(lines[k].length));
    }
}

// Where the moves with a promised landing put the top line.
void check_landing(uint16_t key, uint32_t before, uint32_t total, const std::string& note) {
    auto down = [&](uint32_t n) { return std::min(before + n, total); };
    auto up = [&](uint32_t n) { return before > n ? before - n : 1; };
    uint32_t expected = line_number;
    switch (key) {
    case KEYWORD_DOWN: expected = down(1); break;
    case KEYWORD_UP: expected = up(1); break;
    case KEYWORD_PGDN: expected = down(23); break;
    case KEYWORD_PGUP: expected = up(23); break;
    case KEYWORD_CTRL_PGDN: expected = down(22); break;
    case KEYWORD_CTRL_PGUP: expected = up(22); break;
    case KEYWORD_HOME: expected = 1; break;
    case KEYWORD_END: expected = total > 23 ? total - 22 : 1; break;
    default: expected = before; break;
    }
    FUZZ_CHECK(line_number == expected, note + ", expected line " + std::to_string(expected) + " from " +
                                            std::to_string(before) + " of " + std::to_string(total));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Fixture& f = fixture();
    fuzz::Input input(data, size);
    const int repeats = 1 + input.byte() % most_repeats;
    std::vector<uint16_t> pressed(std::min<size_t>(input.byte(), most_keys));
    for (uint16_t& key : pressed) key = keys[input.byte() % std::size(keys)];
    const std::string_view piece = input.all();
    std::string file;
    for (int i = 0; i < repeats; ++i) file += piece;

    fuzz::write_host_file(f.file, file);
    // Started once: each opening sets up the viewer afresh.
    static const bool started = [&] {
        fuzz::start_program({{{'C', f.drive}}, f.drive, false});
        return true;
    }();
    (void)started;
    const int16_t opened = open_viewer("C:\\VIEW.TXT");
    if (file.empty()) {
        FUZZ_CHECK(opened == VIEW_EMPTY_FILE, "an empty file opened with " + std::to_string(opened));
        return 0;
    }
    FUZZ_CHECK(opened == VIEW_DONE, "open gave " + std::to_string(opened));
    std::vector<Line> lines = display_lines(file);
    // A block of the whole file whose 1000 entries end where the file does
    // has no empty line after them: the table is full there.
    if (file.size() < VIEW_BLOCK_BYTES && lines.size() == LINE_TABLE_SIZE + 1 && lines.back().length == 0)
        lines.pop_back();
    const std::vector<int64_t> ends = line_end_bytes(file);
    last_checked = CheckedBlock{};  // another file
    const auto total = static_cast<uint32_t>(lines.size());
    check_table(file, ends, state_note("opened"));
    check_numbering(lines, state_note("opened"));
    FUZZ_CHECK(line_number == 1 && top_line == 0, state_note("opened"));

    for (size_t i = 0; i < pressed.size(); ++i) {
        const uint32_t before = line_number;
        // Esc once the viewer waits again: typed during End's search, End
        // would take it as its own.
        headless_push_key(pressed[i]);
        bool left = false;
        headless_before_key([&left](bool is_poll) {
            if (!is_poll && !left && headless_keys_left() == 0) {
                left = true;
                headless_push_key(KEYWORD_ESC);
            }
        });
        viewer_key_loop();
        headless_before_key(nullptr);
        const std::string note = state_note("key " + std::to_string(i) + " (" + std::to_string(pressed[i]) + ")");
        check_table(file, ends, note);
        check_numbering(lines, note);
        check_landing(pressed[i], before, total, note);
    }
    close_viewer();
    FUZZ_CHECK(view_buffer == nullptr && view_handle == -1, "the viewer left its buffer or file");
    return 0;
}
