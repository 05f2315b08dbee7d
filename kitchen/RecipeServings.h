#pragma once

#include "kitchen/Amount.h"

#include <QString>
#include <QStringView>

class Recipe;

// How many a recipe is for: "4 порции", "12 cookies". The record's own
// servings, or where it has none, read from a notes line ("Выход: 4 порции",
// "Порций: 6", "Servings: 4", "Yield: 12 cookies").
struct RecipeServings {
    double amount = 0;  // the first number of the text; 0 when there is none
    QString text;       // what follows the label, as written

    bool IsKnown() const { return amount > 0; }

    static RecipeServings Of(const Recipe& recipe);
    static RecipeServings FromNotes(QStringView notes);
};
