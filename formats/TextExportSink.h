#pragma once

#include "storage/CollectionSink.h"

class ExportBuffer;

// Lays out books and recipes in the plain-text layouts as they come: a book's
// or chapter's name and an empty line when it begins, each recipe as it
// comes. Given a collection in the order a read gives it, that is the text
// of the whole.
class TextExportSink : public CollectionSink
{
public:
    explicit TextExportSink(ExportBuffer& out);

    void BeginBook(const RcpBook& book, int depth) override;
    void AddRecipe(const Recipe& recipe) override;
    void EndBook() override;

private:
    ExportBuffer& m_out;
};
