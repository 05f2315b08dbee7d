#pragma once

#include "history/HistoryStep.h"
#include "model/RcpExtras.h"

// New extras for a recipe (pictures, tags, servings, source, times) or for a
// book or chapter (picture, description); undone, the previous ones come back.
class ChangeExtrasStep : public HistoryStep
{
public:
    ChangeExtrasStep(CollectionEdit& edit, RecipeNode* recipe, const RcpRecipeExtras& extras);
    ChangeExtrasStep(CollectionEdit& edit, RcpBookNode* book, const RcpBookExtras& extras);

protected:
    bool ChangesNothing() const override;
    bool Apply() override;
    bool Revert() override;

private:
    bool SetExtras(bool newOnes);

    Item m_item;
    RcpRecipeExtras m_oldRecipe;
    RcpRecipeExtras m_newRecipe;
    RcpBookExtras m_oldBook;
    RcpBookExtras m_newBook;
};
