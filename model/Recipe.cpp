/*
 * Copies a recipe's contents and keeps its optional extras. CopyFrom shares the text bytes with
 * the source but gives the recipe its own extras object; DetachTexts ends the sharing.
 */
#include "model/Recipe.h"

#include "model/NameCollator.h"

void Recipe::CopyFrom(const Recipe& source)
{
    m_strName = source.m_strName;
    m_strIngredients = source.m_strIngredients;
    m_strMethod = source.m_strMethod;
    m_strNotes = source.m_strNotes;
    m_nRating = source.m_nRating;
    if (&source != this)
        SetExtras(source.GetExtras());
}

void Recipe::SetExtras(const RcpRecipeExtras* extras)
{
    // Empty extras are dropped rather than stored, so a null m_pExtras keeps meaning that there
    // are none.
    if (!extras || extras->IsEmpty())
        m_pExtras.reset();
    else if (m_pExtras)
        *m_pExtras = *extras;
    else
        m_pExtras = std::make_unique<RcpRecipeExtras>(*extras);
}

void Recipe::SetExtras(RcpRecipeExtras&& extras)
{
    if (extras.IsEmpty())
        m_pExtras.reset();
    else
        m_pExtras = std::make_unique<RcpRecipeExtras>(std::move(extras));
}

void Recipe::DetachTexts()
{
    RcpText::Detach({&m_strName, &m_strIngredients, &m_strMethod, &m_strNotes});
}

template <>
void RcpList<Recipe>::SortByName()
{
    SortListByName(*this, [](RecipeNode&) {});
}
