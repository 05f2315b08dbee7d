#include "tree/LabelDelegate.h"

#include <QMetaProperty>

CLabelDelegate::CLabelDelegate(EndEdit onEndEdit, QObject* parent)
    : QStyledItemDelegate(parent), m_onEndEdit(std::move(onEndEdit))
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
    const QMetaProperty text = editor->metaObject()->userProperty();
    if (m_onEndEdit && text.isValid())
        m_onEndEdit(index, text.read(editor).toString());
}
