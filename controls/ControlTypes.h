#pragma once
// Types and services that all controls of the library share: the colour and
// alignment types of the forms, the error the controls raise, and the beep.

#include <QColor>
#include <QPalette>
#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

class QObject;

namespace kelvanor {

// A colour as the forms describe it: RGB in the low three bytes (red lowest),
// or a system colour (high byte 0x80, the system colour's index in the low byte).
using TColor = std::uint32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clWindow = 0x80000005;
constexpr TColor clWindowFrame = 0x80000006;
constexpr TColor clWindowText = 0x80000008;
constexpr TColor clBtnFace = 0x8000000F;
constexpr TColor clBtnShadow = 0x80000010;
constexpr TColor clBtnText = 0x80000012;
constexpr TColor clBtnHighlight = 0x80000014;
constexpr TColor cl3DDkShadow = 0x80000015;
constexpr TColor cl3DLight = 0x80000016;

// System colours come from the palette, so the controls follow the desktop's
// theme. The button face is the palette's window colour; the four 3D colours
// (button highlight and shadow, 3D light and dark shadow) are shaded from it,
// so that dark shadow < button shadow < face <= 3D light < highlight holds in
// every style and palette, dark ones included.
QColor ColorToQColor(TColor color, const QPalette& palette);

enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };

using TNotifyEvent = std::function<void(QObject* Sender)>;

// The failure of a control; its text is a finished German message.
class ControlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The error of a list index outside the list, with the message the program uses for lists.
ControlError ListIndexError(long long index);

// The default message sound. Tests replace the sound by a hook; an empty
// hook restores the real beep.
void MessageBeep();
void SetBeepHook(std::function<void()> hook);

} // namespace kelvanor
