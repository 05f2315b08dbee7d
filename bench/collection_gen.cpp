// Writes a generated collection of N recipes for the side-by-side benchmark
// (bench/compare.sh): PREFIX.tvl, the same recipes as UTF-8 text for ripgrep
// (PREFIX.txt, the text layout) and as CSV rows for an SQLite table
// (PREFIX.csv: book, chapter, name, ingredients, method, notes, rating).
// Given PICTURES and SIZE too, it writes only PREFIX.tvl, with PICTURES
// pictures of SIZE bytes spread evenly over the recipes: their bytes are
// made as the file is written, so memory does not grow with them.

#include "bench/CollectionGenerator.h"
#include "model/Crc32.h"
#include "model/RcpByteSource.h"
#include "storage/CollectionFile.h"
#include "storage/FileOrder.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

// Quotes every field, needed or not, because generated ingredients hold commas and line breaks
// that would otherwise split a row. A text of 5" pan comes out as "5"" pan".
QByteArray Csv(const QString& text)
{
    QByteArray field = text.toUtf8();
    // Inner quotes are doubled before the outer pair is added; the other way round, the enclosing
    // quotes would be doubled too.
    field.replace('"', "\"\"");
    return '"' + field + '"';
}

// Builds both exports in one walk over the books, so the text and the CSV hold the same recipes in
// the same order. Book and chapter names appear once as headings in the text but are repeated in
// each CSV row.
bool WriteFiles(const RcpBookList& books, const QString& prefix)
{
    QFile text(prefix + ".txt");
    QFile csv(prefix + ".csv");
    if (!text.open(QIODevice::WriteOnly) || !csv.open(QIODevice::WriteOnly))
        return false;
    QByteArray textBytes;
    QByteArray csvBytes;
    for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext) {
        book->m_strName.AppendUtf8(textBytes);
        textBytes += "\r\n\r\n";
        for (const RcpBookNode* chapter = book->m_chapters.m_pHead; chapter; chapter = chapter->m_pNext) {
            chapter->m_strName.AppendUtf8(textBytes);
            textBytes += "\r\n\r\n";
            for (const RecipeNode* r = chapter->m_recipes.m_pHead; r; r = r->m_pNext) {
                for (const RcpText* field : {&r->m_strName, &r->m_strIngredients, &r->m_strMethod, &r->m_strNotes}) {
                    field->AppendUtf8(textBytes);
                    textBytes += "\r\n";
                }
                textBytes += "\r\n";
                csvBytes += Csv(book->m_strName) + ',' + Csv(chapter->m_strName) + ',' + Csv(r->m_strName) + ','
                    + Csv(r->m_strIngredients) + ',' + Csv(r->m_strMethod) + ',' + Csv(r->m_strNotes) + ','
                    + QByteArray::number(r->m_nRating) + '\n';
            }
            // Both buffers are emptied together once the text passes 16 MiB (1 << 24 bytes). The
            // test runs after a whole chapter, so a buffer can exceed that by one chapter's text.
            if (textBytes.size() > (1 << 24)) {
                text.write(textBytes);
                csv.write(csvBytes);
                textBytes.clear();
                csvBytes.clear();
            }
        }
    }
    // Writes what is left since the last flush. An empty remainder passes, as 0 equals 0.
    return text.write(textBytes) == textBytes.size() && csv.write(csvBytes) == csvBytes.size();
}

// Pictures that exist only as they are read: picture i is SIZE bytes of a
// pattern of its own (incompressible enough to stand for JPEG data).
class GeneratedPictures : public RcpByteSource
{
public:
    GeneratedPictures(qint64 count, qint64 size) : m_nCount(count), m_nSize(size) {}
    qint64 Size() const override { return m_nCount * m_nSize; }
    bool ReadAt(qint64 offset, char* data, qint64 size) const override
    {
        for (qint64 i = 0; i < size; ++i) {
            quint64 x = quint64(offset + i) * 0x9E3779B97F4A7C15ull;
            x ^= x >> 29;
            data[i] = char(x * 0xBF58476D1CE4E5B9ull >> 56);
        }
        return true;
    }

private:
    qint64 m_nCount;
    qint64 m_nSize;
};

void AddPictures(RcpBookList& books, int recipes, qint64 count, qint64 size)
{
    const auto source = std::make_shared<GeneratedPictures>(count, size);
    const qint64 every = std::max<qint64>(1, recipes / count);
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    qint64 placed = 0;
    qint64 b = 0;
    qint64 r = 0;
    for (RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
        WalkInFileOrder(
            *book, b, r, [](qint64, RcpBook&) {},
            [&](qint64 n, Recipe& recipe) {
                if (n % every != 0 || placed >= count)
                    return;
                const qint64 offset = placed++ * size;
                source->ReadAt(offset, bytes.data(), size);
                RcpRecipeExtras extras;
                extras.m_tags << QStringLiteral("фото");
                extras.m_pictures.push_back(RcpPicture::InSource(QStringLiteral("image/jpeg"), source, offset, size,
                                                                 Crc32(bytes.constData(), size)));
                recipe.SetExtras(&extras);
            });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    const int recipes = args.size() == 3 || args.size() == 5 ? args.at(1).toInt(&ok) : 0;
    if (!ok || recipes <= 0) {
        std::fprintf(stderr, "usage: collection_gen N PREFIX [PICTURES SIZE]\n");
        return 2;
    }
    RcpBookList books;
    CollectionGenerator::Fill(books, recipes);
    if (args.size() == 5) {
        AddPictures(books, recipes, args.at(3).toLongLong(), args.at(4).toLongLong());
        try {
            WriteCollectionFile(args.at(2) + ".tvl", books);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "collection_gen: %s\n", e.what());
            return 1;
        }
        return 0;
    }
    try {
        WriteCollectionFile(args.at(2) + ".tvl", books);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "collection_gen: %s\n", e.what());
        return 1;
    }
    return WriteFiles(books, args.at(2)) ? 0 : 1;
}
