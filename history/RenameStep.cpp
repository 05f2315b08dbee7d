/*
 * Gives an item its new name and takes it back, with the links to it kept in step. The first Apply
 * notes the links before the name changes and follows them after it; a later Apply replays that
 * result, and Revert undoes the links before it restores the name.
 */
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
    // A new item is found by no link yet.
    if (m_bLinksFollowed || m_bNamesNewItem) {
        if (!SetName(m_strNew))
            return false;
        m_links.Redo(Edit());
        return true;
    }
    CollectionFolder* parent = nullptr;
    int row = -1;
    if (!Locate(m_item, parent, row))
        return false;
    m_links.Note(Edit(), *parent, row, m_strNew);
    if (!SetName(m_strNew))
        return false;
    // Set only once the rename has succeeded, so a first Apply that fails notes the links afresh
    // next time.
    m_bLinksFollowed = true;
    setText(LinkUpdate::StepText(text(), m_links.Follow(Edit())));
    return true;
}

bool RenameStep::Revert()
{
    m_links.Undo(Edit());
    return SetName(m_strOld);
}
