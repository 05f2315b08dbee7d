#include "history/InsertStep.h"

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
    : HistoryStep(edit), m_pParent(parent), m_nIndex(index), m_row(std::move(row))
{
    setText(StepText(kind, m_row.branch ? m_row.branch->m_strName
                                        : m_row.recipe ? m_row.recipe->m_strName : QString()));
}

bool InsertStep::Apply()
{
    CollectionFolder* folder = FolderFor(m_pParent);
    // The edits would drop a record they refuse: refused cases are checked
    // here, while the step still holds it.
    if (!folder || Edit().IsHeld())
        return false;
    if (m_row.branch) {
        if (m_nIndex > folder->ChapterCount())
            return false;
        RcpBookNode* node = Edit().InsertBranch(*folder, m_nIndex, std::move(m_row.branch));
        m_item.book = node;
        m_nIndex = FolderFor(node)->m_nRow;
    } else if (m_row.recipe) {
        if (folder->IsRoot() || m_nIndex > int(folder->m_recipes.size()))
            return false;
        RecipeNode* node = Edit().InsertRecipe(*folder, m_nIndex, std::move(m_row.recipe));
        m_item.recipe = node;
        m_nIndex = Edit().RowOf(node, nullptr) - folder->ChapterCount();
    } else {
        return false;
    }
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
