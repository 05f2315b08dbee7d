#pragma once

#include "model/RcpExtras.h"
#include "model/RcpList.h"
#include "model/RcpText.h"

#include <QString>

#include <memory>

// One recipe: four texts and a rating from -2 to +2 (a file may hold any
// value), and, when it has any, its pictures, tags, servings, source and times.
class Recipe
{
public:
    Recipe() = default;
    virtual ~Recipe() = default;

    // The texts, the rating and the extras.
    void CopyFrom(const Recipe& source);
    // Moves the four texts into one block of their own (RcpText::Detach), so
    // that a copy kept apart holds no share of a collection's texts.
    void DetachTexts();

    RcpText m_strName;
    RcpText m_strIngredients;
    RcpText m_strMethod;
    RcpText m_strNotes;
    qint16 m_nRating = 0;
    // Null while the recipe has no extras: nothing is allocated for them then.
    std::unique_ptr<RcpRecipeExtras> m_pExtras;

    const RcpRecipeExtras* GetExtras() const { return m_pExtras.get(); }
    // Takes a copy of extras; empty ones (or null) leave the recipe without.
    void SetExtras(const RcpRecipeExtras* extras);
    void SetExtras(RcpRecipeExtras&& extras);

protected:
    Recipe(const Recipe& other) { CopyFrom(other); }
    Recipe& operator=(const Recipe& other)
    {
        CopyFrom(other);
        return *this;
    }
};

using RecipeNode = RcpNode<Recipe>;
using RecipeList = RcpList<Recipe>;

template <> void RcpList<Recipe>::SortByName();
