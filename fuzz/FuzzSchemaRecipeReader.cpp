// Any bytes given to the schema.org reader, as a web page when they start
// with '<', else as JSON-LD, give recipes with a name and problems at lines the
// input has. The recipes read, exported as JSON-LD and read back, give the
// same names, ingredients and methods. Imported as a page of a site, each
// recipe keeps only pictures the records take, and the pictures left to be
// fetched are web addresses of records it made.

#include "formats/FileImport.h"
#include "formats/JsonLdExport.h"
#include "formats/PictureBytes.h"
#include "formats/SchemaRecipeReader.h"
#include "model/RcpBook.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

QStringList Read(const QByteArray& bytes, bool page, RcpBookList* into)
{
    QStringList recipes;
    // A line ends at LF, CR LF or a CR alone, as the HTML parser counts.
    const qint64 lines = bytes.count('\n') + bytes.count('\r') - bytes.count("\r\n") + 1;
    RcpBook* book = into ? into->InsertNew(nullptr, false) : nullptr;
    SchemaRecipeReader reader(
        [&](SchemaRecipe& recipe) {
            if (recipe.name.isEmpty() || recipe.line < 1 || recipe.line > lines)
                std::abort();
            recipes.append(recipe.name + u'|' + recipe.ingredients.join(u'|') + u'|' + recipe.method.join(u'|'));
            if (book) {
                RecipeNode* node = book->m_recipes.InsertNew(nullptr, false);
                node->m_strName = recipe.name;
                node->m_strIngredients = recipe.ingredients.join(QLatin1String("\r\n"));
                node->m_strMethod = recipe.method.join(QLatin1String("\r\n"));
            }
        },
        [&](qint64 line, const QString& why, bool) {
            if (line < 1 || line > lines || why.isEmpty())
                std::abort();
        });
    if (page)
        reader.ReadHtml(bytes);
    else
        reader.ReadJson(bytes);
    return recipes;
}

bool Holds(const RcpBook& book, const Recipe* recipe)
{
    for (const RcpBookNode* chapter = book.m_chapters.m_pHead; chapter; chapter = chapter->m_pNext)
        if (Holds(*chapter, recipe))
            return true;
    for (const RecipeNode* node = book.m_recipes.m_pHead; node; node = node->m_pNext) {
        if (node != recipe)
            continue;
        if (node->GetExtras())
            for (const RcpPicture& picture : node->GetExtras()->m_pictures)
                if (PictureBytes::Type(picture.Bytes()) != picture.m_strType)
                    std::abort();
        return true;
    }
    return false;
}

void Import(const QByteArray& bytes)
{
    RcpBook book;
    try {
        const FileImport::Result result = FileImport::ReadBytes(bytes, QStringLiteral("https://example.org/page"),
                                                                QStringLiteral("utf-8"), book,
                                                                [](qint64, const QString&) {});
        for (const FileImport::PictureAddress& picture : result.pictures) {
            const QString scheme = picture.url.scheme();
            if ((scheme != QLatin1String("http") && scheme != QLatin1String("https")) || !Holds(book, picture.recipe))
                std::abort();
        }
    } catch (const std::bad_alloc&) {
        // More than its share of memory: refused, as it should be.
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const bool page = size > 0 && data[0] == '<';
    RcpBookList books;
    const QStringList recipes = Read(input, page, &books);

    QBuffer exported;
    exported.open(QIODevice::WriteOnly);
    WriteCollectionJsonLd(exported, books);
    if (Read(exported.data(), false, nullptr) != recipes)
        std::abort();
    Import(input);
    return 0;
}
