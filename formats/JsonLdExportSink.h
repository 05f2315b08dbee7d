#pragma once

#include "storage/CollectionSink.h"

#include <QStringList>

#include <functional>

class ExportBuffer;

// Lays out a collection as the schema.org array as its records come, in the
// tree's order, each recipe with the name of the book or chapter holding it
// as its category. Start opens the array, Finish closes it.
class JsonLdExportSink : public CollectionSink
{
public:
    explicit JsonLdExportSink(ExportBuffer& out);

    // Puts a recipe's pictures where they can be named and gives their
    // addresses (AppendRecipeJsonLd); without one they go into the objects
    // as data: addresses.
    using PictureHook = std::function<QStringList(const Recipe& recipe)>;
    void SetPictureHook(PictureHook hook) { m_pictureHook = std::move(hook); }

    void Start();
    void BeginBook(const RcpBook& book, int depth) override;
    void AddRecipe(const Recipe& recipe) override;
    void EndBook() override;
    void Finish();

private:
    ExportBuffer& m_out;
    bool m_bFirst = true;
    PictureHook m_pictureHook;
    // The names of the open books, innermost last.
    QStringList m_names;
};
