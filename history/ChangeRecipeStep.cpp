#include "history/ChangeRecipeStep.h"

namespace {

bool SameExtras(const Recipe& a, const Recipe& b)
{
    const RcpRecipeExtras none;
    return (a.GetExtras() ? *a.GetExtras() : none) == (b.GetExtras() ? *b.GetExtras() : none);
}

} // namespace

ChangeRecipeStep::ChangeRecipeStep(CollectionEdit& edit, RecipeNode* recipe, const Recipe& values, Extras extras)
    : HistoryStep(edit), m_pRecipe(recipe)
{
    m_old.CopyFrom(*recipe);
    m_new.CopyFrom(values);
    // Kept, the extras are the same on both sides and never change.
    if (extras == keepExtras)
        m_new.SetExtras(m_old.GetExtras());
    setText(QStringLiteral("изменение рецепта ") + Quoted(m_old.m_strName));
}

bool ChangeRecipeStep::TextsChange() const
{
    // By the texts as a person reads them: the same text kept in another of
    // the file's forms is no change.
    return m_new.m_nRating != m_old.m_nRating || m_new.m_strName.ToString() != m_old.m_strName.ToString()
        || m_new.m_strIngredients.ToString() != m_old.m_strIngredients.ToString()
        || m_new.m_strMethod.ToString() != m_old.m_strMethod.ToString()
        || m_new.m_strNotes.ToString() != m_old.m_strNotes.ToString();
}

bool ChangeRecipeStep::ExtrasChange() const
{
    return !SameExtras(m_new, m_old);
}

bool ChangeRecipeStep::ChangesNothing() const
{
    return !TextsChange() && !ExtrasChange();
}

bool ChangeRecipeStep::SetValues(const Recipe& values, const Recipe& from)
{
    CollectionFolder* parent = nullptr;
    const int row = Edit().RowOf(m_pRecipe, &parent);
    if (!parent)
        return false;
    // Only what differs goes through the edits, so the journal and the
    // panes hear of no change that is none.
    const bool texts = TextsChange();
    if (texts && !Edit().ChangeRecipe(*parent, row, values))
        return false;
    if (!SameExtras(values, from) && !Edit().ChangeRecipeExtras(*parent, row, values.GetExtras())) {
        // Both are refused alike (the records held); should the second be
        // refused alone, the texts go back so the step stays whole.
        if (texts)
            Edit().ChangeRecipe(*parent, row, from);
        return false;
    }
    Item item;
    item.recipe = m_pRecipe;
    Touch(item);
    return true;
}

bool ChangeRecipeStep::Apply()
{
    return SetValues(m_new, m_old);
}

bool ChangeRecipeStep::Revert()
{
    return SetValues(m_old, m_new);
}
