#pragma once
// For work that runs beside the user's: it yields to everything else, and
// what it freed goes back to the system once it is done.

namespace kelvanor {

// The calling thread runs at the lowest priority; threads it starts inherit it
// where the system passes it on (Linux).
void lowerThreadPriority();

// Hands freed heap memory back to the system, so a finished piece of
// background work leaves the resident memory where it was.
void returnFreedMemory();

} // namespace kelvanor
