// The next change prepared in the background: its position chosen and its
// picture rendered ahead, with nothing observable changed until it happens.

#include "WallpaperEngine.h"

namespace kelvanor {

void WallpaperEngine::renderAhead()
{
    const int n = FBildListe.count();
    if (!ahead_.enabled() || n == 0)
        return;
    // A random choice drawn earlier for this state stays; it may come from the
    // program's last run. An order is followed afresh.
    const bool keep = aheadChoice_ && aheadChoice_->random && FBildZufall && aheadChoice_->from == FPosition
                      && aheadChoice_->count == n && aheadChoice_->position >= 0 && aheadChoice_->position < n
                      && (n == 1 || aheadChoice_->position != FPosition);
    if (!keep)
        aheadChoice_ = AheadChoice{FPosition, n, FBildZufall, positionAfter(FPosition)};
    ahead_.start(jobFor(std::string(FBildListe.at(aheadChoice_->position))), *aheadChoice_);
}

} // namespace kelvanor
