// The root window of a private Xvfb server, read back pixel by pixel.

#include "DesktopWallpaperInstaller.h"
#include "X11RootBackend.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>

// Xlib's macros (None, Bool) break other headers: it comes last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kelvanor {
namespace {

constexpr int kScreenWidth = 32;
constexpr int kScreenHeight = 24;

int countErrors(Display*, XErrorEvent*)
{
    return 0;
}

class X11RootTest : public testing::Test {
protected:
    QProcess server;
    std::string displayName;
    Display* display = nullptr;
    QTemporaryDir temp;

    virtual int depth() const { return 24; }

    void SetUp() override
    {
        // -noreset: retained pixmaps must survive the last client, as on a real session.
        server.start("Xvfb", {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0",
                              QString("%1x%2x%3").arg(kScreenWidth).arg(kScreenHeight).arg(depth())});
        ASSERT_TRUE(server.waitForStarted()) << "Xvfb is missing";
        ASSERT_TRUE(server.waitForReadyRead(10000));
        displayName = ":" + server.readLine().trimmed().toStdString();
        display = XOpenDisplay(displayName.c_str());
        ASSERT_NE(display, nullptr);
        XSetErrorHandler(countErrors);
    }

    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
        server.terminate();
        server.waitForFinished(5000);
    }

    // A picture of four coloured quarters, written as a 24-bit BMP the way the
    // program writes it: a new file renamed over the old one.
    std::string writePicture(const std::string& name, QRgb topLeft, int width = 16, int height = 12)
    {
        QImage image(width, height, QImage::Format_RGB32);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, x < width / 2 ? (y < height / 2 ? topLeft : qRgb(0, 200, 0))
                                                   : (y < height / 2 ? qRgb(0, 0, 255) : qRgb(255, 255, 255)));
        const QString path = temp.path() + "/" + QString::fromStdString(name);
        EXPECT_TRUE(image.save(path + ".neu", "BMP"));
        std::filesystem::rename((path + ".neu").toStdString(), path.toStdString());
        return path.toStdString();
    }

    QRgb rootPixel(int x, int y)
    {
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        const Visual* visual = DefaultVisual(display, DefaultScreen(display));
        return qRgb(channel(pixel, visual->red_mask), channel(pixel, visual->green_mask),
                    channel(pixel, visual->blue_mask));
    }

    // A channel of a screen pixel, as the 8-bit value whose top bits it keeps.
    static int channel(unsigned long pixel, unsigned long mask)
    {
        const int bits = std::popcount(mask);
        return int(((pixel & mask) >> std::countr_zero(mask)) << (8 - bits));
    }

    // What the screen can show of a colour: its top bits per channel.
    QRgb onScreen(QRgb colour)
    {
        const Visual* visual = DefaultVisual(display, DefaultScreen(display));
        const auto keep = [](int value, unsigned long mask) {
            const int drop = 8 - std::popcount(mask);
            return (value >> drop) << drop;
        };
        return qRgb(keep(qRed(colour), visual->red_mask), keep(qGreen(colour), visual->green_mask),
                    keep(qBlue(colour), visual->blue_mask));
    }

    // Every screen pixel shows the picture, repeated over the screen.
    void expectRootShows(const std::string& path)
    {
        const QImage picture = QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x)
                ASSERT_EQ(rootPixel(x, y), onScreen(picture.pixel(x % picture.width(), y % picture.height())))
                    << "at " << x << "," << y;
    }

    Pixmap rootProperty(const char* name)
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Pixmap pixmap = None;
        if (XGetWindowProperty(display, DefaultRootWindow(display), XInternAtom(display, name, False), 0, 1, False,
                               XA_PIXMAP, &type, &format, &count, &after, &data) == Success &&
            data && count == 1)
            pixmap = *reinterpret_cast<Pixmap*>(data);
        if (data)
            XFree(data);
        return pixmap;
    }

    bool pixmapExists(Pixmap pixmap)
    {
        Window root = 0;
        int x = 0, y = 0;
        unsigned int width = 0, height = 0, border = 0, depth = 0;
        return XGetGeometry(display, pixmap, &root, &x, &y, &width, &height, &border, &depth) != 0;
    }
};

