#pragma once
// The replies of the command line (--help, --version, errors of a later
// start). On Windows the program has no console of its own: started from one,
// it writes into its parent's.

#include <QString>
#include <cstdio>

namespace kelvanor {

// Writes the text to stdout or stderr (the stream), in the encoding its reader expects.
void writeReply(const QString& text, std::FILE* stream);

} // namespace kelvanor
