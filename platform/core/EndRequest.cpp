#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QEvent>

namespace kelvanor {

namespace {

bool ending = false;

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
