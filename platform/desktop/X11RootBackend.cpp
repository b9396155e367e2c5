#include "X11RootBackend.h"

#include "Error.h"
#include "image/BmpReader.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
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

// Whether the XImage holds a pixel as the bytes blue, green, red, unused, as
// the usual 24-bit visual does.
bool holdsBgrx(const XImage& image, const Visual& visual)
{
    return image.bits_per_pixel == 32 && image.byte_order == LSBFirst && visual.red_mask == 0xff0000 &&
           visual.green_mask == 0x00ff00 && visual.blue_mask == 0x0000ff;
}

struct ImageDestroy {
    void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImagePtr = std::unique_ptr<XImage, ImageDestroy>;

Error unreadablePicture(const std::string& path)
{
    return Error("Die Datei " + path + " lässt sich nicht als Bild lesen.");
}

// Draws the picture's rows into a drawable a band at a time, each band
// repeated over the drawable as X tiles a background: neither the client nor
// the server ever holds a second copy of the whole picture.
class BandPainter : public RowScaler {
public:
    BandPainter(Display* display, int screen, Drawable target, int targetWidth, int targetHeight,
                const BmpReader& picture)
        : display_(display)
        , visual_(DefaultVisual(display, screen))
        , target_(target)
        , targetWidth_(targetWidth)
        , targetHeight_(targetHeight)
        , width_(picture.width())
        , height_(picture.height())
        , bottomUp_(picture.rowOrder() == RowOrder::BottomUp)
    {
        constexpr std::size_t kBandBytes = 256 * 1024;
        bandRows_ = std::clamp(static_cast<int>(kBandBytes / (static_cast<std::size_t>(width_) * 4)), 1, height_);
        band_.reset(XCreateImage(display, visual_, static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, 0,
                                 nullptr, static_cast<unsigned>(width_), static_cast<unsigned>(bandRows_), 32, 0));
        if (!band_)
            throw Error("Für das Hintergrundbild fehlt der Speicher.");
        // XDestroyImage frees the pixels too.
        band_->data = static_cast<char*>(std::malloc(static_cast<std::size_t>(band_->bytes_per_line) * bandRows_));
        if (!band_->data)
            throw Error("Für das Hintergrundbild fehlt der Speicher.");
        bgrx_ = holdsBgrx(*band_, *visual_);
        gc_ = XCreateGC(display, target, 0, nullptr);
    }
    ~BandPainter() override { XFreeGC(display_, gc_); }
    BandPainter(const BandPainter&) = delete;
    BandPainter& operator=(const BandPainter&) = delete;

    void pushRows(const std::uint8_t* const* rows, int count) override
    {
        for (int i = 0; i < count; ++i, ++delivered_)
            putRow(bottomUp_ ? height_ - 1 - delivered_ : delivered_, rows[i]);
    }

    // Draws what is left of the last band.
    void finish()
    {
        if (bandIndex_ >= 0)
            drawBand();
    }

private:
    void putRow(int y, const std::uint8_t* bgr)
    {
        if (y / bandRows_ != bandIndex_) {
            if (bandIndex_ >= 0)
                drawBand();
            bandIndex_ = y / bandRows_;
        }
        const int slot = y % bandRows_;
        auto* out = reinterpret_cast<std::uint8_t*>(band_->data) + static_cast<std::ptrdiff_t>(slot) * band_->bytes_per_line;
        if (bgrx_) {
            for (int x = 0; x < width_; ++x, bgr += 3, out += 4) {
                out[0] = bgr[0];
                out[1] = bgr[1];
                out[2] = bgr[2];
                out[3] = 0;
            }
            return;
        }
        for (int x = 0; x < width_; ++x, bgr += 3)
            XPutPixel(band_.get(), x, slot,
                      toMask(bgr[2], visual_->red_mask) | toMask(bgr[1], visual_->green_mask) |
                          toMask(bgr[0], visual_->blue_mask));
    }

    void drawBand()
    {
        const int top = bandIndex_ * bandRows_;
        const int rows = std::min(bandRows_, height_ - top);
        for (int y = top; y < targetHeight_; y += height_) {
            for (int x = 0; x < targetWidth_; x += width_)
                XPutImage(display_, target_, gc_, band_.get(), 0, 0, x, y, static_cast<unsigned>(width_),
                          static_cast<unsigned>(rows));
        }
    }

