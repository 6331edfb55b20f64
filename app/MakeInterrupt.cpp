/*
 * Swaps the handlers of three ending signals for one that only stores the signal's number, which
 * stays readable after restore() until the next install() clears it.
 */
#include "app/MakeInterrupt.h"

#include <signal.h>

#include <array>

namespace zorvik {
namespace {

constexpr std::array kSignals{SIGINT, SIGTERM, SIGHUP};

// A type that a signal handler may write while the main code reads it.
volatile sig_atomic_t arrived = 0;
std::array<struct sigaction, kSignals.size()> previous{};
bool installed = false;

void noteSignal(int number) {
    arrived = number;
}

}  // namespace

void MakeInterrupt::install() {
    // A second pass would save noteSignal itself as the previous handler, and restore() could not
    // bring the old ones back.
    if (installed) {
        return;
    }
    arrived = 0;
    struct sigaction action {};
    action.sa_handler = noteSignal;
    action.sa_flags = SA_RESTART;  // the frame loop looks at the flag; blocked calls carry on
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &action, &previous[i]);
    }
    installed = true;
}

void MakeInterrupt::restore() {
    if (!installed) {
        return;
    }
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        sigaction(kSignals[i], &previous[i], nullptr);
    }
    installed = false;
}

int MakeInterrupt::signal() {
    return arrived;
}

}  // namespace zorvik
