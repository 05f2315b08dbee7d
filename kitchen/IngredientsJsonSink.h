#pragma once

#include "kitchen/IngredientsJsonLayout.h"
#include "kitchen/ScaleOptions.h"
#include "storage/CollectionSink.h"

#include <QByteArray>
#include <QStringList>

#include <memory>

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
// read.
//
// With workers, the recipes are laid out on that many threads of the sink's
// own: the texts of a few dozen recipes at a time go to a worker, and what
// the workers make is written to the buffer in the order of the read by one
// more thread, with a few batches under way at most; the buffer is not to be
// touched between Start and Finish then (its progress hook is called on that
// thread). A recipe with huge texts is laid out by the thread that hands it
// in, once everything before it is written, so that its JSON goes out piece
// by piece. Without workers, each recipe is laid out as it comes.
class IngredientsJsonSink : public CollectionSink
{
public:
    // servings: scale each recipe to this many instead of by options.factor
    // (0: by the factor); a recipe whose servings are unknown is not scaled then.
    IngredientsJsonSink(ExportBuffer& out, const ScaleOptions& options, double servings = 0, int workers = 0);
    // Stops the workers; what they had not written is dropped.
    ~IngredientsJsonSink() override;

    void Start();
    void BeginBook(const RcpBook& book, int depth) override;
    void AddRecipe(const Recipe& recipe) override;
    void EndBook() override;
    // Writes every recipe still under way; throws what laying one out threw.
    void Finish();

    // The workers IngredientsJsonSink is given for the machine: none on one core.
    static int WorkersForMachine();

private:
    class Workers;

    void BookChanged();

    ExportBuffer& m_out;
    IngredientsJsonLayout m_layout;
    QStringList m_path; // the open books, outermost first
    QByteArray m_bookJson; // m_path as a JSON array
    bool m_bFirst = true;
    std::unique_ptr<Workers> m_pWorkers;
};
