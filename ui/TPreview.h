#pragma once
// The preview: a small window without a title bar under the settings window,
// showing the selected picture stretched onto 320 x 240 with its real size in
// a line below.

#include "image/Placement.h"

#include <QImage>
#include <QWidget>

namespace kelvanor {

class TLabel3D;

class TPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPictureWidth = 320;
    static constexpr int kPictureHeight = 240;

    // A tool window of the settings window: no title bar, no task bar entry,
    // never takes the focus.
    explicit TPreview(QWidget* owner);

    // Replaces the picture shown and its size line.
    void setPicture(const QImage& picture, QSize size);
    // With fill or fit, the picture keeps its proportions as on the screen.
    void setFit(PictureFit fit);
    QSize pictureSize() const { return size_; }
    // The picture area in device pixels: what a decoder needs to fill it.
    QSize pictureArea() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TLabel3D* Info;
    QImage FBitmap;
    QSize size_;
    QRect FDrawRect{0, 0, kPictureWidth, kPictureHeight};
    PictureFit fit_ = PictureFit::Stretch;
};

} // namespace kelvanor
