#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QEvent>

#include <atomic>

namespace kelvanor {

namespace {

// Set by a signal handler too (lock-free, so that it may), so that a wait of
// the main thread sees the signal before the event loop does.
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

} // namespace

void endOnQuitEvent()
{
    QCoreApplication::instance()->installEventFilter(new QuitEventFilter(QCoreApplication::instance()));
}

void noteEndRequested()
{
    ending = true;
}

void requestEnd()
{
    noteEndRequested();
    // exit(), not quit(): quit() is lost while the main loop does not run yet
    // and asks the windows first; exit() leaves every running loop at once.
    QCoreApplication::exit(0);
}

bool endRequested()
{
    return ending;
}

} // namespace kelvanor
