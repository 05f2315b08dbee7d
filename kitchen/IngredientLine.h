#pragma once

#include "kitchen/Amount.h"
#include "kitchen/UnitWords.h"

#include <QString>

struct Unit;

// One line of a recipe's ingredients as the reader understands it. The line
// itself is never changed: the spans say where its amount and unit stand,
// so a scaled display replaces exactly those characters.
struct IngredientLine {
    enum Kind { Ingredient, Section, Note };

    struct Span {
        qsizetype first = -1;
        qsizetype end = -1; // up to, not including
        bool isEmpty() const { return first < 0 || end <= first; }
    };

    Kind kind = Note;
    bool hasAmount = false;
    Amount amount;
    const Unit* unit = nullptr;
    QString item;
    QString comment;
    // The amount changes with the servings: there is one, the line was
    // understood, and it is no "to taste" or "for frying".
    bool scalable = false;
    // False for an ingredient line with numbers the reader could not place;
    // such a line is shown as it is written.
    bool understood = true;

    Span amountSpan;
    Span unitSpan;
    UnitWords::Language language = UnitWords::Russian;
};
