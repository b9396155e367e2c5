#include "X11RootBackend.h"

#include "Error.h"

#include <QFile>
#include <QImage>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace kelvanor {
namespace {

struct DisplayClose {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayClose>;

// Xlib's default handler ends the process on any error, e.g. a window that
// closed while it was being looked at, or a stale pixmap id. While one of these
// lives, errors are only counted.
class XErrorTrap {
public:
    explicit XErrorTrap(Display* display)
        : display_(display)
        , previous_(XSetErrorHandler(&XErrorTrap::count))
    {
        errors_ = 0;
    }
    ~XErrorTrap()
    {
        XSync(display_, False);
        XSetErrorHandler(previous_);
    }
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    bool failed() const
    {
        XSync(display_, False);
        return errors_ > 0;
    }

private:
    static int count(Display*, XErrorEvent*)
    {
        ++errors_;
        return 0;
    }
    static inline int errors_ = 0;
    Display* display_;
    XErrorHandler previous_;
};

DisplayPtr openDisplay(const std::string& name)
{
    return DisplayPtr(XOpenDisplay(name.empty() ? nullptr : name.c_str()));
}

// Reads a window property of 32-bit items; empty when it is missing.
std::vector<unsigned long> readProperty(Display* display, Window window, Atom property, Atom type)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &format, &count, &after,
                           &data) == Success &&
        actualType == type && format == 32 && data) {
        // Xlib hands 32-bit items over as longs.
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data)
        XFree(data);
    return items;
}

std::optional<Pixmap> rootPixmap(Display* display, Window root, const char* atomName)
{
    const Atom atom = XInternAtom(display, atomName, True);
    if (atom == None)
        return std::nullopt;
    const std::vector<unsigned long> items = readProperty(display, root, atom, XA_PIXMAP);
    if (items.empty() || items.front() == None)
        return std::nullopt;
    return static_cast<Pixmap>(items.front());
}

// A channel value (0..255) placed under a visual's colour mask.
unsigned long toMask(unsigned int value, unsigned long mask)
{
    if (mask == 0)
        return 0;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8) : value >> (8 - bits);
    return (scaled << shift) & mask;
}

// Whether the XImage holds a pixel as the 32-bit word 0x..RRGGBB in this
// machine's byte order, as QImage::Format_RGB32 does.
bool sameLayoutAsRgb32(const XImage& image, const Visual& visual)
{
    const int hostOrder = std::endian::native == std::endian::little ? LSBFirst : MSBFirst;
    return image.bits_per_pixel == 32 && image.byte_order == hostOrder && visual.red_mask == 0xff0000 &&
           visual.green_mask == 0x00ff00 && visual.blue_mask == 0x0000ff;
}

struct ImageDestroy {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<XImage, ImageDestroy>;

// Reads the BMP file into an XImage of the root's visual. Throws kelvanor::Error.
ImagePtr readPicture(Display* display, int screen, const std::string& path)
{
    QImage picture(QFile::decodeName(QByteArray::fromStdString(path)));
    if (picture.isNull())
        throw Error("Die Datei " + path + " lässt sich nicht als Bild lesen.");
    picture = picture.convertToFormat(QImage::Format_RGB32);

    const Visual* visual = DefaultVisual(display, screen);
    ImagePtr image(XCreateImage(display, DefaultVisual(display, screen),
                                static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, 0, nullptr,
                                static_cast<unsigned>(picture.width()), static_cast<unsigned>(picture.height()), 32,
                                0));
    if (!image)
        throw Error("Für das Hintergrundbild fehlt der Speicher.");
    // XDestroyImage frees the pixels too.
    image->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(image->bytes_per_line) * image->height));
    if (!image->data)
        throw Error("Für das Hintergrundbild fehlt der Speicher.");
    if (sameLayoutAsRgb32(*image, *visual)) {
        // The usual 24-bit visual keeps pixels as QImage does: whole lines at once.
        const auto lineBytes = static_cast<std::size_t>(picture.width()) * 4;
        for (int y = 0; y < picture.height(); ++y)
            std::memcpy(image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line, picture.constScanLine(y),
                        lineBytes);
        return image;
    }
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            XPutPixel(image.get(), x, y,
                      toMask(qRed(line[x]), visual->red_mask) | toMask(qGreen(line[x]), visual->green_mask) |
                          toMask(qBlue(line[x]), visual->blue_mask));
    }
    return image;
}

