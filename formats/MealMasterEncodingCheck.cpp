/*
 * Keeps a stack telling for each open book whether its name and all names around it fit cp1251, so
 * a recipe has to test only the innermost entry and its own four texts. The first misfit clears
 * m_bFits and throws Stop, so Encoding is to be asked after the walk.
 */
#include "formats/MealMasterEncodingCheck.h"

#include "model/CodePage1251.h"

void MealMasterEncodingCheck::BeginBook(const RcpBook& book, int)
{
    // A name counts only once a recipe is under it: an empty book writes nothing.
    m_namesFit.push_back((m_namesFit.empty() || m_namesFit.back()) && CodePage1251::CanEncode(book.m_strName));
}

void MealMasterEncodingCheck::AddRecipe(const Recipe& recipe)
{
    if (m_namesFit.back() && CodePage1251::CanEncode(recipe.m_strName)
        && CodePage1251::CanEncode(recipe.m_strIngredients) && CodePage1251::CanEncode(recipe.m_strMethod)
        && CodePage1251::CanEncode(recipe.m_strNotes))
        return;
    m_bFits = false;
    throw Stop();
}

void MealMasterEncodingCheck::EndBook()
{
    m_namesFit.pop_back();
}

QString MealMasterEncodingCheck::Encoding() const
{
    return m_bFits ? QStringLiteral("cp1251") : QStringLiteral("utf-8");
}
