#pragma once

#include "history/HistoryStep.h"
#include "model/Recipe.h"

// New texts and rating for a recipe (the recipe sheet); undone, the
// previous ones come back.
class ChangeRecipeStep : public HistoryStep
{
public:
    ChangeRecipeStep(CollectionEdit& edit, RecipeNode* recipe, const Recipe& values);

protected:
    bool ChangesNothing() const override;
    bool Apply() override;
    bool Revert() override;

private:
    bool SetValues(const Recipe& values);

    RecipeNode* m_pRecipe;
    Recipe m_old;
    Recipe m_new;
};
