#include "ControlTypes.h"

#include <QApplication>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace kelvanor {

namespace {

std::function<void()>& beepHook()
{
    static std::function<void()> hook;
    return hook;
}

QPalette::ColorRole systemColorRole(int index)
{
    switch (index) {
    case 5: return QPalette::Base;            // window background
    case 6: return QPalette::WindowText;      // window frame
    case 8: return QPalette::Text;            // window text
    case 18: return QPalette::ButtonText;
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    default: return QPalette::Window;
    }
}

QColor Mix(const QColor& from, const QColor& to, double weight)
{
    const auto channel = [weight](int a, int b) { return int(std::lround(a + (b - a) * weight)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

double SmoothStep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// The 3D colours, shaded from the face alone, since the 3D roles of a palette
// are ordered differently from style to style. Over a light face: highlight
// white, button shadow half the face, which carries the embossed text of a
// disabled control. Over a dark face, where no shadow can stand out, the
// highlight carries that text: it lies 60 % of the way to white, and the
// button shadow only 35 % of the way to black, so that it hides little of
// the highlight beneath. Between the two the weights blend. The dark shadow
// is a quarter of the face (near black), the 3D light half-way between face
// and highlight.
QColor Shaded3D(int index, const QColor& face)
{
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    const double luma = 0.299 * face.red() + 0.587 * face.green() + 0.114 * face.blue();
    const double light = SmoothStep(48, 128, luma);  // 0 for a dark face, 1 for a light one
    const QColor highlight = Mix(face, white, 0.6 + 0.4 * light);
    switch (index) {
    case 16: return Mix(face, black, 0.35 + 0.15 * light);  // button shadow
    case 20: return highlight;                              // button highlight
    case 21: return Mix(face, black, 0.75);                 // 3D dark shadow
    case 22: return Mix(face, highlight, 0.5);              // 3D light
    default: return face;                                   // button face
    }
}

} // namespace

QColor ColorToQColor(TColor color, const QPalette& palette)
{
    if ((color & 0xFF000000u) != 0x80000000u)
        return QColor(int(color & 0xFFu), int((color >> 8) & 0xFFu), int((color >> 16) & 0xFFu));
    const int index = int(color & 0xFFu);
    switch (index) {
    case 15:
    case 16:
    case 20:
    case 21:
    case 22: return Shaded3D(index, palette.color(QPalette::Window));
    default: return palette.color(systemColorRole(index));
    }
}

ControlError ListIndexError(long long index)
{
    return ControlError("Der Index der Liste überschreitet das Maximum (" + std::to_string(index) + ")");
}

void MessageBeep()
{
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

void SetBeepHook(std::function<void()> hook)
{
    beepHook() = std::move(hook);
}

} // namespace kelvanor
