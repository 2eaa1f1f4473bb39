// What the fuzz targets share: a check that stops the run with a message
// (libFuzzer then keeps the input), a reader that takes values off the
// input, scratch directories under /tmp, and the program's headless start.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless.h"

// Aborts with the condition and a note; a fuzz finding, never a skip.
#define FUZZ_CHECK(condition, note)                                         \
    do {                                                                    \
        if (!(condition)) fuzz::fail(#condition, note, __FILE__, __LINE__); \
    } while (0)

namespace fuzz {

[[noreturn]] void fail(const char* condition, const std::string& note, const char* file, int line);

// Takes values off the front of the input; past its end every value is 0
// and every text empty, so any input is a complete one.
class Input {
public:
    Input(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}
    bool empty() const { return rest_.empty(); }
    size_t left() const { return rest_.size(); }
    uint8_t byte();
    uint16_t word();
    uint32_t dword();
    uint64_t qword();
    // Up to the next `separator` (dropped) or the end.
    std::string_view until(char separator);
    std::string_view bytes(size_t count);
    std::string_view all();

private:
    std::string_view rest_;
};

// Pieces of the whole input cut at `separator`, at most `most` of them
// (the last keeps the rest).
std::vector<std::string> split(std::string_view text, char separator, size_t most);

// A fresh directory koz-fuzz-<what>-XXXXXX in /dev/shm where that is a
// tmpfs, else in /tmp, removed when the process ends normally.
std::string scratch_directory(const char* what);
void make_directory(const std::string& path);
void write_host_file(const std::string& path, std::string_view bytes);
std::string read_host_file(const std::string& path);
// Everything inside a directory, the directory itself kept.
void empty_directory(const std::string& path);

// The host path a descriptor refers to, from /proc/self/fd.
std::string descriptor_path(int fd);
// path is root itself or lies beneath it (both canonical).
bool lies_under(const std::string& path, const std::string& root);

// What start-up leaves for the program's parts: the headless platform with
// these drives, the popups registered, the window kit and the main screen,
// an empty file table.  Aborts when any of it fails.
void start_program(const HeadlessConfig& config);

}  // namespace fuzz
