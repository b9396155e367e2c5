/*
 * Paints a picture into a fixed 320 x 240 area of a frameless tool window, with a caption line
 * below giving the picture's real width and height. setPicture stores the image and its size and
 * asks for a repaint. setFit changes how placePicture maps the image onto the area. paintEvent
 * redoes that mapping on each paint. pictureArea gives the same area in device pixels, so a caller
 * can decode the picture at the size it will be drawn.
 */
#include "TPreview.h"

#include "Label3D.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kelvanor {

namespace {
constexpr int kInfoHeight = 21;
constexpr TColor kInfoBackground = 0x80000018;
}

TPreview::TPreview(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), Info(new TLabel3D(this))
{
    setObjectName(QStringLiteral("Preview"));
    setWindowTitle(QStringLiteral("Preview"));
    // The preview can appear without taking activation from the window that shows it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);

    Info->setObjectName(QStringLiteral("Info"));
    Info->SetAutoSize(false);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(13);
    Info->setFont(font);
    QPalette palette = Info->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::ToolTipText));
    Info->setPalette(palette);
    Info->SetParentColor(false);
    Info->SetColor(kInfoBackground);
    Info->SetBorderStyle(sbsBorder);
    Info->SetTextOffsetHorz(5);
    Info->SetLayout(tlCenter);
    // The line grows with a font taller than designed.
    const int infoHeight = std::max(kInfoHeight, QFontMetrics(font).height() + 8);
    // The info line sits directly under the picture area, and the window's fixed size covers both.
    Info->setGeometry(0, kPictureHeight, kPictureWidth, infoHeight);
    setFixedSize(kPictureWidth, kPictureHeight + infoHeight);
}

void TPreview::setPicture(const QImage& picture, QSize size)
{
    FBitmap = picture;
    size_ = size;
    Info->SetCaption(QStringLiteral("Breite x Höhe: %1 x %2").arg(size.width()).arg(size.height()));
    update();
}

QSize TPreview::pictureArea() const
{
    // ceil keeps a fractional ratio from rounding down; a ratio of 1.5 gives 480 x 360.
    const qreal ratio = devicePixelRatioF();
    return QSize(int(std::ceil(kPictureWidth * ratio)), int(std::ceil(kPictureHeight * ratio)));
}

void TPreview::setFit(PictureFit fit)
{
    fit_ = fit;
    update();
}

void TPreview::paintEvent(QPaintEvent*)
{
    // Before the first setPicture nothing is painted, so only the window background shows.
    if (FBitmap.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const Placement p = placePicture(FBitmap.width(), FBitmap.height(), FDrawRect.width(), FDrawRect.height(), fit_);
    // When the placement does not cover the whole area, it is cleared to black first so the
    // uncovered strips show black; a full-area target skips the fill.
    if (p.target != PixelRect{0, 0, FDrawRect.width(), FDrawRect.height()})
        painter.fillRect(FDrawRect, Qt::black);
    // The placement is relative to FDrawRect and is shifted here into widget coordinates.
    const QRect target(FDrawRect.x() + p.target.x, FDrawRect.y() + p.target.y, p.target.width, p.target.height);
    // The source rectangle lets the placement draw only part of the image.
    painter.drawImage(target, FBitmap, QRect(p.source.x, p.source.y, p.source.width, p.source.height));
}

} // namespace kelvanor
