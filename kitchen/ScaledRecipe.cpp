#include "kitchen/ScaledRecipe.h"

#include "kitchen/IngredientReader.h"

ScaledRecipe ScaledRecipe::Build(QStringView ingredients, QStringView method, const ScaleOptions& options)
{
    ScaledRecipe r;
    const RecipeScaler scaler(options);
    r.m_ingredients.text.reserve(ingredients.size() + 16);
    IngredientLine read;
    ForEachLine(ingredients, [&](QStringView line, QStringView lineBreak) {
        IngredientReader::Read(line, read);
        if (read.kind == IngredientLine::Ingredient && !read.understood)
            r.m_unsure.append(line.toString());
        scaler.AppendLine(line, read, r.m_ingredients);
        r.m_ingredients.text += lineBreak;
    });
    r.m_method = scaler.Method(method);
    return r;
}

QStringList ScaledRecipe::UnsureLines(QStringView ingredients)
{
    QStringList unsure;
    IngredientLine read;
    ForEachLine(ingredients, [&](QStringView line, QStringView) {
        IngredientReader::Read(line, read);
        if (read.kind == IngredientLine::Ingredient && !read.understood)
            unsure.append(line.toString());
    });
    return unsure;
}
