// For tests: a pseudo-terminal standing in for the user's terminal.  The
// platform gets its terminal end; the test types into the other end and
// reads what the platform sent there.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "platform/runtime/runtime.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/tty_state.h"

namespace plat {

class TestPty {
public:
    explicit TestPty(int rows = 25, int cols = 80) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        terminal_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
        resize(rows, cols);
        reader_ = std::thread([this] { collect_output(); });
    }
    ~TestPty() {
        if (runtime().screen_active) screen_stop();
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (terminal_ >= 0) close(terminal_);
        if (master_ >= 0) close(master_);
        runtime().tty_fd = -1;
        runtime().headless = true;
        tty() = TtyState{};
    }
    TestPty(const TestPty&) = delete;
    TestPty& operator=(const TestPty&) = delete;

    bool ok() const { return terminal_ >= 0; }
    int terminal_fd() const { return terminal_; }

    // Makes this the platform's terminal, of the given type.
    bool attach(const char* term) {
        setenv("TERM", term, 1);
        runtime().headless = false;
        return tty_attach(terminal_);
    }

    void type(std::string_view bytes) const { write_all(master_, bytes); }

    void resize(int rows, int cols) const {
        winsize size{};
        size.ws_row = static_cast<unsigned short>(rows);
        size.ws_col = static_cast<unsigned short>(cols);
        ioctl(master_, TIOCSWINSZ, &size);
    }

    // The other end goes away, as when the user's terminal is closed: the
    // platform's end can no longer be read.
    void hang_up() {
        stop_ = true;
        if (reader_.joinable()) reader_.join();
        if (master_ >= 0) close(master_);
        master_ = -1;
    }

    // Everything the platform sent since the last call.  A marker written
    // behind it comes out of the terminal in order, so once the marker is
    // read everything before it is too, however loaded the machine is.
    std::string take_output() {
        static constexpr std::string_view marker = "\x1D<test-pty-drained>\x1D";
        write_all(terminal_, marker);
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < give_up) {
            {
                std::lock_guard lock(mutex_);
                const size_t at = output_.find(marker);
                if (at != std::string::npos) {
                    std::string out = output_.substr(0, at);
                    output_.erase(0, at + marker.size());
                    return out;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::lock_guard lock(mutex_);
        std::string out;
        out.swap(output_);
        return out;
    }

private:
    static void write_all(int fd, std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t done = write(fd, bytes.data(), bytes.size());
            if (done <= 0) return;
            bytes.remove_prefix(static_cast<size_t>(done));
        }
    }

    void collect_output() {
        pollfd watch{master_, POLLIN, 0};
        while (!stop_) {
            if (poll(&watch, 1, 10) <= 0) continue;
            char buffer[4096];
            const ssize_t got = read(master_, buffer, sizeof buffer);
            if (got <= 0) continue;
            std::lock_guard lock(mutex_);
            output_.append(buffer, static_cast<size_t>(got));
        }
    }

    int master_ = -1;
    int terminal_ = -1;
    std::thread reader_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string output_;
};

}  // namespace plat
