/*
 * Swaps the whole extras of one recipe, book or chapter between a copy taken at construction and
 * the new one. The constructor used decides which pointer of m_item is set, and that pointer then
 * selects the pair of copies that is compared and written.
 */
#include "history/ChangeExtrasStep.h"

ChangeExtrasStep::ChangeExtrasStep(CollectionEdit& edit, RecipeNode* recipe, const RcpRecipeExtras& extras)
    : HistoryStep(edit), m_newRecipe(extras)
{
    m_item.recipe = recipe;
    // A recipe without extras leaves the old copy at its defaults, so new extras equal to the
    // defaults count as no change.
    if (const RcpRecipeExtras* old = recipe->GetExtras())
        m_oldRecipe = *old;
    setText(QStringLiteral("изменение рецепта ") + Quoted(recipe->m_strName));
}

ChangeExtrasStep::ChangeExtrasStep(CollectionEdit& edit, RcpBookNode* book, const RcpBookExtras& extras)
    : HistoryStep(edit), m_newBook(extras)
{
    m_item.book = book;
    if (const RcpBookExtras* old = book->GetExtras())
        m_oldBook = *old;
    setText(QStringLiteral("изменение ") + Quoted(book->m_strName));
}

bool ChangeExtrasStep::ChangesNothing() const
{
    return m_item.recipe ? m_newRecipe == m_oldRecipe : m_newBook == m_oldBook;
}

bool ChangeExtrasStep::SetExtras(bool newOnes)
{
    CollectionFolder* parent = nullptr;
    int row = -1;
    if (!Locate(m_item, parent, row))
        return false;
    const bool changed = m_item.recipe
        ? Edit().ChangeRecipeExtras(*parent, row, newOnes ? &m_newRecipe : &m_oldRecipe)
        : Edit().ChangeBookExtras(*parent, row, newOnes ? &m_newBook : &m_oldBook);
    if (changed)
        Touch(m_item);
    return changed;
}

bool ChangeExtrasStep::Apply()
{
    return SetExtras(true);
}

bool ChangeExtrasStep::Revert()
{
    return SetExtras(false);
}