TEST_F(X11RootTest, ShowsThePictureOnAPixmapThatOutlivesTheConnection)
{
    X11RootBackend backend(displayName);
    const std::string first = writePicture("erstes Bild.bmp", qRgb(255, 0, 0));
    backend.apply(first);
    expectRootShows(first);
    const Pixmap pixmap = rootProperty("_XROOTPMAP_ID");
    ASSERT_NE(pixmap, static_cast<Pixmap>(None));
    EXPECT_EQ(rootProperty("ESETROOT_PMAP_ID"), pixmap);
    EXPECT_TRUE(pixmapExists(pixmap)) << "kept after the installing connection closed";
}

// What a change does with the pixmap it finds on the root: its own from the
// last change, or another tool's, is drawn over when it fits the screen and
// freed when it does not; a running program's is left alone. Programs with
// see-through backgrounds learn of each change from the property.
TEST_F(X11RootTest, DrawsOverAFittingRetainedPixmapAndFreesOneThatDoesNotFit)
{
    enum class Before { Retained, RetainedOtherSize, OwnedByARunningProgram };
    struct Case {
        const char* name;
        Before before;
        bool reused;
        bool othersKept;
    } cases[] = {
        {"retained, screen-sized", Before::Retained, true, true},
        {"retained, another size", Before::RetainedOtherSize, false, false},
        {"a running program's", Before::OwnedByARunningProgram, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Another client's pixmap on the root, as a setter tool or a desktop program leaves it.
        Display* other = XOpenDisplay(displayName.c_str());
        ASSERT_NE(other, nullptr);
        const Window root = DefaultRootWindow(other);
        const bool screenSized = c.before != Before::RetainedOtherSize;
        const Pixmap previous = XCreatePixmap(other, root, screenSized ? kScreenWidth : 8, screenSized ? kScreenHeight : 8,
                                              static_cast<unsigned>(DefaultDepth(other, DefaultScreen(other))));
        const auto name = [other](const char* atom) { return XInternAtom(other, atom, False); };
        XChangeProperty(other, root, name("_XROOTPMAP_ID"), XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&previous), 1);
        // Only a tool that leaves its pixmap for good names it in both atoms.
        if (c.before == Before::OwnedByARunningProgram)
            XDeleteProperty(other, root, name("ESETROOT_PMAP_ID"));
        else
            XChangeProperty(other, root, name("ESETROOT_PMAP_ID"), XA_PIXMAP, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(&previous), 1);
        if (c.before != Before::OwnedByARunningProgram) {
            XSetCloseDownMode(other, RetainPermanent);
            XCloseDisplay(other);
            other = nullptr;
        } else {
            XSync(other, False);
        }

        XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
        XSync(display, False);
        while (XPending(display)) {
            XEvent stale;
            XNextEvent(display, &stale);
        }
        const std::string picture = writePicture("bild.bmp", qRgb(10, 20, 30), 16, 12);
        X11RootBackend(displayName).apply(picture);
        expectRootShows(picture);
        const Pixmap shown = rootProperty("_XROOTPMAP_ID");
        EXPECT_EQ(shown == previous, c.reused);
        EXPECT_EQ(rootProperty("ESETROOT_PMAP_ID"), shown);
        EXPECT_EQ(pixmapExists(previous), c.othersKept);
        bool announced = false;
        XSync(display, False);
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            announced = announced || (event.type == PropertyNotify &&
                                      event.xproperty.atom == XInternAtom(display, "_XROOTPMAP_ID", False));
        }
        EXPECT_TRUE(announced);
        if (other)
            XCloseDisplay(other);
    }
}

// A 16-bit screen keeps pixels in another layout than the picture's.
class X11Root16Test : public X11RootTest {
protected:
    int depth() const override { return 16; }
};

TEST_F(X11Root16Test, ShowsThePictureInTheScreensPixelLayout)
{
    X11RootBackend backend(displayName);
    const std::string picture = writePicture("bild.bmp", qRgb(200, 100, 50));
    backend.apply(picture);
    expectRootShows(picture);
}

