/*
 * Turns each sink call straight into archive writes, so the file is well formed only when the
 * calls come in the sink's order with true counts.
 */
#include "storage/CollectionWriterSink.h"

#include "storage/Archive.h"
#include "storage/CollectionFile.h"
#include "storage/CollectionReader.h"
#include "storage/ExtensionWriter.h"

namespace {

constexpr quint8 kVersion = 1;

} // namespace

void CollectionWriterSink::BeginCollection(qint32 books)
{
    // Four magic bytes, one version byte and a four-byte count, in the order ReadCollection takes
    // them.
    m_ar.Write(CollectionReader::kMagic, sizeof CollectionReader::kMagic);
    m_ar.WriteByte(kVersion);
    m_ar.WriteDWord(quint32(books));
}

void CollectionWriterSink::BeginBook(const RcpBook& book, int)
{
    m_ar.Tick();
    m_ar.WriteText(book.m_strName);
}

void CollectionWriterSink::ChapterCount(qint32 chapters)
{
    m_ar.WriteDWord(quint32(chapters));
}

// EndBook writes nothing, so this count alone tells a reader where the book ends.
void CollectionWriterSink::RecipeCount(qint32 recipes)
{
    m_ar.WriteDWord(quint32(recipes));
}

void CollectionWriterSink::AddRecipe(const Recipe& recipe)
{
    WriteRecipeRecord(m_ar, recipe);
    m_ar.Tick();
}

void CollectionWriterSink::EndCollection(const CollectionExtension::Origin& origin)
{
    ExtensionWriter writer(m_ar);
    writer.CopyFrom(origin);
    writer.Finish();
}
