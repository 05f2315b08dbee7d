#include "history/ChangeRecipeStep.h"

ChangeRecipeStep::ChangeRecipeStep(CollectionEdit& edit, RecipeNode* recipe, const Recipe& values)
    : HistoryStep(edit), m_pRecipe(recipe)
{
    m_old.CopyFrom(*recipe);
    m_new.CopyFrom(values);
    setText(QStringLiteral("изменение рецепта ") + Quoted(m_old.m_strName));
}

bool ChangeRecipeStep::ChangesNothing() const
{
    // By the texts as a person reads them: the same text kept in another of
    // the file's forms is no change.
    return m_new.m_nRating == m_old.m_nRating && m_new.m_strName.ToString() == m_old.m_strName.ToString()
        && m_new.m_strIngredients.ToString() == m_old.m_strIngredients.ToString()
        && m_new.m_strMethod.ToString() == m_old.m_strMethod.ToString()
        && m_new.m_strNotes.ToString() == m_old.m_strNotes.ToString();
}

bool ChangeRecipeStep::SetValues(const Recipe& values)
{
    CollectionFolder* parent = nullptr;
    const int row = Edit().RowOf(m_pRecipe, &parent);
    if (!parent || !Edit().ChangeRecipe(*parent, row, values))
        return false;
    Item item;
    item.recipe = m_pRecipe;
    Touch(item);
    return true;
}

bool ChangeRecipeStep::Apply()
{
    return SetValues(m_new);
}

bool ChangeRecipeStep::Revert()
{
    return SetValues(m_old);
}
