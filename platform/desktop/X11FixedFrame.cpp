#include "FixedFrame.h"

#include <QGuiApplication>
#include <QWindow>

#include <X11/Xlib.h>

namespace kelvanor {

namespace {
// The Motif window manager hints, which window managers of X11 still read.
constexpr long kHintsFunctions = 1L << 0;
constexpr long kHintsDecorations = 1L << 1;
constexpr long kFunctionMove = 1L << 2;
constexpr long kDecorationBorder = 1L << 1;
constexpr long kDecorationTitle = 1L << 3;
}

void askForFixedFrame(QWindow& window)
{
    // Only an X11 display has these hints; elsewhere the window flags say it.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->display())
        return;
    Display* display = x11->display();
    // Moved only: no resizing, minimising, maximising or closing; a title and
    // a border, without the menu and the buttons.
    long hints[5] = {kHintsFunctions | kHintsDecorations, kFunctionMove, kDecorationBorder | kDecorationTitle, 0, 0};
    const Atom motifHints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    XChangeProperty(display, window.winId(), motifHints, motifHints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    XFlush(display);
}

} // namespace kelvanor
