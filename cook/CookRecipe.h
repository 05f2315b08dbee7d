#pragma once

#include "kitchen/MethodTimes.h"
#include "kitchen/ScaleOptions.h"

#include <QString>

#include <vector>

class Recipe;

// What cook mode shows of a recipe, taken once when it opens: the name, the
// ingredient lines and the method's steps as the recipe pane shows them for
// its servings and units, and the times of each step. A copy: the collection
// may change, or lose the recipe, while cook mode is open.
struct CookRecipe {
    struct Line {
        QString text;
        bool tickable = true; // an ingredient; headings and remarks are not ticked off
        bool heading = false;
    };
    struct Step {
        QString text;
        std::vector<MethodTime> times;
    };

    QString name;
    QString scale; // "Порции: 6", "×2"; empty for the recipe as written
    std::vector<Line> lines;
    std::vector<Step> steps;

    static CookRecipe Build(const Recipe& recipe, const ScaleOptions& options);
    // The step's text under "Шаг N из M": without its own number N when it
    // begins with one ("1. Смешать", "1) Смешать"), which would say it twice.
    static QString Shown(const QString& text, int number);
};
