#include "WindowsWallpaper.h"

#include "Error.h"

#include <windows.h>

namespace kelvanor {
namespace {

class WindowsBackend : public DesktopBackend {
public:
    std::string name() const override { return "Windows"; }
    std::string method() const override { return "SystemParametersInfoA (SPI_SETDESKWALLPAPER)"; }
    void apply(const std::string& path) override
    {
        // Shown at once, kept in the user's profile, and announced to all windows.
        if (!SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, const_cast<char*>(path.c_str()),
                                   SPIF_UPDATEINIFILE | SPIF_SENDCHANGE))
            throw Error("Windows hat die Datei " + path + " nicht angenommen.");
    }
};

} // namespace

std::unique_ptr<DesktopBackend> makeWindowsBackend()
{
    return std::make_unique<WindowsBackend>();
}

} // namespace kelvanor
