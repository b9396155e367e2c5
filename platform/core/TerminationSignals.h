#pragma once

namespace kelvanor {

// SIGTERM, SIGHUP and SIGINT (the end of the logon, a shutdown, Ctrl+C) and
// the application's quit event (the session manager's end of the session) end
// the program in an orderly way through requestEnd(), so that its end steps
// run. Needs a QCoreApplication.
void quitOnTerminationSignals();
// The first step of the program: from here on SIGTERM, SIGHUP and SIGINT only
// note the request (endRequested()), so that a signal during the start still
// lets the end steps run. quitOnTerminationSignals() then acts on it.
void catchTerminationSignals();
// For a start that only hands its command over: the signals act as by default
// again, and one that came meanwhile takes its effect now.
void releaseTerminationSignals();

// Leaves every running event loop (a message box's too). A request made while
// the main loop does not run yet (a box at start-up, a long scan) is kept:
// the main routine asks endRequested() before it enters the loop.
void requestEnd();
// True from requestEnd() on, and from the moment a termination signal arrives,
// before the event loop hears of it: a wait of the main thread stops then.
bool endRequested();
// Makes endRequested() true without leaving the loops; safe in a signal handler.
void noteEndRequested();

// The application's quit event as a requestEnd(); part of quitOnTerminationSignals().
void endOnQuitEvent();

} // namespace kelvanor
