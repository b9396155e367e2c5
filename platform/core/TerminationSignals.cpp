/*
 * Turns SIGTERM, SIGHUP and SIGINT into an orderly end: the handler notes the request and writes a
 * byte into a non-blocking pipe, and a socket notifier on the pipe's read end calls requestEnd()
 * from the event loop. quitOnTerminationSignals installs the handlers itself when
 * catchTerminationSignals has not.
 */
#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <utility>
#include <fcntl.h>
#include <unistd.h>

namespace kelvanor {

namespace {

int wakeFds[2] = {-1, -1};
volatile std::sig_atomic_t lastSignal = 0;
constexpr int endingSignals[] = {SIGTERM, SIGHUP, SIGINT};

void onSignal(int sig)
{
    // Only async-signal-safe work here: the event loop does the rest.
    lastSignal = sig;
    noteEndRequested();
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &byte, 1);
}

} // namespace

void catchTerminationSignals()
{
    // A second call keeps the first pipe; without a pipe no handler is installed.
    if (wakeFds[0] >= 0 || ::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : endingSignals)
        ::sigaction(sig, &action, nullptr);
}

void releaseTerminationSignals()
{
    for (int sig : endingSignals)
        std::signal(sig, SIG_DFL);
    if (lastSignal != 0)
        std::raise(lastSignal);
}

void quitOnTerminationSignals()
{
    static bool watching = false;
    if (std::exchange(watching, true))
        return;
    catchTerminationSignals();
    if (wakeFds[0] < 0)
        return;
    // A signal that came before the loop existed is still in the pipe.
    auto* notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char buffer[16];
        // Drains all waiting bytes, so several signals make one request.
        while (::read(wakeFds[0], buffer, sizeof buffer) > 0) {
        }
        requestEnd();
    });
    endOnQuitEvent();
}

} // namespace kelvanor
