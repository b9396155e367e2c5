#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdlib>
#include <utility>
#include <windows.h>

namespace kelvanor {

namespace {

// The end of the logon: Windows asks every top-level window, then ends the
// process soon after WM_ENDSESSION returns. So the end steps run before it
// returns, through exit() and the main routine's exit handler.
LRESULT CALLBACK sessionWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        if (wParam) {
            requestEnd();
            std::exit(0);
        }
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// A hidden top-level window of our own: message-only windows hear nothing of the session.
void watchSessionEnd()
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = sessionWindowProcedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "KelvanorSessionWatch";
    if (!RegisterClassA(&windowClass))
        return;
    CreateWindowExA(0, windowClass.lpszClassName, "Kelvanor", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                    windowClass.hInstance, nullptr);
}

// Ctrl+C and Ctrl+Break in a console; runs on a thread of its own.
BOOL WINAPI consoleHandler(DWORD event)
{
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        return FALSE;
    QMetaObject::invokeMethod(QCoreApplication::instance(), [] { requestEnd(); }, Qt::QueuedConnection);
    return TRUE;
}

} // namespace

// Windows ends a program by messages, which need the application first.
void catchTerminationSignals() {}
void releaseTerminationSignals() {}

void quitOnTerminationSignals()
{
    static bool watching = false;
    if (std::exchange(watching, true))
        return;
    endOnQuitEvent();
    watchSessionEnd();
    SetConsoleCtrlHandler(consoleHandler, TRUE);
}

} // namespace kelvanor
