/*
 * By default applyEach shows only the primary monitor's picture, through apply.
 */
#include "DesktopBackend.h"

#include "WallpaperInstaller.h"

namespace kelvanor {

void DesktopBackend::applyEach(const std::vector<MonitorPicture>& pictures)
{
    apply(primaryPicture(pictures));
}

} // namespace kelvanor
