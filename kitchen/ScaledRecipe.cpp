#include "kitchen/ScaledRecipe.h"

#include "kitchen/IngredientReader.h"

void ScaledRecipe::ForEachLine(QStringView text, const std::function<void(QStringView, QStringView)>& f)
{
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        qsizetype next = end;
        if (next < n && text[next] == u'\r')
            ++next;
        if (next < n && text[next] == u'\n' && (next == end || text[next - 1] == u'\r'))
            ++next;
        if (next == end && end < n)
            ++next;
        f(text.mid(start, end - start), text.mid(end, next - end));
        start = next;
    }
}

ScaledRecipe ScaledRecipe::Build(QStringView ingredients, QStringView method, const ScaleOptions& options)
{
    ScaledRecipe r;
    const RecipeScaler scaler(options);
    r.m_ingredients.text.reserve(ingredients.size() + 16);
    ForEachLine(ingredients, [&](QStringView line, QStringView lineBreak) {
        const IngredientLine read = IngredientReader::Read(line);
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
    ForEachLine(ingredients, [&](QStringView line, QStringView) {
        const IngredientLine read = IngredientReader::Read(line);
        if (read.kind == IngredientLine::Ingredient && !read.understood)
            unsure.append(line.toString());
    });
    return unsure;
}
