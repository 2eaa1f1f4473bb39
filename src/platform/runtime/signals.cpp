#include "platform/runtime/signals.h"

#include <atomic>
#include <csignal>

namespace plat {

namespace {

// Signals that end the process by default and may be caught, besides the
// real-time ones.  SIGINT and SIGQUIT are ignored (Ctrl-C never ends the
// program), SIGPIPE too: a broken standard error must not end a run, its
// writes fail instead.
constexpr int ending_signals[] = {SIGHUP,  SIGTERM, SIGUSR1, SIGUSR2,   SIGALRM, SIGVTALRM,
                                  SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT, SIGXCPU, SIGXFSZ};
// Those that leave a core: a fault of the program, or one sent as if.
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

struct sigaction previous_actions[NSIG];

constexpr int max_cleanups = 4;
std::atomic<void (*)()> cleanups[max_cleanups];

void run_cleanups() {
    for (auto& cleanup : cleanups) {
        if (auto routine = cleanup.load()) routine();
    }
}

void on_ending_signal(int number) {
    run_cleanups();
    signal(number, SIG_DFL);
    raise(number);  // delivered when the handler returns: the process ends by it
}

// The handler that was there before (the sanitizers' report, or a core)
// then takes the signal: a real fault comes back at once when the faulting
// instruction runs again; one sent from outside is sent again.
void on_crash_signal(int number, siginfo_t* info, void*) {
    run_cleanups();
    struct sigaction previous = previous_actions[number];
    if (previous.sa_handler == SIG_IGN) previous.sa_handler = SIG_DFL;
    sigaction(number, &previous, nullptr);
    if (info == nullptr || info->si_code <= 0) raise(number);
}

// A signal that was ignored when the program started stays ignored
// (nohup, for one).
void install_ending(int number) {
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, &previous_actions[number]);
    if (previous_actions[number].sa_handler == SIG_IGN) sigaction(number, &previous_actions[number], nullptr);
}

void install_crash(int number) {
    struct sigaction action {};
    action.sa_sigaction = on_crash_signal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, &previous_actions[number]);
}

}  // namespace

void install_signal_handling() {
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);
    for (int number : ending_signals) install_ending(number);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) install_ending(number);
    for (int number : crash_signals) install_crash(number);
}

bool add_signal_cleanup(void (*routine)()) {
    for (auto& cleanup : cleanups) {
        void (*expected)() = nullptr;
        if (cleanup.load() == routine || cleanup.compare_exchange_strong(expected, routine)) return true;
    }
    return false;
}

}  // namespace plat
