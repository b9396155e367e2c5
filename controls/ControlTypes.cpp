#include "ControlTypes.h"

#include <QApplication>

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
    case 15: return QPalette::Button;         // button face
    case 16: return QPalette::Dark;           // button shadow
    case 18: return QPalette::ButtonText;
    case 20: return QPalette::Light;          // button highlight
    case 21: return QPalette::Shadow;         // dark 3D shadow
    case 22: return QPalette::Midlight;       // 3D light
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    default: return QPalette::Window;
    }
}

} // namespace

QColor ColorToQColor(TColor color, const QPalette& palette)
{
    if ((color & 0xFF000000u) == 0x80000000u)
        return palette.color(systemColorRole(int(color & 0xFFu)));
    return QColor(int(color & 0xFFu), int((color >> 8) & 0xFFu), int((color >> 16) & 0xFFu));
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
