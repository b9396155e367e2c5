/*
 * Sets up the settings window's list as a flat tree view with single, whole-row selection and no
 * editing, sorting or header interaction. Its delegate hides the selection highlight while the
 * view lacks focus, and the focus handlers repaint the viewport so the highlight changes at once.
 * A double click and the single context-menu entry both call onDoubleClick when it is set. The
 * menu opens at the mouse for a right click, and below the current row for the menu key or
 * Shift+F10.
 */
#include "CatalogueView.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QStyledItemDelegate>

namespace kelvanor {

namespace {

// Draws the selected row as selected only while the list has the focus.
class FocusSelectionDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // The base fills the state from the model and selection first; clearing State_Selected
    // afterwards makes a selected row paint like any other while its widget has no focus.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->widget && !option->widget->hasFocus())
            option->state &= ~QStyle::State_Selected;
    }
};

} // namespace

CatalogueView::CatalogueView(QWidget* parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(true);
    setItemDelegate(new FocusSelectionDelegate(this));
}

void CatalogueView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The base handles the click first, updating selection and current index; the callback still
    // runs when the click hits empty space and no row.
    QTreeView::mouseDoubleClickEvent(event);
    if (onDoubleClick)
        onDoubleClick();
}

void CatalogueView::contextMenuEvent(QContextMenuEvent* event)
{
    // A keyboard request carries no useful mouse position, so the menu goes below the current row
    // instead.
    showPictureMenu(event->reason() == QContextMenuEvent::Keyboard ? keyboardMenuPlace() : event->globalPos());
}

// Shift+F10 is the menu key of keyboards without one.
void CatalogueView::keyPressEvent(QKeyEvent* event)
{
    // Only Shift alone counts; Ctrl+Shift+F10, for example, falls through to the base class.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        showPictureMenu(keyboardMenuPlace());
        return;
    }
    QTreeView::keyPressEvent(event);
}

void CatalogueView::showPictureMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("Als Hintergrundbild zeigen"), this, [this] {
        if (onDoubleClick)
            onDoubleClick();
    });
    menu.exec(globalPos);
}

QPoint CatalogueView::keyboardMenuPlace() const
{
    // With no current row visualRect is invalid, and the menu falls back to the viewport's
    // top-left corner.
    const QRect row = visualRect(currentIndex());
    const QPoint place = row.isValid() ? row.bottomLeft() : QPoint(0, 0);
    return viewport()->mapToGlobal(place);
}

void CatalogueView::focusInEvent(QFocusEvent* event)
{
    QTreeView::focusInEvent(event);
    // The delegate checks focus only when painting, so without this repaint the highlight would
    // keep its old look until something else redraws the rows.
    viewport()->update();
}

void CatalogueView::focusOutEvent(QFocusEvent* event)
{
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

} // namespace kelvanor
