#pragma once
// The list of the settings window: one column "Dateiname" over the catalogue
// model, single selection, rows of one height (so 100,000 pictures cost no
// layout), and the selection hidden while the list has no focus. Its context
// menu (menu key, Shift+F10, right click) holds the double click's action.

#include <QTreeView>

#include <functional>

namespace kelvanor {

class CatalogueView : public QTreeView {
    Q_OBJECT
public:
    explicit CatalogueView(QWidget* parent = nullptr);

    // A double click anywhere in the list, items or empty space, and the
    // context menu's "Als Hintergrundbild zeigen".
    std::function<void()> onDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void showPictureMenu(const QPoint& globalPos);
    // Below the current row, where a menu opened from the keyboard goes.
    QPoint keyboardMenuPlace() const;
};

} // namespace kelvanor
