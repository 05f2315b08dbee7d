/*
 * Makes the copy of a recipe that cook mode shows. Build passes the ingredient lines and the
 * method through one RecipeScaler, then splits the scaled method and finds the times in each
 * step's stored text. Shown drops a leading number for display only, so the times still match the
 * stored text.
 */
#include "cook/CookRecipe.h"

#include "kitchen/AmountFormat.h"
#include "kitchen/IngredientReader.h"
#include "kitchen/MethodSteps.h"
#include "kitchen/RecipeScaler.h"
#include "kitchen/RecipeServings.h"
#include "kitchen/ScaledRecipe.h"
#include "model/Recipe.h"

CookRecipe CookRecipe::Build(const Recipe& recipe, const ScaleOptions& options)
{
    CookRecipe cook;
    cook.name = recipe.m_strName.ToString().trimmed();
    const RecipeScaler scaler(options);
    const double factor = scaler.Options().factor;
    if (factor != 1) {
        // As the servings strip over the recipe pane says it.
        const RecipeServings servings = RecipeServings::Of(recipe);
        // With 4 servings known and a factor of 1.5 this gives "Порции: 6"; with servings unknown,
        // a factor of 2 gives "×2".
        cook.scale = servings.IsKnown()
            ? QStringLiteral("Порции: ") + AmountFormat::Format(servings.amount * factor, nullptr, Amount())
            : QStringLiteral("×") + AmountFormat::Format(factor, nullptr, Amount());
    }

    const QString ingredients = recipe.m_strIngredients.ToString();
    ScaledRecipe::ForEachLine(ingredients, [&](QStringView text, QStringView) {
        if (text.trimmed().isEmpty())
            return;
        // The kind is read from the line as written, before scaling.
        const IngredientLine read = IngredientReader::Read(text);
        Line line;
        line.text = scaler.Line(text, read).text.trimmed();
        line.heading = read.kind == IngredientLine::Section;
        line.tickable = read.kind == IngredientLine::Ingredient;
        cook.lines.push_back(line);
    });

    const QString method = scaler.Method(recipe.m_strMethod.ToString()).text;
    for (const QString& text : MethodSteps::Split(method))
        cook.steps.push_back({text, MethodTimes::Find(text)});
    return cook;
}

QString CookRecipe::Shown(const QString& text, int number)
{
    const QString own = QString::number(number);
    // At least a mark and one more character must follow the number.
    if (!text.startsWith(own) || text.size() < own.size() + 2)
        return text;
    // For number 1, "12. Варить" has "2" here and stays whole.
    const QChar mark = text.at(own.size());
    // "1.5 кг" or "1 стакан" is the step's first amount, not its number.
    if ((mark != u'.' && mark != u')') || !text.at(own.size() + 1).isSpace())
        return text;
    const QString rest = text.mid(own.size() + 1).trimmed();
    // A step that is only a number and spaces is kept, not shown empty.
    return rest.isEmpty() ? text : rest;
}
