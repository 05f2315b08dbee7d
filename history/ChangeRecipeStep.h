#pragma once

#include "history/HistoryStep.h"
#include "model/Recipe.h"

// New texts and rating for a recipe, and with takeExtras also its pictures,
// tags, servings, source and times (the recipe sheet confirms them all as one
// change); undone, the previous ones come back.
class ChangeRecipeStep : public HistoryStep
{
public:
    enum Extras { keepExtras, takeExtras };

    ChangeRecipeStep(CollectionEdit& edit, RecipeNode* recipe, const Recipe& values, Extras extras = keepExtras);

protected:
    bool ChangesNothing() const override;
    bool Apply() override;
    bool Revert() override;

private:
    bool TextsChange() const;
    bool ExtrasChange() const;
    bool SetValues(const Recipe& values, const Recipe& from);

    RecipeNode* m_pRecipe;
    Recipe m_old;
    Recipe m_new;
};
