/*
 * Fills a temporary file beside the target by a link or a copy, then renames it over the target.
 */
#include "WholeFile.h"

namespace kelvanor {

bool placeWholeFile(const std::string& from, const std::string& to)
{
    TemporaryFile temporary(to);
    if (!temporary.isOpen())
        return false;
    if (!temporary.becomeLinkOf(from)) {
        std::string bytes;
        // Returning here destroys the temporary before its rename, so the target stays as it was.
        if (readWholeFile(from, bytes) != 0 || !temporary.writeAt(0, bytes.data(), bytes.size()))
            return false;
    }
    return temporary.replaceTarget();
}

} // namespace kelvanor
