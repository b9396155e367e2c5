#pragma once
// For work spread over threads or run beside the user's: how many cores it
// may use, a priority that yields to everything else, and what it freed goes
// back to the system once it is done.

namespace kelvanor {

// The cores this process may run on (its affinity), at least 1.
int usableCores();

// The usable cores that nothing else wants at this moment (on Linux, what the
// tasks ready to run leave over; elsewhere all usable ones), at least 0.
int idleCores();

// The calling thread runs at the lowest priority; threads it starts inherit it
// where the system passes it on (Linux).
void lowerThreadPriority();

// Hands freed heap memory back to the system, so a finished piece of
// background work leaves the resident memory where it was.
void returnFreedMemory();

} // namespace kelvanor
