#pragma once
// The list of the settings window: one column "Dateiname" over the catalogue
// model, single selection, rows of one height (so 100,000 pictures cost no
// layout), and the selection hidden while the list has no focus.

#include <QTreeView>

#include <functional>

namespace kelvanor {

class CatalogueView : public QTreeView {
    Q_OBJECT
public:
    explicit CatalogueView(QWidget* parent = nullptr);

    // A double click anywhere in the list, items or empty space.
    std::function<void()> onDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace kelvanor
