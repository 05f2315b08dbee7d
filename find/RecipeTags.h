#pragma once

#include <QStringList>

class Recipe;

// The tags of a recipe, as the find's "#tag" looks for them. Records keep no
// tags yet, so every recipe has none; when they do, this is the one place
// that reads them.
QStringList RecipeTags(const Recipe& recipe);
