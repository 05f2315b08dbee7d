#pragma once

#include "kitchen/IngredientLine.h"
#include "kitchen/ScaleOptions.h"
#include "kitchen/ShownText.h"
#include "storage/CollectionSink.h"

#include <QStringList>

class ExportBuffer;

// Lays out what the reader makes of each recipe as it comes, as UTF-8 JSON:
// {"recipes":[{"book":[book, chapter, ...],"name":…,"servings":{"amount":4,
// "text":"4 порции"} or null,"lines":[{"text":…,"kind":"ingredient",
// "amount":{"min":2,"max":3} or null,"unit":"tbsp" or null,"item":…,
// "comment":…,"scalable":true,"shown":…}],"method":…,"timers":[{"text":
// "10-15 минут","seconds":{"min":600,"max":900}}]}]}. "text" is the line as
// stored, "amount" and "unit" what it says, "shown" and "method" what the
// recipe pane shows for the options, "timers" the times in the method. Numbers are written in full (the
// shortest form that reads back the same). Recipes come in the order of the
// read, one at a time.
class IngredientsJsonSink : public CollectionSink
{
public:
    // servings: scale each recipe to this many instead of by options.factor
    // (0: by the factor); a recipe whose servings are unknown is not scaled then.
    IngredientsJsonSink(ExportBuffer& out, const ScaleOptions& options, double servings = 0);

    void Start();
    void BeginBook(const RcpBook& book, int depth) override;
    void AddRecipe(const Recipe& recipe) override;
    void EndBook() override;
    void Finish();

    // A number as JSON writes it in full: 0.3333333333333333, 4, 2.5.
    static void AppendNumber(ExportBuffer& out, double value);

private:
    ExportBuffer& m_out;
    ScaleOptions m_options;
    double m_servings;
    QStringList m_path; // the open books, outermost first
    bool m_bFirst = true;
    // Reused for each recipe and line.
    QString m_strText;
    IngredientLine m_line;
    ShownText m_shown;
};
