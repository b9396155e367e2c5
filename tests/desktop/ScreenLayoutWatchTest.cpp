// Every kind of screen change reaches the program, a burst of them once.

#include "ScreenLayoutWatch.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace kelvanor::test {
namespace {

TEST(ScreenLayoutWatch, EachKindOfChangeIsReportedOnceTheScreensAreStill)
{
    // The offscreen platform is expected to supply a primary screen.
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect geometry = screen->geometry();
    struct Case {
        const char* what;
        std::function<void()> signal;
    } cases[] = {
        {"added", [&] { emit qGuiApp->screenAdded(screen); }},
        {"removed", [&] { emit qGuiApp->screenRemoved(screen); }},
        {"primary", [&] { emit qGuiApp->primaryScreenChanged(screen); }},
        {"resized", [&] { emit screen->geometryChanged(geometry.adjusted(0, 0, 100, 0)); }},
        {"turned", [&] { emit screen->orientationChanged(Qt::PortraitOrientation); }},
        {"scaled", [&] { emit screen->logicalDotsPerInchChanged(192); }},
        {"other monitor", [&] { emit screen->physicalDotsPerInchChanged(200); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int reports = 0;
        // The watch reports through the callback only after 20 ms without further signals.
        ScreenLayoutWatch watch([&] { ++reports; }, std::chrono::milliseconds(20));
        for (int i = 0; i < 3; ++i)
            c.signal();
        // The signals are emitted directly, so nothing may be reported before the event loop runs.
        EXPECT_EQ(reports, 0) << "not before the screens are still";
        // This runs the event loop until the count reaches one, for at most 5000 ms.
        QTRY_COMPARE_WITH_TIMEOUT(reports, 1, 5000);
        // Waiting three times the quiet interval longer catches a second report from the same
        // burst.
        QTest::qWait(60);
        EXPECT_EQ(reports, 1) << "a burst is one report";
    }
}

} // namespace
} // namespace kelvanor::test

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // Set before QGuiApplication is built, so Qt loads the offscreen platform and the test needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
