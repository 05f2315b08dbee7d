#include "model/Recipe.h"

#include "model/CollectionFile.h"
#include "model/ExportBuffer.h"
#include "model/NameCollator.h"
#include "model/TextExport.h"

void Recipe::CopyFrom(const Recipe& source)
{
    m_strName = source.m_strName;
    m_strIngredients = source.m_strIngredients;
    m_strMethod = source.m_strMethod;
    m_strNotes = source.m_strNotes;
    m_nRating = source.m_nRating;
}

void Recipe::Serialize(Archive& ar)
{
    if (ar.IsStoring())
        WriteRecipeRecord(ar, *this);
    else
        ReadRecipeRecord(ar, *this);
}

void Recipe::Store(Archive& ar) const
{
    WriteRecipeRecord(ar, *this);
}

void Recipe::WriteText(QIODevice& file) const
{
    ExportBuffer out(file);
    AppendRecipeText(out, *this);
    out.Flush();
}

template <>
void RcpList<Recipe>::SortByName()
{
    SortListByName(*this, [](RecipeNode&) {});
}
