#pragma once

#include "formats/ImportedRecipe.h"
#include "formats/RecipeLines.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

// Reads the text export of MasterCook a line at a time: each recipe starts
// at a "*  Exported from  MasterCook  *" line, then its title, the "Recipe
// By", "Serving Size" and "Categories" fields, the ingredients in Amount,
// Measure and Ingredient columns under a rule of dashes, the directions, and
// after a "- - - -" rule labelled fields ("Source:", "Yield:", ...) with
// their values in quotes, the ratings, the notes and the nutrition. Only one
// recipe's lines are held at a time, at most kMaxRecipeLines of them
// (RecipeLines).
class MasterCookTextReader
{
public:
    static constexpr qsizetype kMaxRecipeLines = RecipeLines::kMaxLines;

    using RecipeHook = std::function<void(ImportedRecipe&)>;
    using ProblemHook = RecipeLines::ProblemHook;

    MasterCookTextReader(RecipeHook recipe, ProblemHook problem);
    // The gathered lines are handed back to this reader where it was made.
    MasterCookTextReader(const MasterCookTextReader&) = delete;
    MasterCookTextReader& operator=(const MasterCookTextReader&) = delete;

    void AddLine(QStringView line);
    void Finish();

    static bool IsHeader(QStringView line);
    // A rating on MasterCook's scale of 1 to 10 as one from -2 to 2.
    static int Rating(int outOfTen);
    // MasterCook's "H:MM" in the words the other imports use ("45 мин",
    // "1 ч 30 мин"); nothing for "0:00", any other text as it is.
    static QString Elapsed(const QString& text);

private:
    void Parse(const std::vector<QString>& lines, qint64 start);

    RecipeHook m_recipeHook;
    ProblemHook m_problemHook;
    RecipeLines m_recipe;
};
