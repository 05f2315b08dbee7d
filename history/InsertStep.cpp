/*
 * Puts a new or pasted row into the collection and takes the same record out again when undone.
 * m_row owns the record while it is out and the collection owns it while it is in, with m_item
 * pointing at it from the first Apply on. A rename of the row just added is merged in, which
 * changes only the text of this step.
 */
#include "history/InsertStep.h"

#include "history/RenameStep.h"

namespace {

QString StepText(InsertStep::Kind kind, const QString& name)
{
    switch (kind) {
    case InsertStep::addBook: return QStringLiteral("добавление книги ") + HistoryStep::Quoted(name);
    case InsertStep::addChapter: return QStringLiteral("добавление главы ") + HistoryStep::Quoted(name);
    case InsertStep::addRecipe: return QStringLiteral("добавление рецепта ") + HistoryStep::Quoted(name);
    case InsertStep::paste: break;
    }
    return QStringLiteral("вставка ") + HistoryStep::Quoted(name);
}

} // namespace

InsertStep::InsertStep(CollectionEdit& edit, Kind kind, RcpBookNode* parent, int index, TakenRow row)
    : HistoryStep(edit), m_kind(kind), m_pParent(parent), m_nIndex(index), m_row(std::move(row))
{
    // Read from m_row, because the initializer list has already moved the row parameter's contents
    // there.
    setText(StepText(kind, m_row.branch ? m_row.branch->m_strName.ToString()
                                        : m_row.recipe ? m_row.recipe->m_strName.ToString() : QString()));
}

bool InsertStep::mergeWith(const QUndoCommand* other)
{
    // Another add shares the id but is a step of its own.
    const auto* rename = dynamic_cast<const RenameStep*>(other);
    if (!rename || id() == -1 || rename->id() != id())
        return false;
    // The record renamed in place stays with this step when it is undone,
    // so a redo brings it back with the new name.
    const Item& named = rename->Renamed();
    if (named.book != m_item.book || named.recipe != m_item.recipe)
        return false;
    setText(StepText(m_kind, rename->NewName()));
    return true;
}

bool InsertStep::Apply()
{
    // Checked before PutBack, which does not look at this itself and would move the record into an
    // edit that may refuse it.
    if (Edit().IsHeld())
        return false;
    const Item placed = PutBack(m_pParent, m_nIndex, m_row);
    // The place actually taken replaces the one asked for, which may be -1. A recipe's row counts
    // the chapters before it: with 3 chapters, row 5 is recipe index 2.
    if (placed.book)
        m_nIndex = FolderFor(placed.book)->m_nRow;
    else if (placed.recipe)
        m_nIndex = Edit().RowOf(placed.recipe, nullptr) - FolderFor(m_pParent)->ChapterCount();
    else
        return false;
    m_item = placed;
    Touch(m_item);
    return true;
}

bool InsertStep::Revert()
{
    CollectionFolder* parent = nullptr;
    int row = -1;
    if (Edit().IsHeld() || !Locate(m_item, parent, row))
        return false;
    if (m_item.book)
        m_row.branch = Edit().TakeBranch(*parent, row);
    else
        m_row.recipe = Edit().TakeRecipe(*parent, row);
    Touch(ItemOf(*parent));
    return true;
}
