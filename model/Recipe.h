#pragma once

#include "model/RcpList.h"
#include "model/RcpText.h"

#include <QString>

// One recipe: four texts and a rating from -2 to +2 (a file may hold any value).
class Recipe
{
public:
    Recipe() = default;
    virtual ~Recipe() = default;

    void CopyFrom(const Recipe& source);
    // Moves the four texts into one block of their own (RcpText::Detach), so
    // that a copy kept apart holds no share of a collection's texts.
    void DetachTexts();

    RcpText m_strName;
    RcpText m_strIngredients;
    RcpText m_strMethod;
    RcpText m_strNotes;
    qint16 m_nRating = 0;

protected:
    Recipe(const Recipe&) = default;
    Recipe& operator=(const Recipe&) = default;
};

using RecipeNode = RcpNode<Recipe>;
using RecipeList = RcpList<Recipe>;

template <> void RcpList<Recipe>::SortByName();
