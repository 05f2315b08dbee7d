#pragma once

#include "storage/CollectionSink.h"

class ExportBuffer;

// Lays out a collection in the JSON layout as its records come: each book
// opens its object and chapter list when it begins, its recipe list with its
// first recipe (or its end), and closes at its end. Start opens the whole,
// Finish closes it.
class JsonExportSink : public CollectionSink
{
public:
    explicit JsonExportSink(ExportBuffer& out);

    void Start();
    void BeginBook(const RcpBook& book, int depth) override;
    void AddRecipe(const Recipe& recipe) override;
    void EndBook() override;
    void Finish();

private:
    // The last record seen tells what comes between it and the next: a book
    // that follows an ended one is its sibling, a recipe that follows a
    // book's beginning or end is the first of its book.
    enum class Last { nothing, begin, recipe, end };

    ExportBuffer& m_out;
    Last m_last = Last::nothing;
};
