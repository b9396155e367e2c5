#pragma once
// One picture for a desktop that spreads a single file over all its monitors:
// the bounding box of the monitors, each monitor's own picture in its part.

#include "WallpaperInstaller.h"

#include <string>
#include <vector>

namespace kelvanor {

// Writes it whole or not at all; what no monitor covers is black. Throws
// kelvanor::Error when a picture cannot be read or the file cannot be written.
void writeSpanningPicture(const std::vector<MonitorPicture>& pictures, const std::string& path);

} // namespace kelvanor
