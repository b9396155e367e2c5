/*
 * Writes the reply through the C stream, in the local 8-bit encoding.
 */
#include "Console.h"

namespace kelvanor {

void writeReply(const QString& text, std::FILE* stream)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
}

} // namespace kelvanor
