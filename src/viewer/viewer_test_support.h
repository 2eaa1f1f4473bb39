// The viewer's tests work on real files: drive C is a fresh temporary
// directory.  The model's tests open a file the way the viewer does and
// call the model directly; the screen's tests run the viewer's key loop on
// scripted keys and look at the screen before the viewer closes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/video.h"
#include "support/program_fixture.h"
#include "support/scratch_dir.h"
#include "support/screen_text.h"
#include "ui/key_names.h"
#include "viewer/text_model.h"
#include "viewer/viewer.h"

namespace viewer_test {

namespace fs = std::filesystem;

constexpr int MESSAGE_ROW = 12;  // the message box's text row

// The whole screen, characters and attributes.
inline std::vector<uint8_t> screen_cells() {
    std::vector<uint8_t> cells;
    for (int row = 0; row < SCREEN_ROWS; ++row) {
        for (int col = 0; col < SCREEN_COLS; ++col) {
            cells.push_back(headless_screen_char(row, col));
            cells.push_back(headless_screen_attr(row, col));
        }
    }
    return cells;
}

// The display lines of a whole file, worked out line by line with file
// offsets: a line of 256 bytes or more is cut at every multiple of 256
// after its start that it reaches; the bytes after the last line end are
// one more line, even when there are none.
inline std::vector<std::string> display_lines(const std::string& file) {
    std::vector<std::string> lines;
    auto add_line = [&](size_t begin, size_t end) {
        if (end - begin < 256) {
            lines.push_back(file.substr(begin, end - begin));
            return;
        }
        size_t cut = (begin / 256 + 1) * 256;
        lines.push_back(file.substr(begin, cut - begin));
        for (; end - cut >= 256; cut += 256) lines.push_back(file.substr(cut, 256));
        lines.push_back(file.substr(cut, end - cut));
    };
    size_t start = 0;
    size_t p = 0;
    while (p < file.size()) {
        const char byte = file[p];
        if (byte != '\r' && byte != '\n') {
            p += 1;
            continue;
        }
        add_line(start, p);
        p += 1;
        if (byte == '\r' && p < file.size() && file[p] == '\n') p += 1;
        start = p;
    }
    add_line(start, file.size());
    return lines;
}

inline std::string repeated(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// Lines of many lengths (some cut into pieces, some longer than half a
// block) with every kind of line end; each starts with its own number.
inline std::string mixed_file(size_t size) {
    static const int lengths[] = {0, 1, 5, 40, 79, 80, 81, 200, 255, 256, 257, 300, 511, 512, 520, 700, 1500};
    static const char* const ends[] = {"\n", "\r\n", "\r", "\n\r"};
    static const char symbols[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string file;
    uint32_t seed = 12345;
    for (int n = 0; file.size() < size; ++n) {
        seed = seed * 1103515245u + 12345u;
        std::string line = std::to_string(n) + ":";
        const int length = lengths[(seed >> 16) % (sizeof lengths / sizeof lengths[0])];
        for (int i = 0; i < length; ++i) line += symbols[(n + i) % 36];
        file += line + ends[(seed >> 8) % 4];
    }
    return file;
}

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = make_scratch_dir("koz-viewer");
        start_screen(false);
    }
    void TearDown() override {
        if (view_buffer != nullptr) close_text();
        fs::remove_all(root_);
    }

    void start_screen(bool mono) {
        HeadlessConfig config;
        config.drives = {{'C', root_.string()}};
        config.mono = mono;
        start_program_screen(config);
    }

    // Writes the file and gives its DOS path.
    std::string write(const std::string& name, const std::string& bytes) const {
        fs::create_directories((root_ / name).parent_path());
        std::ofstream(root_ / name, std::ios::binary) << bytes;
        std::string path = "C:\\" + name;
        for (char& c : path) c = c == '/' ? '\\' : c;
        return path;
    }
    fs::path host(const std::string& name) const { return root_ / name; }

    // The keys, then Esc, as a person types them: each once the viewer
    // waits for a key, not while a repetition (End's search) runs, which
    // takes an Esc typed meanwhile as its own.  No keys left afterwards.
    // before_esc looks at the screen the Esc is typed on.
    static void type_keys_as_read(std::vector<uint16_t> keys, const std::function<void()>& run,
                                  const std::function<void()>& before_esc = {}) {
        keys.push_back(KEYWORD_ESC);
        size_t next = 0;
        headless_before_key([&](bool is_poll) {
            if (is_poll || next == keys.size()) return;
            if (next + 1 == keys.size() && before_esc) before_esc();
            headless_push_key(keys[next++]);
        });
        run();
        headless_before_key(nullptr);
        EXPECT_EQ(next, keys.size()) << "keys the viewer did not wait for";
        EXPECT_EQ(headless_keys_left(), 0);
    }

    // The model alone, as the viewer opens it: opening values, the buffer,
    // the file, the first block.
    void open_text(const std::string& name, const std::string& bytes) { open_written(write(name, bytes)); }
    static void open_written(const std::string& path) {
        reset_view_state();
        view_buffer = new uint8_t[VIEW_BLOCK_BYTES];
        view_handle = dos_open_read(path.c_str());
        ASSERT_GE(view_handle, 0) << path;
        load_block(0);
    }
    static void close_text() {
        if (view_handle >= 0) dos_close(view_handle);
        view_handle = -1;
        delete[] view_buffer;
        view_buffer = nullptr;
    }

    // ---- What the model holds and shows -------------------------------------
    static std::string entry_text(int i) {
        return std::string(reinterpret_cast<const char*>(view_buffer) + LineTable[i].start, LineTable[i].length);
    }
    static std::vector<std::string> table_texts() {
        std::vector<std::string> texts;
        for (int i = 0; i < line_count; ++i) texts.push_back(entry_text(i));
        return texts;
    }
    // Text row r (0 to 22), screen row r + 1.
    static std::string text_row(int r) { return headless_screen_row(1 + r); }

    // The top line is display line line_number of the file, and the rows
    // below it follow the file's display lines (blank past its end).
    static void expect_page(const std::vector<std::string>& lines) {
        ASSERT_GE(line_number, 1u);
        ASSERT_LE(line_number, lines.size());
        for (int r = 0; r < TEXT_ROWS; ++r) {
            const size_t k = line_number - 1 + static_cast<size_t>(r);
            const int i = top_line + r;
            if (k >= lines.size()) {
                ASSERT_TRUE(at_eof) << "row " << r << " is past the end of the file";
                ASSERT_GE(i, line_count) << "row " << r;
                continue;
            }
            ASSERT_LT(i, line_count) << "row " << r << " (line " << k + 1 << ") is missing from the block";
            ASSERT_EQ(entry_text(i), lines[k]) << "row " << r << ", line " << k + 1;
        }
    }

    fs::path root_;
};

}  // namespace viewer_test
