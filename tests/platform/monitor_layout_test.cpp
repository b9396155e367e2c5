// Each monitor's own picture size and its part of one spanning picture.

#include "MonitorLayout.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kelvanor {

// Googletest prints Monitor values in failure messages through this function, found by
// argument-dependent lookup in kelvanor.
void PrintTo(const Monitor& m, std::ostream* out)
{
    *out << m.name << ' ' << m.size.width() << 'x' << m.size.height() << " at " << m.inDesktop.x() << ','
         << m.inDesktop.y() << ' ' << m.inDesktop.width() << 'x' << m.inDesktop.height() << (m.primary ? " primary" : "");
}

namespace {

// In the scale case the spanning picture is at scale 2: the scale-1 monitor A of 1920x1080 takes
// 3840x2160 there, and B, at logical x 1920, starts at 3840, so the whole is 3840+2560=6400 wide.
TEST(MonitorLayout, SizesAndPartsOfTheSpanningPicture)
{
    // The rows pass a turn in degrees in a mode's fourth place, a scale in the fifth and a primary
    // mark in the sixth, as their labels show; expected holds each monitor's picture size and its
    // rectangle within the spanning picture.
    struct Case {
        const char* what;
        std::vector<MonitorMode> modes;
        std::vector<Monitor> expected;
        QSize desktop;
    } cases[] = {
        {"one monitor",
         {{"A", {0, 0}, {1920, 1080}}},
         {{"A", {1920, 1080}, {0, 0, 1920, 1080}, true}},
         {1920, 1080}},
        {"primary on the right, not at 0,0",
         {{"A", {0, 0}, {1280, 1024}}, {"B", {1280, 0}, {1920, 1080}, 0, 1, true}},
         {{"A", {1280, 1024}, {0, 0, 1280, 1024}, false}, {"B", {1920, 1080}, {1280, 0, 1920, 1080}, true}},
         {3200, 1080}},
        {"negative positions: the box starts at the leftmost and topmost monitor",
         {{"A", {0, 0}, {1920, 1080}}, {"B", {-1280, -200}, {1280, 1024}}},
         {{"A", {1920, 1080}, {1280, 200, 1920, 1080}, true}, {"B", {1280, 1024}, {0, 0, 1280, 1024}, false}},
         {3200, 1280}},
        {"turned a quarter and a half",
         {{"A", {0, 0}, {1920, 1080}, 180}, {"B", {1920, 0}, {1920, 1080}, 90}, {"C", {3000, 0}, {800, 600}, 270}},
         {{"A", {1920, 1080}, {0, 0, 1920, 1080}, true},
          {"B", {1080, 1920}, {1920, 0, 1080, 1920}, false},
          {"C", {600, 800}, {3000, 0, 600, 800}, false}},
         {3600, 1920}},
        {"scale 2 beside scale 1: the spanning picture at scale 2",
         {{"A", {0, 0}, {1920, 1080}}, {"B", {1920, 0}, {2560, 1440}, 0, 2}},
         {{"A", {1920, 1080}, {0, 0, 3840, 2160}, true}, {"B", {2560, 1440}, {3840, 0, 2560, 1440}, false}},
         {6400, 2160}},
        {"a turned monitor at a fractional scale",
         {{"A", {0, 0}, {3000, 2000}, 90, 1.5}},
         {{"A", {2000, 3000}, {0, 0, 2000, 3000}, true}},
         {2000, 3000}},
        {"three monitors, none at the origin, none marked: the first is primary",
         {{"A", {100, 50}, {1280, 1024}}, {"B", {1380, 50}, {1920, 1080}}, {"C", {3300, 0}, {1024, 768}}},
         {{"A", {1280, 1024}, {0, 50, 1280, 1024}, true},
          {"B", {1920, 1080}, {1280, 50, 1920, 1080}, false},
          {"C", {1024, 768}, {3200, 0, 1024, 768}, false}},
         {4224, 1130}},
        {"the marked primary wins over the one at the origin",
         {{"A", {0, 0}, {800, 600}}, {"B", {800, 0}, {800, 600}, 0, 1, true}},
         {{"A", {800, 600}, {0, 0, 800, 600}, false}, {"B", {800, 600}, {800, 0, 800, 600}, true}},
         {1600, 600}},
        {"none", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The box starts at the leftmost and topmost monitor: with B at -1280,-200, A at 0,0 lands
        // at 1280,200, and the box is 1280+1920=3200 wide and 200+1080=1280 high.
        const std::vector<Monitor> monitors = monitorLayout(c.modes);
        EXPECT_EQ(monitors, c.expected);
        // desktopSize is computed from the resulting monitors; with none it must equal a default
        // QSize.
        EXPECT_EQ(desktopSize(monitors), c.desktop);
    }
}

} // namespace
} // namespace kelvanor
