#pragma once

#include "storage/CollectionSink.h"

class Archive;

// Writes what it is handed in the collection format: the one writer of
// collection files, for records in memory and for a file copied as it is read
// (the texts of either go out as they are held). Tells the archive's progress
// hook as it goes. The extras of records in memory are written after the
// books by WriteExtension; those of a file copied as it is read by copying
// its extension at its end.
class CollectionWriterSink : public CollectionSink
{
public:
    explicit CollectionWriterSink(Archive& ar) : m_ar(ar) {}

    void BeginCollection(qint32 books) override;
    void BeginBook(const RcpBook& book, int depth) override;
    void ChapterCount(qint32 chapters) override;
    void RecipeCount(qint32 recipes) override;
    void AddRecipe(const Recipe& recipe) override;
    void EndBook() override {}
    // A collection copied as it is read takes its extension along.
    void EndCollection(const CollectionExtension::Origin& origin) override;

private:
    Archive& m_ar;
};
