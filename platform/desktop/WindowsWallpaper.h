#pragma once
// Windows: the system call itself, which copies the file into its own cache.

#include "DesktopBackend.h"

#include <memory>

namespace kelvanor {

std::unique_ptr<DesktopBackend> makeWindowsBackend();

} // namespace kelvanor
