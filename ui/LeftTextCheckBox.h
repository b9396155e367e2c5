#pragma once
// A check box with its caption on the left and the box at its right edge, the
// way the settings window lines its switches up.

#include <QCheckBox>

namespace kelvanor {

class LeftTextCheckBox : public QCheckBox {
    Q_OBJECT
public:
    using QCheckBox::QCheckBox;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    QRect indicatorRect() const;
};

} // namespace kelvanor
