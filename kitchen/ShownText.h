#pragma once

#include "kitchen/IngredientLine.h"

#include <QString>

#include <vector>

// A text as the recipe pane shows it, and the spans in it whose numbers (or
// units) the scaling or the conversion changed.
struct ShownText {
    QString text;
    std::vector<IngredientLine::Span> marks;
};
