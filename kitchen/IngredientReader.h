#pragma once

#include "kitchen/IngredientLine.h"

#include <QStringView>

// Reads one line of a recipe's ingredients: an amount before the item ("2
// ст. л. сахара", "1 1/2 c Flour") or after it ("Сахар — 2 ст. л.", "Мука
// 300 г"), a unit in any form a Russian or English text or a Meal-Master
// import writes it, and what is left as the item and its comment (text in
// parentheses, and what follows a comma). Numbers that are no amount stay
// in the item: a fat content ("3,2 %"), a temperature, a size in
// parentheses ("1 (400 g) can tomatoes"). Headings ("Для соуса:", a
// Meal-Master section title in capitals) are sections; empty lines, remarks
// and whole sentences are notes.
class IngredientReader
{
public:
    static IngredientLine Read(QStringView line);
    // The same into a line the caller keeps from one line to the next, its
    // item and comment reusing their room.
    static void Read(QStringView line, IngredientLine& into);

    // Whether the text says the amount is the cook's to judge ("по вкусу",
    // "to taste", "для жарки", "для подачи"): such a line never scales.
    static bool SaysToTaste(QStringView text);
    // What the text says the item is for, from the phrase that says it to
    // the next comma: "для жарки", "for serving"; empty when it says none.
    static QString PurposeOf(QStringView text);
};
