#pragma once

#include <QStringList>

class Recipe;

// The tags of a recipe, as the find's "#tag" looks for them and its words
// beside the texts: the one place the find reads them.
QStringList RecipeTags(const Recipe& recipe);
