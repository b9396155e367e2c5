#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kelvanor {

namespace {

int wakeFds[2] = {-1, -1};
// Set by the signal handler too (lock-free, so that it may), so that a wait
// of the main thread sees the signal before the event loop does.
std::atomic<bool> ending{false};
static_assert(std::atomic<bool>::is_always_lock_free);

// The platform's own quit request (the session manager ending the session)
// takes the same road; Qt would first ask the windows, and a window that
// only hides on close would refuse.
class QuitEventFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != QCoreApplication::instance() || event->type() != QEvent::Quit)
            return false;
        requestEnd();
        return true;
    }
};

void onSignal(int)
{
    // Only async-signal-safe work here: the event loop does the rest.
    ending = true;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &byte, 1);
}

} // namespace

void quitOnTerminationSignals()
{
    if (wakeFds[0] >= 0 || ::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, [] {
        char buffer[16];
        while (::read(wakeFds[0], buffer, sizeof buffer) > 0) {
        }
        requestEnd();
    });
    QCoreApplication::instance()->installEventFilter(new QuitEventFilter(QCoreApplication::instance()));
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        ::sigaction(sig, &action, nullptr);
}

void requestEnd()
{
    ending = true;
    // exit(), not quit(): quit() is lost while the main loop does not run yet
    // and asks the windows first; exit() leaves every running loop at once.
    QCoreApplication::exit(0);
}

bool endRequested()
{
    return ending;
}

} // namespace kelvanor
