#pragma once
// Places and sizes of a form designed for an 8-point font of about 5 x 13
// pixels per average character, scaled to the font the form really gets, so
// that no caption is cut off with other fonts or screen scaling.

#include <QRect>

class QFont;

namespace kelvanor {

class FormScale {
public:
    // The ratios of the font's average character (the mean width of the 52
    // letters, the line height) to the designed 5 x 13 pixels.
    explicit FormScale(const QFont& font);
    FormScale(double ratioX, double ratioY) : ratioX_(ratioX), ratioY_(ratioY) {}

    double ratioX() const { return ratioX_; }
    double ratioY() const { return ratioY_; }
    int x(int designed) const;
    int y(int designed) const;
    // Both edges are scaled, so controls that touch by design still touch.
    QRect rect(int left, int top, int width, int height) const;

private:
    double ratioX_;
    double ratioY_;
};

} // namespace kelvanor
