#include "platform/runtime/signals.h"

#include <csignal>

#include "platform/terminal/terminal.h"

namespace plat {

namespace {

constexpr int ending_signals[] = {SIGTERM, SIGHUP};
constexpr int crash_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

struct sigaction previous_actions[NSIG];

void on_ending_signal(int number) {
    terminal_restore_emergency();
    signal(number, SIG_DFL);
    raise(number);
}

// Returning re-runs the fault (or, for abort, lets it re-raise), now under
// the handler that was there before us: the sanitizers' report, or a core.
void on_crash_signal(int number) {
    terminal_restore_emergency();
    sigaction(number, &previous_actions[number], nullptr);
}

void install(int number, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, &previous_actions[number]);
}

}  // namespace

void install_signal_handling() {
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    for (int number : ending_signals) install(number, on_ending_signal);
    for (int number : crash_signals) install(number, on_crash_signal);
}

}  // namespace plat