// Frees the pixmap that an earlier tool left for good (RetainPermanent) on the
// root: such a tool names it in both atoms, and KillClient on it releases it.
void releasePreviousPixmap(Display* display, Window root)
{
    const std::optional<Pixmap> current = rootPixmap(display, root, "_XROOTPMAP_ID");
    const std::optional<Pixmap> retained = rootPixmap(display, root, "ESETROOT_PMAP_ID");
    if (current && retained && *current == *retained)
        XKillClient(display, *retained);
}

} // namespace

X11RootBackend::X11RootBackend(std::string displayName)
    : displayName_(std::move(displayName))
{
}

void X11RootBackend::apply(const std::string& path)
{
    const DisplayPtr display = openDisplay(displayName_);
    if (!display)
        throw Error("Die X-Anzeige lässt sich nicht öffnen.");

    Display* dpy = display.get();
    const XErrorTrap trap(dpy);
    const int screen = DefaultScreen(dpy);
    const Window root = RootWindow(dpy, screen);
    const int width = DisplayWidth(dpy, screen);
    const int height = DisplayHeight(dpy, screen);

    const ImagePtr image = readPicture(dpy, screen, path);
    // A root-sized pixmap, as programs with see-through backgrounds expect; the
    // picture is repeated over it like X tiles a background.
    const Pixmap pixmap = XCreatePixmap(dpy, root, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                        static_cast<unsigned>(DefaultDepth(dpy, screen)));
    GC gc = XCreateGC(dpy, pixmap, 0, nullptr);
    for (int y = 0; y < height; y += image->height) {
        for (int x = 0; x < width; x += image->width)
            XPutImage(dpy, pixmap, gc, image.get(), 0, 0, x, y, static_cast<unsigned>(image->width),
                      static_cast<unsigned>(image->height));
    }
    XFreeGC(dpy, gc);
    if (trap.failed()) {
        XFreePixmap(dpy, pixmap);
        throw Error("Der X-Server kann das Hintergrundbild nicht anlegen.");
    }

    XGrabServer(dpy);
    releasePreviousPixmap(dpy, root);
    for (const char* atomName : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        const Atom atom = XInternAtom(dpy, atomName, False);
        XChangeProperty(dpy, root, atom, XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pixmap), 1);
    }
    XSetWindowBackgroundPixmap(dpy, root, pixmap);
    XClearWindow(dpy, root);
    XUngrabServer(dpy);
    // The pixmap must outlive this connection; the next change frees it.
    XSetCloseDownMode(dpy, RetainPermanent);
    XSync(dpy, False);
}

bool x11DesktopWindowExists(const std::string& displayName)
{
    const DisplayPtr display = openDisplay(displayName);
    if (!display)
        return false;
    Display* dpy = display.get();
    const XErrorTrap trap(dpy);
    const Window root = DefaultRootWindow(dpy);
    const Atom typeAtom = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", True);
    const Atom desktopAtom = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_DESKTOP", True);
    if (typeAtom == None || desktopAtom == None)
        return false;

    std::vector<unsigned long> windows;
    if (const Atom clientList = XInternAtom(dpy, "_NET_CLIENT_LIST", True); clientList != None)
        windows = readProperty(dpy, root, clientList, XA_WINDOW);
    Window rootReturn = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(dpy, root, &rootReturn, &parent, &children, &count)) {
        windows.insert(windows.end(), children, children + count);
        XFree(children);
    }
    for (const unsigned long window : windows) {
        for (const unsigned long type : readProperty(dpy, window, typeAtom, XA_ATOM)) {
            if (type == desktopAtom)
                return true;
        }
    }
    return false;
}

} // namespace kelvanor
