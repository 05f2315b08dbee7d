#pragma once

#include "kitchen/RecipeScaler.h"
#include "kitchen/ShownText.h"

#include <QStringList>
#include <QStringView>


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
