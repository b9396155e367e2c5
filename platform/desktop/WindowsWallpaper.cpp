#include "WindowsWallpaper.h"

#include "Error.h"
#include "PathText.h"

#include <windows.h>

namespace kelvanor {
namespace {

class WindowsBackend : public DesktopBackend {
public:
    std::string name() const override { return "Windows"; }
    std::string method() const override { return "SystemParametersInfoA (SPI_SETDESKWALLPAPER)"; }
    void apply(const std::string& path) override
    {
        // Windows keeps the path as given, and not every reader of it takes "/".
        std::string native = nativeSeparators(path);
        // Shown at once, kept in the user's profile, and announced to all windows.
        if (!SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, native.data(),
                                   SPIF_UPDATEINIFILE | SPIF_SENDCHANGE))
            throw Error("Windows hat die Datei " + shownPath(path) + " nicht angenommen.");
    }
};

} // namespace

std::unique_ptr<DesktopBackend> makeWindowsBackend()
{
    return std::make_unique<WindowsBackend>();
}

} // namespace kelvanor
