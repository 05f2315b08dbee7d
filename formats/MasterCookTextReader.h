#pragma once

#include "formats/ImportedRecipe.h"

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
// recipe's lines are held at a time, at most kMaxRecipeLines of them.
class MasterCookTextReader
{
public:
    static constexpr qsizetype kMaxRecipeLines = 20000;

    using RecipeHook = std::function<void(ImportedRecipe&)>;
    // A line (from 1), what went wrong there, and whether a recipe was lost with it.
    using ProblemHook = std::function<void(qint64 line, const QString& why, bool lost)>;

    MasterCookTextReader(RecipeHook recipe, ProblemHook problem);

    void AddLine(QStringView line);
    void Finish();

    static bool IsHeader(QStringView line);
    // A rating on MasterCook's scale of 1 to 10 as one from -2 to 2.
    static int Rating(int outOfTen);
    // MasterCook's "H:MM" in the words the other imports use ("45 мин",
    // "1 ч 30 мин"); nothing for "0:00", any other text as it is.
    static QString Elapsed(const QString& text);

private:
    void Parse();

    RecipeHook m_recipeHook;
    ProblemHook m_problemHook;
    qint64 m_nLine = 0;
    qint64 m_nStart = 0;
    bool m_bInRecipe = false;
    bool m_bCut = false;
    std::vector<QString> m_lines;
};
