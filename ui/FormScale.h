#pragma once
// Places and sizes of a form designed for an 8-point font of 13 pixels line
// height, scaled on both axes by one factor, the real font's line height
// against the designed one (as the forms' framework scales a form by its
// font). A column whose captions need more than that widens by what they lack,
// and everything right of it moves along, so no caption is cut and the form
// is no wider than it must be.

#include <QRect>

#include <map>

class QFont;

namespace kelvanor {

class FormScale {
public:
    explicit FormScale(const QFont& font);
    explicit FormScale(double factor) : factor_(factor) {}

    double factor() const { return factor_; }
    // From the designed x `from` on, every place lies `pixels` further right:
    // a control that starts left of it and ends at or right of it grows.
    void widenFrom(int from, int pixels);

    int x(int designed) const;
    int y(int designed) const;
    // Both edges are scaled, so controls that touch by design still touch.
    QRect rect(int left, int top, int width, int height) const;
    QRect rect(const QRect& designed) const;

private:
    double factor_;
    std::map<int, int> widenings_; // designed x -> pixels
};

} // namespace kelvanor
