/*
 * CopyFrom shares the source's text blocks rather than copying bytes, so a copy meant to outlive a
 * collection needs DetachTexts after it.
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
