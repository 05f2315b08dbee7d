#pragma once

#include "formats/ImportedRecipe.h"
#include "formats/RecipeLines.h"

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

// Reads RezKonv text, the German kin of Meal-Master, a line at a time: a
// recipe starts at a header of equals signs and some text ("=====  REZKONV-
// Rezept - ..."), has "Titel:", "Kategorien:" and "Menge:" lines, the
// ingredients with their section lines ("===== TEIG =====") and "-"
// continuation lines, a "QUELLE" section naming the source, the
// directions, and ends at a line of equals signs alone. Only one recipe's
// lines are held, at most kMaxRecipeLines of them (RecipeLines).
class RezKonvReader
{
public:
    static constexpr qsizetype kMaxRecipeLines = RecipeLines::kMaxLines;

    using RecipeHook = std::function<void(ImportedRecipe&)>;
    using ProblemHook = RecipeLines::ProblemHook;

    RezKonvReader(RecipeHook recipe, ProblemHook problem);
    // The gathered lines are handed back to this reader where it was made.
    RezKonvReader(const RezKonvReader&) = delete;
    RezKonvReader& operator=(const RezKonvReader&) = delete;

    void AddLine(QStringView line);
    void Finish();

    // A header that says it is RezKonv's, or whose next line is the title:
    // how a file is told to be one.
    static bool IsHeader(QStringView line, QStringView next);

private:
    void Parse(const std::vector<QString>& lines, qint64 start);

    RecipeHook m_recipeHook;
    ProblemHook m_problemHook;
    RecipeLines m_recipe;
};
