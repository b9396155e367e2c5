/*
 * Exposes the library's 3D label, edits and up-down to Qt's accessibility layer through one
 * factory that InstallControlsAccessibility registers with Qt once. A label and its control find
 * each other through the label's FocusControl. The label reports a Labelled relation to its focus
 * control. An edit or up-down with no accessible name of its own searches its parent's children
 * for the label that points at it and reads that label's caption. Every text change that assistive
 * tools make to an edit goes through SetText, so the edit's own change handling runs.
 */
#include "ControlsAccessible.h"

#include "FormatEdit.h"
#include "Label3D.h"
#include "UpDownEx.h"

#include <QAccessibleWidget>

#include <algorithm>

namespace kelvanor {

namespace {

using Relations = QList<QPair<QAccessibleInterface*, QAccessible::Relation>>;

// The caption as it is read out: the accelerator's marks gone, lines joined.
QString ReadText(const TCustomLabel3D& label)
{
    // With ShowAccelChar, each '&' is removed and the loop then steps past the character that
    // moved into its place, so "A&&B" reads "A&B" and "&Datei" reads "Datei".
    QString text = label.TextToShow();
    if (label.ShowAccelChar()) {
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text[i] == u'&')
                text.remove(i, 1);  // "&&" keeps one
    }
    // CRLF pairs become single newlines before the outer whitespace is trimmed.
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).trimmed();
}

// The 3D label under the same parent whose focus control is this one.
TCustomLabel3D* LabelOf(const QWidget* control)
{
    if (!control || !control->parentWidget())
        return nullptr;
    // Only direct siblings are searched and the first matching label wins, so a label elsewhere in
    // the window is not found.
    for (QObject* sibling : control->parentWidget()->children()) {
        auto* label = qobject_cast<TCustomLabel3D*>(sibling);
        if (label && label->FocusControl() == control)
            return label;
    }
    return nullptr;
}

// The accessible name that a program set, else the caption of the control's label.
QString NameFromLabel(const QWidget* control)
{
    if (!control->accessibleName().isEmpty())
        return control->accessibleName();
    const TCustomLabel3D* label = LabelOf(control);
    return label ? ReadText(*label) : QString();
}

void AddRelation(Relations& relations, QObject* other, QAccessible::Relation relation)
{
    // A null object, or one with no accessible interface, adds no relation.
    if (QAccessibleInterface* iface = other ? QAccessible::queryAccessibleInterface(other) : nullptr)
        relations.append({iface, relation});
}

class Label3DAccessible : public QAccessibleWidget {
public:
    explicit Label3DAccessible(TCustomLabel3D* label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        // A name that the program set takes precedence over the caption.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return ReadText(*label());
        return QAccessibleWidget::text(t);
    }

    Relations relations(QAccessible::Relation match) const override
    {
        Relations relations = QAccessibleWidget::relations(match);
        // The label points at its focus control with Labelled; the Label relation from
        // EditAccessible runs in the reverse direction.
        if (match & QAccessible::Labelled)
            AddRelation(relations, label()->FocusControl(), QAccessible::Labelled);
        return relations;
    }

private:
    TCustomLabel3D* label() const { return static_cast<TCustomLabel3D*>(widget()); }
};

class EditAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface {
public:
    explicit EditAccessible(TCustomEdit* edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: return NameFromLabel(edit());
        case QAccessible::Value: return edit()->text();
        default: return QAccessibleWidget::text(t);
        }
    }

    void setText(QAccessible::Text t, const QString& text) override
    {
        // SetText does nothing when the text is unchanged, and it writes as program text, which
        // the MaxLength validator lets through whole.
        if (t == QAccessible::Value)
            edit()->SetText(text);
        else
            QAccessibleWidget::setText(t, text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // Read-only and editable are always opposite; the text stays selectable either way.
        state.readOnly = edit()->isReadOnly();
        state.editable = !edit()->isReadOnly();
        state.selectableText = true;
        return state;
    }

    Relations relations(QAccessible::Relation match) const override
    {
        Relations relations = QAccessibleWidget::relations(match);
        if (match & QAccessible::Label)
            AddRelation(relations, LabelOf(edit()), QAccessible::Label);
        return relations;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // QAccessibleTextInterface: one selection at most, as the edit has.
    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        // Both offsets are zeroed first, so a caller gets an empty range for any index but 0, or
        // when nothing is selected.
        if (selectionIndex != 0 || !edit()->hasSelectedText())
            return;
        *startOffset = edit()->selectionStart();
        *endOffset = edit()->selectionEnd();
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            edit()->deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        // QLineEdit::setSelection takes a start and a length, so start 3 with end 7 selects 4
        // characters.
        if (selectionIndex == 0)
            edit()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        return edit()->text().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(edit()->text().size()); }
    // No character geometry is reported: every offset gets the empty rectangle.
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint& point) const override
    {
        // The global screen point is mapped into the edit's coordinates before the caret position
        // under it is looked up.
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    // Only the end index is used: the caret moves there.
    void scrollToSubstring(int, int endIndex) override { edit()->setCursorPosition(endIndex); }
    // There are no text attributes, so one empty run spans the whole text.
    QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // QAccessibleEditableTextInterface: through the text property, so the
    // edit's change step judges the result.
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override
    {
        // The whole text is rewritten from a copy with the range replaced; for example, deleting
        // offsets 2 to 5 of "abcdef" sets "abf".
        edit()->SetText(edit()->text().replace(startOffset, endOffset - startOffset, text));
    }

private:
    TCustomEdit* edit() const { return static_cast<TCustomEdit*>(widget()); }
};

// The arrows are the spin button's own parts, not controls of their own.
class UpDownAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit UpDownAccessible(TCustomUpDownEx* upDown)
        : QAccessibleWidget(upDown, QAccessible::SpinBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        switch (t) {
        case QAccessible::Name: {
            const QString own = NameFromLabel(upDown());
            // An up-down with no name of its own falls back to the name of its Associate control,
            // found the same way.
            return own.isEmpty() && upDown()->Associate() ? NameFromLabel(upDown()->Associate()) : own;
        }
        case QAccessible::Value: return QString::number(upDown()->ShownPosition());
        default: return QAccessibleWidget::text(t);
        }
    }

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    Relations relations(QAccessible::Relation match) const override
    {
        Relations relations = QAccessibleWidget::relations(match);
        // The up-down reports that it controls its Associate whenever one is set.
        if (match & QAccessible::Controlled)
            AddRelation(relations, upDown()->Associate(), QAccessible::Controlled);
        return relations;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override { return upDown()->ShownPosition(); }
    // The value is converted to int and then to qint16, the type SetPosition takes.
    void setCurrentValue(const QVariant& value) override { upDown()->SetPosition(qint16(value.toInt())); }
    // Min may exceed Max, so the bounds are ordered here: with Min 10 and Max 0 the range reads 0
    // to 10.
    QVariant maximumValue() const override { return std::max(upDown()->Min(), upDown()->Max()); }
    QVariant minimumValue() const override { return std::min(upDown()->Min(), upDown()->Max()); }
    QVariant minimumStepSize() const override { return upDown()->Increment(); }

private:
    TCustomUpDownEx* upDown() const { return static_cast<TCustomUpDownEx*>(widget()); }
};

// Asked once for each class up an object's ancestry, most derived first.
QAccessibleInterface* ControlsFactory(const QString& className, QObject* object)
{
    // Matching is by exact class name, so a subclass is answered only when Qt reaches its base
    // class's name in the ancestry.
    const auto is = [&](const QMetaObject& meta) { return className == QLatin1String(meta.className()); };
    if (is(TCustomLabel3D::staticMetaObject))
        return new Label3DAccessible(static_cast<TCustomLabel3D*>(object));
    if (is(TCustomEdit::staticMetaObject))
        return new EditAccessible(static_cast<TCustomEdit*>(object));
    if (is(TCustomUpDownEx::staticMetaObject))
        return new UpDownAccessible(static_cast<TCustomUpDownEx*>(object));
    return nullptr;
}

} // namespace

void InstallControlsAccessibility()
{
    // The function-local static runs its initializer only once, even across threads, so repeated
    // calls never install the factory twice.
    static const bool installed = [] {
        QAccessible::installFactory(ControlsFactory);
        return true;
    }();
    (void)installed;
}

} // namespace kelvanor
