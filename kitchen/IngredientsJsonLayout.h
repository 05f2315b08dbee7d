#pragma once

#include "kitchen/IngredientLine.h"
#include "kitchen/ScaleOptions.h"
#include "kitchen/ShownText.h"

#include <QByteArray>
#include <QString>

class ExportBuffer;
class Recipe;

// One recipe's object of IngredientsJsonSink's JSON, laid out into a buffer:
// {"book":…,"name":…,"servings":…,"lines":[…],"method":…,"timers":[…]}.
// It keeps its room for texts and lines from one recipe to the next, so each
// thread that lays out recipes has one of its own.
class IngredientsJsonLayout
{
public:
    // servings: scale each recipe to this many instead of by options.factor
    // (0: by the factor); a recipe whose servings are unknown is not scaled then.
    IngredientsJsonLayout(const ScaleOptions& options, double servings);

    // The recipe's object, after a comma unless it is the first, and a line
    // break; book is the JSON array of the names of the books it is in.
    void Write(ExportBuffer& out, const QByteArray& book, const Recipe& recipe, bool first);

    // A number as JSON writes it in full: 0.3333333333333333, 4, 2.5.
    static void AppendNumber(ExportBuffer& out, double value);

private:
    ScaleOptions m_options;
    double m_servings;
    QString m_strText;
    IngredientLine m_line;
    ShownText m_shown;
};
