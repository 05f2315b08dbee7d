#include "history/RenameStep.h"

RenameStep::RenameStep(CollectionEdit& edit, const Item& item, const QString& name, bool namesNewItem)
    : HistoryStep(edit), m_item(item), m_strNew(name), m_bNamesNewItem(namesNewItem)
{
    m_strOld = item.book ? item.book->m_strName.ToString() : item.recipe ? item.recipe->m_strName.ToString() : QString();
    setText(QStringLiteral("переименование ") + Quoted(m_strOld));
}

bool RenameStep::SetName(const QString& name)
{
    CollectionFolder* parent = nullptr;
    int row = -1;
    if (!Locate(m_item, parent, row) || !Edit().Rename(*parent, row, name))
        return false;
    Touch(m_item);
    return true;
}

bool RenameStep::Apply()
{
    return SetName(m_strNew);
}

bool RenameStep::Revert()
{
    return SetName(m_strOld);
}
