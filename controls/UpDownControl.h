#pragma once
// The up-down control that TCustomUpDownEx wraps: a pair of arrows that keeps
// its own range and position, writes the position into a buddy, asks before
// a step and reports after it. It is driven by messages, as the forms' common
// up-down control is, so the wrapper reads like the control's own description.

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

namespace kelvanor {

using WPARAM = quintptr;
using LPARAM = qintptr;
using LRESULT = qintptr;

constexpr LPARAM MakeLong(int low, int high)
{
    return LPARAM(quint32(quint16(low)) | (quint32(quint16(high)) << 16));
}
constexpr qint16 LoWord(qintptr value) { return qint16(quint16(quint32(value) & 0xFFFFu)); }
constexpr qint16 HiWord(qintptr value) { return qint16(quint16(quint32(value) >> 16)); }

// Styles.
constexpr quint32 UDS_WRAP = 0x0001;
constexpr quint32 UDS_SETBUDDYINT = 0x0002;
constexpr quint32 UDS_ALIGNRIGHT = 0x0004;
constexpr quint32 UDS_ALIGNLEFT = 0x0008;
constexpr quint32 UDS_ARROWKEYS = 0x0020;
constexpr quint32 UDS_HORZ = 0x0040;
constexpr quint32 UDS_NOTHOUSANDS = 0x0080;

// Messages to the control.
constexpr quint32 UDM_SETRANGE = 0x0465;  // lParam: low word upper end, high word lower end
constexpr quint32 UDM_SETPOS = 0x0467;    // lParam: low word position; returns the old one
constexpr quint32 UDM_GETPOS = 0x0468;    // low word position, high word non-zero on error
constexpr quint32 UDM_SETBUDDY = 0x0469;  // wParam: the buddy widget or 0; returns the old one
constexpr quint32 UDM_SETACCEL = 0x046B;  // wParam: count, lParam: UDACCEL array
constexpr quint32 UDM_GETACCEL = 0x046C;  // wParam: count, lParam: UDACCEL array; returns the table's size

// Notifications from the control to its owner.
constexpr quint32 WM_NOTIFY = 0x004E;     // lParam: NMUPDOWN; a non-zero answer refuses the step
constexpr quint32 WM_HSCROLL = 0x0114;    // wParam: low word code, high word position
constexpr quint32 WM_VSCROLL = 0x0115;
constexpr int UDN_DELTAPOS = -722;
constexpr int SB_THUMBPOSITION = 4;

// One entry of the acceleration table: from nSec seconds of holding on, a step moves by nInc.
struct UDACCEL {
    quint32 nSec;
    qint32 nInc;
};

struct NMUPDOWN {
    int code;
    int iPos;
    int iDelta;
};

class UpDownOwner {
public:
    virtual LRESULT UpDownNotify(quint32 message, WPARAM wParam, LPARAM lParam) = 0;

protected:
    ~UpDownOwner() = default;
};

// Fills its host widget; placing itself beside the buddy moves the host.
class UpDownControl : public QWidget {
    Q_OBJECT
public:
    UpDownControl(QWidget* host, quint32 style, UpDownOwner& owner);
    ~UpDownControl() override;

    LRESULT Perform(quint32 message, WPARAM wParam, LPARAM lParam);
    // The position, without querying the buddy.
    int CurrentPos() const { return FPos; }
    // An arrow key typed while the host has the focus; true when it stepped.
    bool HostKeyPress(const QKeyEvent* event);
    // Lets go of the buddy and sends nothing more; the owner deletes it later.
    void DestroyWindow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LRESULT SetBuddy(QWidget* buddy);
    void FollowBuddyValue();
    void PlaceBesideBuddy();
    bool HandleArrowKey(const QKeyEvent* event);
    void StartHold(int direction);
    void Step(int direction);
    bool Offset(int delta);
    int CurrentIncrement() const;
    std::optional<int> BuddyInt() const;
    void WriteBuddyText();
    int ClampToRange(int value) const;
    QRect ArrowRect(int direction) const;

    quint32 FStyle;
    UpDownOwner& FOwner;
    QPointer<QWidget> FBuddy;
    QMetaObject::Connection FBuddyValueWatch;
    int FMin = 0;
    int FMax = 100;
    int FPos = 0;
    std::vector<UDACCEL> FAccel;
    int FHeldDirection = 0;  // +1 up, -1 down, 0 none
    bool FPointerOnHeld = false;  // the pointer is over the arrow held down
    QElapsedTimer FHeld;
    QTimer FRepeat;
    bool FDestroyed = false;
};

} // namespace kelvanor
