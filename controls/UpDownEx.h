#pragma once
// The extended up-down: a pair of arrows that steps a 16-bit position between
// Min and Max, optionally bound to a buddy beside it that shows the position,
// and reports each step with OnChanging, OnClick and OnChange.

#include "ControlTypes.h"
#include "UpDownControl.h"

#include <QWidget>

namespace kelvanor {

enum TUDAlignButton : std::uint8_t { udLeft, udRight };
enum TUDOrientation : std::uint8_t { udHorizontal, udVertical };
// The direction in which a step moved the position from where it started.
enum TUDBtnType : std::uint8_t { udStepUp, udStepDown };

using TUDClickEvent = std::function<void(QObject* Sender, TUDBtnType Button)>;
using TUDChangingEvent = std::function<void(QObject* Sender, bool& AllowChange)>;
using TUDChangeEvent = std::function<void(QObject* Sender, qint16 Position)>;

class TCustomUpDownEx : public QWidget, private UpDownOwner {
    Q_OBJECT
public:
    explicit TCustomUpDownEx(QWidget* parent = nullptr);

    TUDAlignButton AlignButton() const { return FAlignButton; }
    void SetAlignButton(TUDAlignButton value);
    bool ArrowKeys() const { return FArrowKeys; }
    void SetArrowKeys(bool value);
    QWidget* Associate() const { return FAssociate; }
    // Throws ControlError when another up-down under the same parent has the buddy.
    void SetAssociate(QWidget* value);
    int Increment() const { return FIncrement; }
    void SetIncrement(int value);
    qint16 Max() const { return FMax; }
    void SetMax(qint16 value);
    qint16 Min() const { return FMin; }
    void SetMin(qint16 value);
    TUDOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TUDOrientation value);
    // Reading asks the arrows, which take a valid number typed into the buddy.
    qint16 Position();
    void SetPosition(qint16 value);
    // The position as the arrows hold it, without a query of the buddy.
    qint16 ShownPosition() const;
    bool Thousands() const { return FThousands; }
    void SetThousands(bool value);
    bool Wrap() const { return FWrap; }
    void SetWrap(bool value);

    // The arrows exist from the first show on.
    bool HandleAllocated() const { return FHandle != nullptr; }
    void HandleNeeded();

    TUDChangeEvent OnChange;
    TUDChangingEvent OnChanging;
    TUDClickEvent OnClick;

protected:
    quint32 CreateParams() const;
    virtual void CreateWnd();
    void RecreateWnd();

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    LRESULT UpDownNotify(quint32 message, WPARAM wParam, LPARAM lParam) override;
    LRESULT Perform(quint32 message, WPARAM wParam, LPARAM lParam);
    template <typename T>
    void RebuildOnChange(T& field, T value);
    void AttachWithCompensation(QWidget* buddy);
    void DetachBuddy();
    void SetRangeEnd(qint16& end, qint16 value);
    void SendRange();
    void SendIncrement();
    bool Accepts(const QWidget* buddy) const;
    void AssociateDestroyed();
    void ReportValueChange();

    bool FArrowKeys = true;
    QWidget* FAssociate = nullptr;
    qint16 FMin = 0;
    qint16 FMax = 100;
    int FIncrement = 1;
    qint16 FPosition = 0;
    bool FThousands = true;
    bool FWrap = false;
    TUDAlignButton FAlignButton = udRight;
    TUDOrientation FOrientation = udVertical;
    UpDownControl* FHandle = nullptr;
    QMetaObject::Connection FAssociateWatch;
};

class TUpDownEx : public TCustomUpDownEx {
    Q_OBJECT
public:
    using TCustomUpDownEx::TCustomUpDownEx;
};

} // namespace kelvanor
