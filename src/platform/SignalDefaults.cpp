#include "platform/SignalDefaults.h"

#include <csignal>

namespace platform::SignalDefaults {

void resetAllForExec() noexcept {
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    // SIGKILL and SIGSTOP cannot be changed, and the C library keeps a few real-time signals for itself:
    // those calls fail, and leave nothing to reset.
    for (int number = 1; number < NSIG; ++number)
        ::sigaction(number, &defaultAction, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
}

void takeAsCommands(std::initializer_list<int> signalNumbers) {
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigset_t commands;
    sigemptyset(&commands);
    for (const int number : signalNumbers) {
        ::sigaction(number, &defaultAction, nullptr);
        sigaddset(&commands, number);
    }
    ::pthread_sigmask(SIG_UNBLOCK, &commands, nullptr);
}

} // namespace platform::SignalDefaults
