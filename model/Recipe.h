#pragma once

#include "model/RcpList.h"

#include <QString>

// One recipe: four texts and a rating from -2 to +2 (a file may hold any value).
class Recipe
{
public:
    Recipe() = default;
    virtual ~Recipe() = default;

    void CopyFrom(const Recipe& source);

    QString m_strName;
    QString m_strIngredients;
    QString m_strMethod;
    QString m_strNotes;
    qint16 m_nRating = 0;

protected:
    Recipe(const Recipe&) = default;
    Recipe& operator=(const Recipe&) = default;
};

using RecipeNode = RcpNode<Recipe>;
using RecipeList = RcpList<Recipe>;

template <> void RcpList<Recipe>::SortByName();
