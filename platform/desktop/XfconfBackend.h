#pragma once
// XFCE: the xfdesktop settings in the Xfconf channel xfce4-desktop, over D-Bus.

#include "DesktopBackend.h"

#include <functional>
#include <string>
#include <vector>

namespace kelvanor {

class XfconfBackend : public DesktopBackend {
public:
    using MonitorNames = std::function<std::vector<std::string>()>;
    // monitorNames names the outputs for a channel that has no picture yet.
    explicit XfconfBackend(MonitorNames monitorNames);
    std::string name() const override { return "XFCE"; }
    std::string method() const override { return "Xfconf, Kanal xfce4-desktop"; }
    void apply(const std::string& path) override;

private:
    MonitorNames monitorNames_;
};

// The names of the connected screens as Qt knows them; "0" without any.
std::vector<std::string> qtScreenNames();

} // namespace kelvanor
