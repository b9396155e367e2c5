#pragma once
// The program's central error report: an error that leaves a handler is shown
// to the user in a message box and written to stderr, and the program goes on. No exception ever
// crosses Qt's event loop.

#include <QString>
#include <exception>
#include <new>

namespace kelvanor {

void reportError(const QString& message);
// From now on errors go to stderr only: at the very end nobody may be left to close
// a box (the session is ending), and the program must not hang there.
void reportErrorsOnStderr();

template <typename Handler>
void runReported(Handler&& handler) noexcept
{
    try {
        handler();
    } catch (const std::bad_alloc&) {
        reportError(QStringLiteral("Zu wenig Arbeitsspeicher."));
    } catch (const std::exception& e) {
        reportError(QString::fromUtf8(e.what()));
    } catch (...) {
        reportError(QStringLiteral("Unbekannter Fehler."));
    }
}

} // namespace kelvanor
