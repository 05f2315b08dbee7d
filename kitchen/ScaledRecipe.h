#pragma once

#include "kitchen/RecipeScaler.h"
#include "kitchen/ShownText.h"

#include <QStringList>
#include <QStringView>

#include <functional>

// A recipe's ingredients and method as shown for a scale and units: each
// ingredient line read and shown in turn, the line breaks kept as stored.
class ScaledRecipe
{
public:
    static ScaledRecipe Build(QStringView ingredients, QStringView method, const ScaleOptions& options);

    // The ingredient lines the reader is not sure of, as written.
    static QStringList UnsureLines(QStringView ingredients);

    // Each line of a text with the break after it ("\r\n", "\n", "\r" or
    // none at the end).
    static void ForEachLine(QStringView text, const std::function<void(QStringView line, QStringView lineBreak)>& f);

    ShownText m_ingredients;
    ShownText m_method;
    // The ingredient lines the reader was not sure of, as written.
    QStringList m_unsure;
};
