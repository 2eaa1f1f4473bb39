/*
 * Runs a program to its end and returns its two output streams and how it ended. The child sets up
 * its streams, limits and user before execvp, in an order that matters; a step that fails there
 * and is checked ends it with code 127. The parent meanwhile drains both pipes and only then
 * collects the exit status.
 */
#include "support/process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include <csignal>
#include <cstdlib>
#include <stdexcept>

namespace {

// Both pipes are read together: a program that fills one while the parent waits on the other would
// block for good.
void read_both(int out_fd, int err_fd, std::string& out, std::string& err) {
    pollfd fds[2] = {{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}};
    std::string* sinks[2] = {&out, &err};
    int open_count = 2;
    while (open_count > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                // poll skips a negative descriptor, so the finished stream drops out while the
                // other goes on.
                fds[i].fd = -1;
                --open_count;
            }
        }
    }
}

// In the child: the standard stream `fd` as the sink says.
void connect(int fd, Sink sink, int captured_fd) {
    // A descriptor made by dup2 lacks the close-on-exec flag, so the captured copy survives execvp
    // while the pipe's own ends do not.
    switch (sink) {
    case Sink::captured: dup2(captured_fd, fd); break;
    case Sink::closed: close(fd); break;
    case Sink::broken_pipe: {
        int ends[2];
        if (pipe(ends) != 0) _exit(127);
        dup2(ends[1], fd);
        close(ends[0]);
        close(ends[1]);
        break;
    }
    case Sink::full_device: {
        const int full = open("/dev/full", O_WRONLY);
        dup2(full, fd);
        close(full);
        break;
    }
    }
}

[[noreturn]] void exec_child(const std::vector<std::string>& argv, const ProcessOptions& options, int out_fd,
                             int err_fd) {
    if (options.detach_terminal) setsid();
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    // When descriptor 0 was free, open returned 0 itself, and closing it would undo the
    // redirection.
    if (null_fd > 0) close(null_fd);
    // The parent's SIGPIPE setting would be inherited by the program.
    signal(SIGPIPE, SIG_DFL);
    connect(1, options.out, out_fd);
    connect(2, options.err, err_fd);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(127);
    if (options.address_space != 0) {
        const rlimit limit{options.address_space, options.address_space};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(127);
    }
    // Comes after connect, because the pipe ends closed here must already be copied to 1 and 2.
    // The limit bounds descriptor numbers: with 5, the program can use 0 to 4.
    if (options.open_files != 0) {
        close_range(3, ~0U, 0);  // our pipes are cloexec, but not every descriptor of ours may be
        const rlimit limit{options.open_files, options.open_files};
        if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(127);
    }
    // Permissions stop no one who is root.
    if (options.user >= 0 && geteuid() == 0) {
        const auto id = static_cast<uid_t>(options.user);
        // Groups go first and the user last, since a process that has given up root may no longer
        // change its groups.
        if (setgroups(0, nullptr) != 0 || setresgid(id, id, id) != 0 || setresuid(id, id, id) != 0) _exit(127);
    }
    for (const std::string& assignment : options.env_add) putenv(const_cast<char*>(assignment.c_str()));
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

}  // namespace

ProcessResult run_process(const std::vector<std::string>& argv, const ProcessOptions& options) {
    int out_pipe[2], err_pipe[2];
    if (pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) exec_child(argv, options, out_pipe[1], err_pipe[1]);
    // The parent's write ends must go, or read_both would never see the end of either stream.
    close(out_pipe[1]);
    close(err_pipe[1]);

    ProcessResult result;
    read_both(out_pipe[0], err_pipe[0], result.out, result.err);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}
