#pragma once

namespace kelvanor {

// SIGTERM, SIGHUP and SIGINT (the end of the logon, a shutdown, Ctrl+C) make the
// application leave its event loop in an orderly way, so that its end steps
// run. Needs a QCoreApplication.
void quitOnTerminationSignals();

} // namespace kelvanor