    Display* display_;
    Visual* visual_;
    Drawable target_;
    GC gc_ = nullptr;
    int targetWidth_;
    int targetHeight_;
    int width_;
    int height_;
    bool bottomUp_;
    int bandRows_ = 1;
    ImagePtr band_;
    bool bgrx_ = false;
    int bandIndex_ = -1;
    int delivered_ = 0;
};

// Draws the whole picture into the drawable. Throws unreadablePicture(path).
void paintPicture(Display* display, int screen, Drawable target, int width, int height, BmpReader& picture,
                  const std::string& path)
{
    BandPainter painter(display, screen, target, width, height, picture);
    try {
        picture.readRows(painter);
    } catch (const Error&) {
        throw unreadablePicture(path);
    }
    painter.finish();
}

BmpReader openPicture(const std::string& path)
{
    try {
        return BmpReader(path);
    } catch (const Error&) {
        throw unreadablePicture(path);
    }
}

// The pixmap that a setter tool, this program included, left for good on the
// root (it names it in both atoms), when it still fits the screen. Drawing
// into it spares the server a new screen-sized pixmap, which costs it more
// than the drawing itself.
std::optional<Pixmap> reusablePixmap(Display* display, int screen)
{
    const Window root = RootWindow(display, screen);
    const std::optional<Pixmap> current = rootPixmap(display, root, "_XROOTPMAP_ID");
    if (!current || current != rootPixmap(display, root, "ESETROOT_PMAP_ID"))
        return std::nullopt;
    const XErrorTrap trap(display); // a stale id
    Window itsRoot = 0;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (!XGetGeometry(display, *current, &itsRoot, &x, &y, &width, &height, &border, &depth) || trap.failed())
        return std::nullopt;
    if (itsRoot != root || width != static_cast<unsigned>(DisplayWidth(display, screen)) ||
        height != static_cast<unsigned>(DisplayHeight(display, screen)) ||
        depth != static_cast<unsigned>(DefaultDepth(display, screen)))
        return std::nullopt;
    return current;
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
    BmpReader picture = openPicture(path);
    const int screen = DefaultScreen(dpy);
    const Window root = RootWindow(dpy, screen);
    const int width = DisplayWidth(dpy, screen);
    const int height = DisplayHeight(dpy, screen);
    const std::optional<Pixmap> kept = reusablePixmap(dpy, screen);

    const XErrorTrap trap(dpy);
    // Nobody may see the shown picture half drawn over; closing the
    // connection ends the grab on every way out.
    if (kept)
        XGrabServer(dpy);
    // A root-sized pixmap, as programs with see-through backgrounds expect.
    const Pixmap pixmap = kept ? *kept
                               : XCreatePixmap(dpy, root, static_cast<unsigned>(width), static_cast<unsigned>(height),
                                               static_cast<unsigned>(DefaultDepth(dpy, screen)));
    const auto freeNew = [&] {
        if (!kept)
            XFreePixmap(dpy, pixmap);
    };
    try {
        paintPicture(dpy, screen, pixmap, width, height, picture, path);
    } catch (const Error&) {
        freeNew();
        throw;
    }
    if (trap.failed()) {
        freeNew();
        throw Error("Der X-Server kann das Hintergrundbild nicht anlegen.");
    }

    if (!kept) {
        XGrabServer(dpy);
        releasePreviousPixmap(dpy, root);
    }
    // Set again for a kept pixmap too: programs with see-through backgrounds
    // redraw when the property changes.
    for (const char* atomName : {"_XROOTPMAP_ID", "ESETROOT_PMAP_ID"}) {
        const Atom atom = XInternAtom(dpy, atomName, False);
        XChangeProperty(dpy, root, atom, XA_PIXMAP, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&pixmap), 1);
    }
    XSetWindowBackgroundPixmap(dpy, root, pixmap);
    XClearWindow(dpy, root);
    XUngrabServer(dpy);
    // A new pixmap must outlive this connection; the next change draws into
    // it or frees it.
    if (!kept)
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
