#pragma once

#include "kitchen/ScaleOptions.h"
#include "kitchen/ScaledRecipe.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class RcpBook;
class Recipe;

// The text the recipe pane shows for one recipe and the four character ranges
// its section formats go on. Positions count every character of the text, a
// line break "\r\n" being two; a range is (first, end) as the pane selects it:
// up to, not including, end; first -1 selects nothing; 0 to -1 is the whole text.
class RecipeRendering
{
public:
    enum Section { Name, Ingredients, Method, Notes, SectionCount };

    struct Range {
        qsizetype first = -1;
        qsizetype end = -1;
        bool operator==(const Range& o) const { return first == o.first && end == o.end; }
    };

    // Name in capitals; under it, when the recipe has them, its tags, its
    // servings and times, and its source, a line each; then ingredients,
    // method and notes, each non-empty section but the notes followed by a
    // blank line. The ingredients and the method are shown for the scale and
    // units; the record stays as it is. With follow, the ingredient lines
    // that link to a recipe are followed by its lines (ScaledRecipe).
    static RecipeRendering Build(const Recipe& recipe, const ScaleOptions& scale = ScaleOptions(),
                                 const ScaledRecipe::LinkFollower& follow = {});
    // A book or chapter: its name in capitals and its description, in the
    // name's and the notes' formats.
    static RecipeRendering BuildBook(const RcpBook& book);
    // Capitals character by character; the length never changes.
    static QString UpperCaseName(const QString& name);

    QString m_strText;
    std::array<Range, SectionCount> m_ranges; // all select nothing until built
    // The lines under the name (tags, servings and times, source), shown in
    // the notes' format; selects nothing when there are none.
    Range m_details;
    // The source when it is a web address: where it stands in the text.
    Range m_link;
    QString m_strLink;
    // The amounts and units the scale or the units changed, in the text.
    std::vector<Range> m_marks;
    // The ingredient lines the reader did not understand, as written.
    QStringList m_unsure;
};