TEST_F(X11RootTest, RestoresTheLastPictureAtTheNextStartAndReportsBadFiles)
{
    const std::filesystem::path data = temp.path().toStdString() + "/data";
    auto makeInstaller = [&] {
        return DesktopWallpaperInstaller(std::make_unique<X11RootBackend>(displayName),
                                         std::make_unique<WallpaperStore>(data));
    };
    const std::string picture = writePicture("kelvanor.bmp", qRgb(255, 0, 0));
    const InstallOutcome outcome = makeInstaller().install(picture, picture);
    EXPECT_TRUE(outcome.installed) << outcome.problem;
    EXPECT_EQ(outcome.desktop, "X11");
    EXPECT_FALSE(outcome.persists);

    // A new session: the root is plain again and kelvanor.bmp holds something else.
    XSetWindowBackground(display, DefaultRootWindow(display), BlackPixel(display, DefaultScreen(display)));
    XClearWindow(display, DefaultRootWindow(display));
    XSync(display, False);
    writePicture("kelvanor.bmp", qRgb(1, 2, 3));
    EXPECT_EQ(rootPixel(0, 0), qRgb(0, 0, 0));
    const InstallOutcome restored = makeInstaller().restoreLastWallpaper();
    EXPECT_TRUE(restored.installed) << restored.problem;
    EXPECT_EQ(rootPixel(0, 0), qRgb(255, 0, 0));

    const std::string broken = temp.path().toStdString() + "/kaputt.bmp";
    std::ofstream(broken) << "BM no bitmap";
    const InstallOutcome refused = makeInstaller().install(broken, broken);
    EXPECT_FALSE(refused.installed);
    EXPECT_EQ(refused.problem, "Das Hintergrundbild konnte nicht gesetzt werden: Die Datei " +
                                   WallpaperStore(data).folder().string() + "/kelvanor-2.bmp lässt sich nicht als Bild lesen.");
    EXPECT_EQ(rootPixel(0, 0), qRgb(255, 0, 0));
}

// Two monitors on one root: a portrait one on the left, the primary one right
// of it and lower. The root shows each monitor's own picture in its place, at
// once and again at the next start.
TEST_F(X11RootTest, EachMonitorShowsItsOwnPictureInItsPlace)
{
    const std::filesystem::path data = temp.path().toStdString() + "/data";
    auto makeInstaller = [&] {
        return DesktopWallpaperInstaller(std::make_unique<X11RootBackend>(displayName),
                                         std::make_unique<WallpaperStore>(data));
    };
    const std::vector<MonitorPicture> pictures{
        {{"DP-1", {20, 16}, {12, 4, 20, 16}, true}, writePicture("wallpaper.bmp", qRgb(255, 0, 0), 20, 16)},
        {{"DP-2", {12, 24}, {0, 0, 12, 24}, false}, writePicture("monitor-1.bmp", qRgb(255, 255, 0), 12, 24)}};
    const auto expectEachInItsPlace = [&] {
        for (int y = 0; y < kScreenHeight; ++y)
            for (int x = 0; x < kScreenWidth; ++x) {
                QRgb expected = qRgb(0, 0, 0);
                for (const MonitorPicture& picture : pictures) {
                    const QRect place = picture.monitor.inDesktop;
                    if (place.contains(x, y))
                        expected = QImage(QString::fromStdString(picture.path)).pixel(x - place.x(), y - place.y());
                }
                ASSERT_EQ(rootPixel(x, y), onScreen(expected)) << "at " << x << "," << y;
            }
    };
    const InstallOutcome outcome = makeInstaller().installEach(temp.path().toStdString() + "/kelvanor.bmp", pictures);
    EXPECT_TRUE(outcome.installed) << outcome.problem;
    expectEachInItsPlace();

    XSetWindowBackground(display, DefaultRootWindow(display), BlackPixel(display, DefaultScreen(display)));
    XClearWindow(display, DefaultRootWindow(display));
    XSync(display, False);
    EXPECT_TRUE(makeInstaller().restoreLastWallpaper().installed);
    expectEachInItsPlace();
}

TEST_F(X11RootTest, NoticesADesktopWindowAboveTheRoot)
{
    EXPECT_FALSE(x11DesktopWindowExists(displayName));
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 10, 10, 0, 0, 0);
    const Atom desktopType = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", False);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&desktopType), 1);
    XSync(display, False);
    EXPECT_TRUE(x11DesktopWindowExists(displayName));
}

} // namespace
} // namespace kelvanor
