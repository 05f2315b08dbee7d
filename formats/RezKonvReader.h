#pragma once

#include "formats/ImportedRecipe.h"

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
// lines are held, at most kMaxRecipeLines of them.
class RezKonvReader
{
public:
    static constexpr qsizetype kMaxRecipeLines = 20000;

    using RecipeHook = std::function<void(ImportedRecipe&)>;
    // A line (from 1), what went wrong there, and whether a recipe was lost with it.
    using ProblemHook = std::function<void(qint64 line, const QString& why, bool lost)>;

    RezKonvReader(RecipeHook recipe, ProblemHook problem);

    void AddLine(QStringView line);
    void Finish();

    // A header that says it is RezKonv's, or whose next line is the title:
    // how a file is told to be one.
    static bool IsHeader(QStringView line, QStringView next);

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
