#pragma once

#include "kitchen/RecipeScaler.h"
#include "kitchen/ShownText.h"

#include <QStringList>
#include <QStringView>

#include <functional>

class Recipe;


// A recipe's ingredients and method as shown for a scale and units: each
// ingredient line read and shown in turn, the line breaks kept as stored.
class ScaledRecipe
{
public:
    static ScaledRecipe Build(QStringView ingredients, QStringView method, const ScaleOptions& options);

    // The recipe a link names ([[Name]]), null when none.
    using LinkFollower = std::function<const Recipe*(const QString& target)>;
    // As above, and an ingredient line that links to another recipe
    // ("1 порция [[Соус бешамель]]") is followed by that recipe's lines,
    // indented, scaled for what the line asks: its amount (times the scale)
    // in servings of the linked recipe, or, when that recipe does not say
    // for how many it is, times its amounts. A line with a measure of its
    // own ("200 г [[Соус]]") or without an amount takes the scale as it is.
    // A link back to a recipe on the way is not followed again, and the
    // depth and the lines added are bounded.
    static ScaledRecipe Build(const Recipe& recipe, const ScaleOptions& options, const LinkFollower& follow);
    static constexpr int kMaxLinkDepth = 8;
    static constexpr int kMaxLinkedLines = 2000;

    // The ingredient lines the reader is not sure of, as written.
    static QStringList UnsureLines(QStringView ingredients);

    // Each line of a text with the break after it ("\r\n", "\n", "\r" or
    // none at the end).
    template <class F>
    static void ForEachLine(QStringView text, F f)
    {
        qsizetype start = 0;
        const qsizetype n = text.size();
        while (start < n) {
            qsizetype end = start;
            while (end < n && text[end] != u'\r' && text[end] != u'\n')
                ++end;
            // "\r\n" is one break, and so is a lone "\r" or "\n".
            qsizetype next = end;
            if (next < n && text[next] == u'\r')
                ++next;
            if (next < n && text[next] == u'\n')
                ++next;
            f(text.mid(start, end - start), text.mid(end, next - end));
            start = next;
        }
    }

    ShownText m_ingredients;
    ShownText m_method;
    // The ingredient lines the reader was not sure of, as written.
    QStringList m_unsure;
};
