/*
 * Edits and paints tree labels through two callbacks, either of which may be empty: one takes the
 * index and text of a committed edit, the other supplies a row's picture.
 */
#include "tree/LabelDelegate.h"

#include <QMetaProperty>

CLabelDelegate::CLabelDelegate(EndEdit onEndEdit, IconFor iconFor, QObject* parent)
    : QStyledItemDelegate(parent), m_onEndEdit(std::move(onEndEdit)), m_iconFor(std::move(iconFor))
{
}

QWidget* CLabelDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    m_pEditor = QStyledItemDelegate::createEditor(parent, option, index);
    return m_pEditor;
}

void CLabelDelegate::setModelData(QWidget* editor, QAbstractItemModel* /*model*/,
                                  const QModelIndex& index) const
{
    // Qt editors mark their main value as the user property, so the text is read without knowing
    // the editor's class.
    const QMetaProperty text = editor->metaObject()->userProperty();
    if (m_onEndEdit && text.isValid())
        m_onEndEdit(index, text.read(editor).toString());
}

void CLabelDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (!m_iconFor)
        return;
    const QIcon icon = m_iconFor(index);
    // A null icon keeps the decoration the base class took from the model.
    if (!icon.isNull()) {
        option->icon = icon;
        option->features |= QStyleOptionViewItem::HasDecoration;
    }
}
