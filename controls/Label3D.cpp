/*
 * Paints, measures and sizes the 3D label, and passes its accelerator on. Each setter stores its
 * property, then either re-fits the size through ApplyAutoSize or only schedules a repaint.
 * Measuring goes through DrawLabelText with DT_CALCRECT, which needs no painter. paintEvent lends
 * its QPainter through FCanvas to Paint, which fills the background, draws the border rings and
 * works out the text rectangle; it may then fit the font and place the text vertically before
 * DrawLabelText draws the layers. For the accelerator, an Alt shortcut that the application filter
 * switches on or off before each key leads to DialogChar, which focuses FocusControl.
 */
#include "Label3D.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeySequence>
#include <QPainter>
#include <QShortcutEvent>

namespace kelvanor {

namespace {

// Fitting stops here: a font that no longer grows would otherwise be tried forever.
constexpr int kLargestFittedPointSize = 500;

// Right and Bottom are exclusive, so their differences are the size: {2,3,10,8} becomes
// QRect(2,3,8,5).
QRect ToQRect(const TRect& r)
{
    return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

// Line breaks as the text layout of the toolkit knows them.
QString WithNewlines(QString text)
{
    // The pair must go first: "a\r\nb" becomes "a\nb", whereas replacing '\r' first would leave
    // "a\n\nb", two breaks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The vertical part is always top because Paint places the text itself. AlignAbsolute keeps right
// meaning right whatever the layout direction, since DrawLabelText mirrors the alignment for
// right-to-left itself. DT_CENTER wins over DT_RIGHT, and DT_CALCRECT and DT_EXTERNALLEADING have
// no counterpart here.
int QtTextFlags(quint32 flags)
{
    int qt = Qt::AlignTop | Qt::AlignAbsolute;
    if (flags & DT_CENTER)
        qt |= Qt::AlignHCenter;
    else if (flags & DT_RIGHT)
        qt |= Qt::AlignRight;
    else
        qt |= Qt::AlignLeft;
    if (flags & DT_WORDBREAK)
        qt |= Qt::TextWordWrap;
    if (flags & DT_EXPANDTABS)
        qt |= Qt::TextExpandTabs;
    if (!(flags & DT_NOPREFIX))
        qt |= Qt::TextShowMnemonic;
    if (flags & DT_RTLREADING)
        qt |= Qt::TextForceRightToLeft;
    return qt;
}

// Only the first '&' counts: "Sa&ve" gives 'v', and a caption ending in '&' or having none gives a
// null QChar.
QChar AccelCharOf(const QString& caption)
{
    const qsizetype amp = caption.indexOf(QLatin1Char('&'));
    if (amp < 0 || amp == caption.size() - 1)
        return QChar();
    return caption.at(amp + 1);
}

struct EdgeRing {
    TColor topLeft;
    TColor bottomRight;
};

// The rings of each border style, outermost first.
QList<EdgeRing> EdgeRings(TLabelBorderStyle style)
{
    // sbsNone falls to the default: no rings, so DrawBorder draws nothing. The last three styles
    // have two rings.
    switch (style) {
    case sbsSingle: return {{clWindowFrame, clWindowFrame}};
    case sbsFlat: return {{clBtnShadow, clBtnShadow}};
    case sbsLowered: return {{clBtnShadow, clBtnHighlight}};
    case sbsRaised: return {{clBtnHighlight, clBtnShadow}};
    case sbsFrame: return {{cl3DLight, cl3DDkShadow}, {cl3DDkShadow, cl3DLight}};
    case sbsInFrame: return {{clBtnShadow, clBtnHighlight}, {clBtnHighlight, clBtnShadow}};
    case sbsBorder: return {{clBtnShadow, clBtnHighlight}, {cl3DDkShadow, cl3DLight}};
    default: return {};
    }
}

// One ring of an edge; bottom and right own the corners they share with top and left.
void DrawEdgeRing(QPainter& canvas, const TRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    // Top and left are filled first, so the bottom and right strips overwrite the shared corners.
    // Bottom - 1 and Right - 1 are the last pixels inside the exclusive edges.
    const int width = r.Right - r.Left;
    const int height = r.Bottom - r.Top;
    canvas.fillRect(r.Left, r.Top, width, 1, topLeft);
    canvas.fillRect(r.Left, r.Top, 1, height, topLeft);
    canvas.fillRect(r.Left, r.Bottom - 1, width, 1, bottomRight);
    canvas.fillRect(r.Right - 1, r.Top, 1, height, bottomRight);
}

} // namespace

// ---- TTextStrings

TTextStrings::TTextStrings(TCustomLabel3D& ownerLabel)
    : FOwnerLabel(&ownerLabel)
{
}

// repaint() paints at once, unlike the update() that the label's own setters schedule.
void TTextStrings::RepaintOwner()
{
    FOwnerLabel->repaint();
}

// With Count() 3, index 3 passes only for Insert, which appends; every check runs before the list
// is touched.
void TTextStrings::CheckIndex(int index, bool endCounts) const
{
    if (index < 0 || index > Count() || (index == Count() && !endCounts))
        throw ListIndexError(index);
}

const QString& TTextStrings::Strings(int index) const
{
    CheckIndex(index);
    return FLines.at(index);
}

void TTextStrings::Put(int index, const QString& line)
{
    CheckIndex(index);
    FLines[index] = line;
}

// Returns the new line's index: 0 for the first line added to an empty list.
int TTextStrings::Add(const QString& line)
{
    FLines.append(line);
    RepaintOwner();
    return int(FLines.size()) - 1;
}

void TTextStrings::Insert(int index, const QString& line)
{
    CheckIndex(index, true);
    FLines.insert(index, line);
    RepaintOwner();
}

void TTextStrings::Delete(int index)
{
    CheckIndex(index);
    FLines.removeAt(index);
    RepaintOwner();
}

void TTextStrings::Clear()
{
    FLines.clear();
    RepaintOwner();
}

// Each step repaints, so assigning n lines repaints the label n + 1 times.
void TTextStrings::Assign(const QStringList& lines)
{
    Clear();
    for (const QString& line : lines)
        Add(line);
}

// ---- TCustomLabel3D

TCustomLabel3D::TCustomLabel3D(QWidget* parent)
    : QWidget(parent)
    , FText(std::make_unique<TTextStrings>(*this))
    , FDrawFont(font())
{
    // The attribute doubles as the Transparent property, so a new label is opaque. It takes no
    // focus itself; only its accelerator moves focus, to FocusControl.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    resize(65, 17);
}

TCustomLabel3D::~TCustomLabel3D() = default;

// An equal value does nothing; otherwise the size is re-fitted before the repaint, so the paint
// sees the new geometry.
template <typename T>
void TCustomLabel3D::SetAndRefit(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    ApplyAutoSize();
    update();
}

template <typename T>
void TCustomLabel3D::SetAndRepaint(T& field, T value)
{
    if (field == value)
        return;
    field = value;
    update();
}

void TCustomLabel3D::SetCaption(const QString& value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    // Before and after the re-fit: the old area and the new one.
    update();
    ApplyAutoSize();
    update();
    // A new caption may carry a different accelerator, or none, so the shortcut is grabbed afresh.
    UpdateAccelShortcut();
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
}

// An equal color is not skipped while ParentColor holds, because writing a color switches
// ParentColor off. SetColor(clWindow) on a new label therefore turns the parent's palette
// background into clWindow.
void TCustomLabel3D::SetColor(TColor value)
{
    if (value == FColor && !FParentColor)
        return;
    FColor = value;
    FParentColor = false;
    update();
}

void TCustomLabel3D::SetParentColor(bool value)
{
    SetAndRepaint(FParentColor, value);
}

void TCustomLabel3D::SetAlignment(TAlignment value)
{
    SetAndRepaint(FAlignment, value);
}

void TCustomLabel3D::SetAutoSize(bool value)
{
    if (FAutoSize == value)
        return;
    // Switching AutoSize off ends the font fitting; the fitted size stays until the next font change.
    if (FAutoSize)
        FTextScale = false;
    FAutoSize = value;
    // When AutoSize is switched off, ApplyAutoSize returns at once and the current geometry stays.
    ApplyAutoSize();
}

void TCustomLabel3D::SetFocusControl(QWidget* value)
{
    // Drops the watch on the previous control, so its later destruction cannot clear the new one.
    // The lambda also removes the shortcut once the watched control is gone.
    disconnect(FFocusControlWatch);
    FFocusControl = value;
    if (value)
        FFocusControlWatch = connect(value, &QObject::destroyed, this, [this] {
            FFocusControl = nullptr;
            UpdateAccelShortcut();
        });
    UpdateAccelShortcut();
}

void TCustomLabel3D::SetLayout(TTextLayout value)
{
    SetAndRepaint(FLayout, value);
}

void TCustomLabel3D::SetWordWrap(bool value)
{
    SetAndRefit(FWordWrap, value);
}

void TCustomLabel3D::SetShowAccelChar(bool value)
{
    SetAndRepaint(FShowAccelChar, value);
    UpdateAccelShortcut();
}

void TCustomLabel3D::SetBorderStyle(TLabelBorderStyle value)
{
    SetAndRefit(FBorderStyle, value);
}

void TCustomLabel3D::SetText(const QStringList& lines)
{
    FText->Assign(lines);
    ApplyAutoSize();
    update();
}

void TCustomLabel3D::SetTextAntialiased(bool value)
{
    SetAndRefit(FTextAntialiased, value);
}

void TCustomLabel3D::SetTextOffsetHorz(TTextOffset value)
{
    SetAndRefit(FTextOffsetHorz, value);
}

void TCustomLabel3D::SetTextOffsetVert(TTextOffset value)
{
    SetAndRefit(FTextOffsetVert, value);
}

// FitFont changes FDrawFont's point size, so switching scaling off restores the widget font.
void TCustomLabel3D::SetTextScale(bool value)
{
    if (FTextScale == value)
        return;
    FTextScale = value;
    if (!value)
        FDrawFont = font();
    ApplyAutoSize();
    update();
}

void TCustomLabel3D::SetTextShadowColor(TColor value)
{
    FTextShadowColor = value;
    update();
}

void TCustomLabel3D::SetTextShadowFill(bool value)
{
    SetAndRefit(FTextShadowFill, value);
}

// Unlike most setters there is no equality check: every write re-fits and repaints.
void TCustomLabel3D::SetTextShadowWidth(TTextShadowWidth value)
{
    FTextShadowWidth = value;
    ApplyAutoSize();
    update();
}

void TCustomLabel3D::SetTextStyle(TTextStyle value)
{
    FTextStyle = value;
    ApplyAutoSize();
    update();
}

// Opaque painting is what a label that fills its background promises.
bool TCustomLabel3D::Transparent() const
{
    return !testAttribute(Qt::WA_OpaquePaintEvent);
}

void TCustomLabel3D::SetTransparent(bool value)
{
    if (Transparent() == value)
        return;
    setAttribute(Qt::WA_OpaquePaintEvent, !value);
    update();
}

QColor TCustomLabel3D::SystemColor(TColor color) const
{
    return ColorToQColor(color, palette());
}

// Only the size changes; the position stays.
void TCustomLabel3D::ApplyAutoSize()
{
    if (!FAutoSize)
        return;
    const QSize fitting = FittingSize();
    setGeometry(x(), y(), fitting.width(), fitting.height());
}

// Example: a text extent of 40x13 with sbsFrame, taShadow of width 3, horizontal offset 2 and
// vertical offset 1 gives margin 2+4+1+3 = 10, so the size is 40+10+4 by 13+10+2, which is 54x25.
QSize TCustomLabel3D::FittingSize()
{
    TRect r{0, 0, 0, 0};
    DrawLabelText(r, (FWordWrap ? DT_WORDBREAK : 0) | DT_EXPANDTABS | DT_CALCRECT);
    int margin = 2;
    if (FBorderStyle != sbsNone)
        margin += 4;
    if (FBorderStyle == sbsFrame || FBorderStyle == sbsInFrame)
        margin += 1;
    if (FTextStyle == taShadow)
        margin += FTextShadowWidth;
    if (FTextStyle == taOuter || FTextStyle == taInner)
        margin += 2;
    return QSize(r.Right + margin + 2 * FTextOffsetHorz, r.Bottom + margin + 2 * FTextOffsetVert);
}

QString TCustomLabel3D::TextToShow() const
{
    // With no lines the caption is shown. Every line, the last included, gets "\r\n", and
    // DrawLabelText chops the trailing breaks.
    if (FText->Count() == 0)
        return FCaption;
    QString text;
    for (const QString& line : FText->Lines())
        text += line + QLatin1String("\r\n");
    return text;
}

void TCustomLabel3D::DrawLabelText(TRect& rect, quint32 flags)
{
    const bool measuring = flags & DT_CALCRECT;
    QString text = TextToShow();
    // Empty text, or a lone "&" that shows as nothing, is measured as a space instead.
    if (measuring && (text.isEmpty() || (FShowAccelChar && text == QLatin1String("&"))))
        text += QLatin1Char(' ');
    // Removes the list's final break and the breaks of any trailing empty lines: {"a", ""} becomes
    // "a".
    while (!text.isEmpty() && (text.back() == u'\n' || text.back() == u'\r'))
        text.chop(1);
    text = WithNewlines(text);

    if (measuring) {
        // Measured in the plain drawing font: only the line breaks of the text
        // break lines, and "&" always marks the accelerator.
        const QFontMetrics metrics(FDrawFont, this);
        const QRect extent = metrics.boundingRect(QRect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, text);
        rect.Right = rect.Left + extent.width();
        rect.Bottom = rect.Top + extent.height();
        return;
    }

    if (!FCanvas)
        return;  // drawing needs the surface that a paint lends
    QFont font = FDrawFont;
    // The antialiasing choice is applied to a copy, so FDrawFont, which measuring uses, stays as
    // it is.
    font.setStyleStrategy(FTextAntialiased ? QFont::PreferAntialias : QFont::NoAntialias);
    FCanvas->setFont(font);
    if (!FShowAccelChar)
        flags |= DT_NOPREFIX;
    // Mirrors the alignment: right becomes left, left becomes right, and centre stays;
    // right-to-left reading is then forced.
    if (layoutDirection() == Qt::RightToLeft) {
        if (flags & DT_RIGHT)
            flags &= ~DT_RIGHT;
        else if (!(flags & DT_CENTER))
            flags |= DT_RIGHT;
        flags |= DT_RTLREADING;
    }

    // A disabled label ignores TextStyle and the text color: a highlight copy offset by one pixel,
    // under a shadow copy, gives the etched look.
    if (!isEnabled()) {
        DrawTextLayer(text, rect, flags, 1, 1, SystemColor(clBtnHighlight));
        DrawTextLayer(text, rect, flags, 0, 0, SystemColor(clBtnShadow));
        return;
    }
    switch (FTextStyle) {
    case taShadow: {
        const QColor shadow = SystemColor(FTextShadowColor);
        // A filled shadow is drawn at every offset: width 3 draws at (1,1), (2,2) and (3,3); an
        // unfilled one only at (3,3).
        if (FTextShadowFill)
            for (int i = 1; i <= FTextShadowWidth; ++i)
                DrawTextLayer(text, rect, flags, i, i, shadow);
        else
            DrawTextLayer(text, rect, flags, FTextShadowWidth, FTextShadowWidth, shadow);
        break;
    }
    // White up-left and black down-right raise the letters; taInner swaps them to sink them.
    case taOuter:
        DrawTextLayer(text, rect, flags, -1, -1, Qt::white);
        DrawTextLayer(text, rect, flags, 1, 1, Qt::black);
        break;
    case taInner:
        DrawTextLayer(text, rect, flags, -1, -1, Qt::black);
        DrawTextLayer(text, rect, flags, 1, 1, Qt::white);
        break;
    default:
        break;
    }
    // The text itself goes last, over every layer, unshifted.
    DrawTextLayer(text, rect, flags, 0, 0, palette().color(QPalette::WindowText));
}

void TCustomLabel3D::DrawTextLayer(const QString& text, const TRect& rect, quint32 flags, int dx, int dy,
                                   const QColor& color)
{
    // Each layer is clipped to its own shifted rectangle, within any clip Paint set; save and
    // restore keep the clips from adding up across layers.
    const QRect moved = ToQRect(rect).translated(dx, dy);
    FCanvas->save();
    FCanvas->setClipRect(moved, Qt::IntersectClip);
    FCanvas->setPen(color);
    FCanvas->drawText(moved, QtTextFlags(flags), text);
    FCanvas->restore();
}

void TCustomLabel3D::DrawBorder()
{
    // Each ring lies one pixel inside the one before, the first on the widget's edge.
    TRect ring{0, 0, width(), height()};
    for (const EdgeRing& colors : EdgeRings(FBorderStyle)) {
        DrawEdgeRing(*FCanvas, ring, SystemColor(colors.topLeft), SystemColor(colors.bottomRight));
        ring = {ring.Left + 1, ring.Top + 1, ring.Right - 1, ring.Bottom - 1};
    }
}

// Grows the drawing font from 1 point until the text reaches the width or the height of bounds.
void TCustomLabel3D::FitFont(const TRect& bounds, quint32 flags)
{
    // Growth stops at the first size whose extent reaches either edge, so the final size touches
    // or passes the bounds. Measuring ignores word wrap, as DrawLabelText does.
    int size = 1;
    FDrawFont.setPointSize(size);
    TRect measured = bounds;
    DrawLabelText(measured, flags | DT_CALCRECT);
    while (measured.Right < bounds.Right && measured.Bottom < bounds.Bottom && size < kLargestFittedPointSize) {
        FDrawFont.setPointSize(++size);
        measured = bounds;
        DrawLabelText(measured, flags | DT_CALCRECT);
    }
}

void TCustomLabel3D::Paint()
{
    // Only when opaque: the attribute promises that every pixel is painted here.
    if (!Transparent())
        FCanvas->fillRect(rect(), FParentColor ? palette().color(QPalette::Window) : SystemColor(FColor));
    DrawBorder();

    // Example: a 100x30 label with offsets 4 and 2 gives {5, 4, 96, 28}.
    TRect r{FTextOffsetHorz + 1, FTextOffsetVert + 2, width() - FTextOffsetHorz, height() - FTextOffsetVert};
    if (FBorderStyle != sbsNone) {
        // The frame styles sbsFrame and sbsInFrame move the text by 2; every other border,
        // sbsBorder's two rings included, by 1.
        const int inset = (FBorderStyle == sbsFrame || FBorderStyle == sbsInFrame) ? 2 : 1;
        r.Left += inset;
        r.Top += inset;
    }
    const quint32 alignment = FAlignment == taRightJustify ? DT_RIGHT : FAlignment == taCenter ? DT_CENTER : DT_LEFT;
    const quint32 flags = alignment | (FWordWrap ? DT_WORDBREAK : 0) | DT_EXPANDTABS | DT_EXTERNALLEADING;

    // The font is re-fitted on every paint, before the vertical placement measures with it.
    if (FTextScale)
        FitFont(r, flags);
    if (FLayout != tlTop) {
        // Moved text could leave r, so drawing is clipped to it.
        FCanvas->setClipRect(ToQRect(r), Qt::IntersectClip);
        // Example: r with Top 4 and Bottom 28 and text 13 high gives measured.Bottom 17. Bottom
        // layout then sets Top to 28 - 17 = 11, and centre sets it to 4 + 12 - 8 = 8.
        TRect measured = r;
        DrawLabelText(measured, flags | DT_CALCRECT);
        // measured.Bottom is a coordinate, not a height: the placement keeps that offset.
        if (FLayout == tlBottom)
            r.Top = r.Bottom - measured.Bottom;
        else
            r.Top = r.Top + (r.Bottom - r.Top) / 2 - measured.Bottom / 2;
    }
    DrawLabelText(r, flags);
}

void TCustomLabel3D::paintEvent(QPaintEvent*)
{
    QPainter canvas(this);
    // FCanvas is set only for the length of this paint, so DrawLabelText called at any other time
    // only measures or returns.
    FCanvas = &canvas;
    Paint();
    FCanvas = nullptr;
}

void TCustomLabel3D::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A new widget font replaces the drawing font, dropping any fitted size, and re-fits the
    // label.
    if (event->type() == QEvent::FontChange) {
        FDrawFont = font();
        ApplyAutoSize();
        update();
    }
}

bool TCustomLabel3D::DialogChar(QChar key)
{
    if (!FFocusControl || !isEnabled() || !FShowAccelChar)
        return false;
    // Compared case-insensitively, so Alt+v and Alt+V both match "Sa&ve".
    const QChar accel = AccelCharOf(FCaption);
    if (accel.isNull() || accel.toUpper() != key.toUpper())
        return false;
    if (!FocusControlCanFocus())
        return false;
    FFocusControl->setFocus(Qt::ShortcutFocusReason);
    return true;
}

bool TCustomLabel3D::FocusControlCanFocus() const
{
    // Focus goes only to a control that is visible, enabled and has a focus policy other than
    // NoFocus.
    return FFocusControl && FFocusControl->isVisible() && FFocusControl->isEnabled()
        && FFocusControl->focusPolicy() != Qt::NoFocus;
}

// Alt plus the caption's accelerator reaches the label as a shortcut of its
// window. A shortcut that matches takes its key whether it acts or not, so
// the label keeps its shortcut switched on only while the focus control can
// take the focus, judged afresh before every key (the window's shortcuts are
// looked up right after the override request that precedes each key).
void TCustomLabel3D::UpdateAccelShortcut()
{
    // Releases the old grab and the application filter before anything else, so each call leaves
    // at most one grab and no filter when no shortcut is wanted.
    if (FAccelShortcut != 0) {
        releaseShortcut(FAccelShortcut);
        QCoreApplication::instance()->removeEventFilter(this);
    }
    FAccelShortcut = 0;
    const QChar accel = AccelCharOf(FCaption).toUpper();
    if (!FFocusControl || !FShowAccelChar || accel.isNull())
        return;
    // Letter keys are their uppercase code points, hence the toUpper above.
    FAccelShortcut = grabShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(accel.unicode()))));
    QCoreApplication::instance()->installEventFilter(this);
}

bool TCustomLabel3D::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sees the override request of every key in the application and passes each event
    // on. It only refreshes the enabled state, so a shortcut whose control cannot take the focus
    // does not swallow the key.
    if (event->type() == QEvent::ShortcutOverride && FAccelShortcut != 0)
        setShortcutEnabled(FAccelShortcut, FocusControlCanFocus());
    return QWidget::eventFilter(watched, event);
}

bool TCustomLabel3D::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        // Only the key of the sequence's first combination is used, without its modifier; false
        // lets the key go on.
        const QKeyCombination combination = static_cast<QShortcutEvent*>(event)->key()[0];
        return DialogChar(QChar(int(combination.key())));
    }
    return QWidget::event(event);
}

} // namespace kelvanor
