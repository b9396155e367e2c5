// Where the settings window and its preview go on the screen's available
// area: inside where they fit, never off its left or top edge.

#include "WindowPlacement.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets gtest print a QPoint as (x, y) when an expectation fails; it sits in Qt's namespace so that
// argument-dependent lookup finds it beside QPoint.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QPoint& point, std::ostream* out)
{
    *out << '(' << point.x() << ", " << point.y() << ')';
}
QT_END_NAMESPACE

namespace kelvanor::test {
namespace {

// A panel of 30 pixels at the top of a 1280 x 1024 screen.
const QRect kAvailable(0, 30, 1280, 994);

// The available area runs from x 0 to 1280 and y 30 to 1024, so an 800 x 200 window at x 600 comes
// back to 1280 - 800 = 480, and one at y 900 comes back to 1024 - 200 = 824.
TEST(WindowPlacement, PlaceInside)
{
    struct Case {
        const char* name;
        QRect window;
        QPoint expected;
    };
    const Case cases[] = {
        {"inside stays", {100, 100, 800, 200}, {100, 100}},
        {"off the right edge comes back", {600, 100, 800, 200}, {480, 100}},
        {"off the bottom comes back", {100, 900, 800, 200}, {100, 824}},
        {"under the panel comes down", {100, 10, 800, 200}, {100, 30}},
        {"off the left edge comes back", {-50, 100, 800, 200}, {0, 100}},
        {"wider than the area keeps its left edge on it", {-200, 100, 1600, 200}, {0, 100}},
        {"taller than the area keeps its title bar on it", {100, 500, 800, 1200}, {100, 30}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(placeInside(c.window, kAvailable), c.expected) << c.name;
}

// The window alone is centred: x = (1280 - 800) / 2 = 240, y = 30 + (994 - 230) / 2 = 412, and 412
// + 230 + 261 = 903 fits; a 500-high window over a 400-high preview goes up to 1024 - 900 = 124.
TEST(WindowPlacement, FirstShowingCentredWithRoomForThePreview)
{
    struct Case {
        const char* name;
        QSize window;
        int previewHeight;
        QPoint expected;
    };
    const Case cases[] = {
        {"room enough: centred", {800, 230}, 261, {240, 412}},
        {"no room below the centre: moved up", {800, 500}, 400, {240, 124}},
        {"no room at all: at the top", {800, 700}, 400, {240, 30}},
        {"wider than the area: at the left edge", {1600, 230}, 261, {0, 412}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(centredAbovePreview(c.window, c.previewHeight, kAvailable), c.expected) << c.name;
}

// The preview's top right sits one pixel below the settings' bottom right: x = 899 - 320 + 1 =
// 580, y = 330; with no room below or above, its top is 1024 - 261 = 763.
TEST(WindowPlacement, DockedPreview)
{
    const QSize preview(320, 261);
    struct Case {
        const char* name;
        QRect settings;
        QPoint expected;
    };
    const Case cases[] = {
        {"under the lower right corner", {100, 100, 800, 230}, {580, 330}},
        {"above when there is no room below", {100, 700, 800, 230}, {580, 439}},
        {"inside the right edge", {600, 100, 800, 230}, {960, 330}},
        {"no room below nor above: at the bottom", {100, 200, 800, 700}, {580, 763}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dockedPreview(c.settings, preview, kAvailable), c.expected) << c.name;
}

} // namespace
} // namespace kelvanor::test
