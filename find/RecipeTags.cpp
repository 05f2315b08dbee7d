/*
 * Reads a recipe's tags, giving an empty list when it has no extras.
 */
#include "find/RecipeTags.h"

#include "model/Recipe.h"

QStringList RecipeTags(const Recipe& recipe)
{
    return recipe.GetExtras() ? recipe.GetExtras()->m_tags : QStringList();
}
