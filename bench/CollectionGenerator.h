#pragma once

#include "model/RcpBook.h"

// Collections of a realistic shape for benchmarks, the same on every run:
// Cyrillic and Latin names, multi-line ingredients, a few sentences of method
// and notes; books of ten chapters of recipesPerChapter recipes.
class CollectionGenerator
{
public:
    static void Fill(RcpBookList& books, int recipes, int recipesPerChapter = 100);
    static void FillRecipe(Recipe& recipe, unsigned seed);
};
