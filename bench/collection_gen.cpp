// Writes a generated collection of N recipes for the side-by-side benchmark
// (bench/compare.sh): PREFIX.tvl, the same recipes as UTF-8 text for ripgrep
// (PREFIX.txt, the text layout) and as CSV rows for an SQLite table
// (PREFIX.csv: book, chapter, name, ingredients, method, notes, rating).

#include "bench/CollectionGenerator.h"
#include "storage/CollectionFile.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

namespace {

QByteArray Csv(const QString& text)
{
    QByteArray field = text.toUtf8();
    field.replace('"', "\"\"");
    return '"' + field + '"';
}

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
            if (textBytes.size() > (1 << 24)) {
                text.write(textBytes);
                csv.write(csvBytes);
                textBytes.clear();
                csvBytes.clear();
            }
        }
    }
    return text.write(textBytes) == textBytes.size() && csv.write(csvBytes) == csvBytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool ok = false;
    const int recipes = args.size() == 3 ? args.at(1).toInt(&ok) : 0;
    if (!ok || recipes <= 0) {
        std::fprintf(stderr, "usage: collection_gen N PREFIX\n");
        return 2;
    }
    RcpBookList books;
    CollectionGenerator::Fill(books, recipes);
    try {
        WriteCollectionFile(args.at(2) + ".tvl", books);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "collection_gen: %s\n", e.what());
        return 1;
    }
    return WriteFiles(books, args.at(2)) ? 0 : 1;
}
