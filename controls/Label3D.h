#pragma once
// The 3D label: a caption (or the lines of its own list) with a drop shadow
// or raised or sunken lettering, one of seven borders, text margins, a
// vertical placement, a font fitted to the control and an antialiasing
// switch. It can size itself to its text and passes its accelerator on.

#include "ControlTypes.h"

#include <QFont>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <memory>

class QPainter;

namespace kelvanor {

enum TTextStyle : std::uint8_t { taNone, taShadow, taOuter, taInner };
enum TLabelBorderStyle : std::uint8_t { sbsNone, sbsSingle, sbsFlat, sbsLowered, sbsRaised, sbsFrame, sbsInFrame, sbsBorder };
enum TTextLayout : std::uint8_t { tlTop, tlCenter, tlBottom };
using TTextOffset = std::uint8_t;       // 0..50
using TTextShadowWidth = std::uint8_t;  // 1..15

// Right and bottom edges are exclusive.
struct TRect {
    int Left;
    int Top;
    int Right;
    int Bottom;
};

// Text format flags for measuring and drawing.
constexpr quint32 DT_LEFT = 0x0000;
constexpr quint32 DT_CENTER = 0x0001;
constexpr quint32 DT_RIGHT = 0x0002;
constexpr quint32 DT_WORDBREAK = 0x0010;
constexpr quint32 DT_EXPANDTABS = 0x0040;
constexpr quint32 DT_EXTERNALLEADING = 0x0200;
constexpr quint32 DT_CALCRECT = 0x0400;
constexpr quint32 DT_NOPREFIX = 0x0800;
constexpr quint32 DT_RTLREADING = 0x20000;

class TCustomLabel3D;

// The lines behind a label's Text. Adding, inserting, deleting and clearing
// repaint the label at once; replacing a line in place does not. An index
// outside the list raises ControlError with the list-index message and
// changes nothing.
class TTextStrings {
public:
    explicit TTextStrings(TCustomLabel3D& ownerLabel);

    int Add(const QString& line);
    void Insert(int index, const QString& line);
    void Delete(int index);
    void Clear();
    // Replaces all lines: one clearing, then one addition per line.
    void Assign(const QStringList& lines);

    int Count() const { return int(FLines.size()); }
    const QString& Strings(int index) const;
    void Put(int index, const QString& line);
    const QStringList& Lines() const { return FLines; }

private:
    void RepaintOwner();
    // Throws unless 0 <= index < Count(), or <= Count() where the end itself counts.
    void CheckIndex(int index, bool endCounts = false) const;

    QStringList FLines;
    TCustomLabel3D* FOwnerLabel;
};

class TCustomLabel3D : public QWidget {
    Q_OBJECT
public:
    explicit TCustomLabel3D(QWidget* parent = nullptr);
    ~TCustomLabel3D() override;

    QString Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    // The background: the parent's while ParentColor holds.
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    bool AutoSize() const { return FAutoSize; }
    virtual void SetAutoSize(bool value);
    QWidget* FocusControl() const { return FFocusControl; }
    void SetFocusControl(QWidget* value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool value);
    TLabelBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TLabelBorderStyle value);
    TTextStrings& Text() { return *FText; }
    // Copies the lines into the label's own list.
    void SetText(const QStringList& lines);
    bool TextAntialiased() const { return FTextAntialiased; }
    void SetTextAntialiased(bool value);
    TTextOffset TextOffsetHorz() const { return FTextOffsetHorz; }
    void SetTextOffsetHorz(TTextOffset value);
    TTextOffset TextOffsetVert() const { return FTextOffsetVert; }
    void SetTextOffsetVert(TTextOffset value);
    bool TextScale() const { return FTextScale; }
    void SetTextScale(bool value);
    TColor TextShadowColor() const { return FTextShadowColor; }
    void SetTextShadowColor(TColor value);
    bool TextShadowFill() const { return FTextShadowFill; }
    void SetTextShadowFill(bool value);
    TTextShadowWidth TextShadowWidth() const { return FTextShadowWidth; }
    void SetTextShadowWidth(TTextShadowWidth value);
    TTextStyle TextStyle() const { return FTextStyle; }
    void SetTextStyle(TTextStyle value);
    bool Transparent() const;
    void SetTransparent(bool value);

    // The font all text is measured and drawn in; TextScale changes its size.
    const QFont& DrawFont() const { return FDrawFont; }

    virtual QString GetCaptionText() const { return FCaption; }
    // The caption, or the lines of the list when it has any.
    QString TextToShow() const;
    // Fits Width and Height to the text while AutoSize holds.
    virtual void ApplyAutoSize();
    // The size that fits the text with the border and the offsets, as
    // AutoSize makes it.
    QSize FittingSize();
    // With DT_CALCRECT sets rect.Right and rect.Bottom to the text's extent;
    // otherwise draws the text with its layers into rect (only while painting).
    virtual void DrawLabelText(TRect& rect, quint32 flags);
    // An accelerator keystroke: gives the focus control the focus when the
    // caption's accelerator matches. True when the key was taken; otherwise
    // the key goes on to the other controls of the window.
    bool DialogChar(QChar key);

protected:
    virtual void Paint();
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <typename T>
    void SetAndRefit(T& field, T value);
    template <typename T>
    void SetAndRepaint(T& field, T value);
    void DrawBorder();
    void FitFont(const TRect& bounds, quint32 flags);
    void DrawTextLayer(const QString& text, const TRect& rect, quint32 flags, int dx, int dy, const QColor& color);
    QColor SystemColor(TColor color) const;
    bool FocusControlCanFocus() const;
    void UpdateAccelShortcut();

    QPointer<QWidget> FFocusControl;
    QMetaObject::Connection FFocusControlWatch;
    TAlignment FAlignment = taLeftJustify;
    bool FAutoSize = true;
    TTextLayout FLayout = tlTop;
    bool FWordWrap = false;
    bool FShowAccelChar = true;
    TLabelBorderStyle FBorderStyle = sbsNone;
    std::unique_ptr<TTextStrings> FText;
    bool FTextAntialiased = true;
    TTextOffset FTextOffsetHorz = 0;
    TTextOffset FTextOffsetVert = 0;
    bool FTextScale = false;
    TColor FTextShadowColor = clGray;
    bool FTextShadowFill = true;
    TTextShadowWidth FTextShadowWidth = 1;
    TTextStyle FTextStyle = taNone;
    QFont FDrawFont;

    QString FCaption;
    TColor FColor = clWindow;
    bool FParentColor = true;
    QPainter* FCanvas = nullptr;
    int FAccelShortcut = 0;
};

class TLabel3D : public TCustomLabel3D {
    Q_OBJECT
public:
    using TCustomLabel3D::TCustomLabel3D;
};

} // namespace kelvanor
