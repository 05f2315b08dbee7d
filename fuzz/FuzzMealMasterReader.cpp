// Any bytes given to the Meal-Master reader, as UTF-8 or as code page 1251
// (the first byte chooses), give recipes with a title and problems at lines
// the input has. The recipes read, exported as Meal-Master again and read
// back, give the same titles and ratings; each recipe becomes a record as an
// import makes it, its categories and yield its tags and servings, which the
// export writes back.

#include "formats/CodePage.h"
#include "formats/ExportBuffer.h"
#include "formats/ImportedRecipe.h"
#include "formats/MealMasterExport.h"
#include "formats/MealMasterReader.h"
#include "model/RcpBook.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

namespace {

QStringList Read(const QByteArray& bytes, const CodePage& page, RcpBookList* into)
{
    QStringList titles;
    // Lines end at LF, CR LF or a CR alone.
    qint64 lines = 1;
    for (qsizetype i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' || (bytes[i] == '\r' && (i + 1 == bytes.size() || bytes[i + 1] != '\n')))
            ++lines;
    RcpBook* book = into ? into->InsertNew(nullptr, false) : nullptr;
    MealMasterReader reader(
        page,
        [&](MealMasterRecipe& recipe) {
            if (recipe.title.isEmpty() || recipe.line < 1 || recipe.line > lines)
                std::abort();
            if (recipe.rating < -2 || recipe.rating > 2)
                std::abort();
            titles.append(recipe.title.simplified() + u'|' + QString::number(recipe.rating));
            if (book) {
                ImportedRecipe imported;
                imported.name = recipe.title;
                imported.ingredients = recipe.ingredients;
                imported.method = recipe.method;
                imported.notes = recipe.notes;
                imported.tags = recipe.categories;
                imported.servings = recipe.yield;
                imported.rating = recipe.rating;
                imported.MakeRecipe(*book->m_recipes.InsertNew(nullptr, false));
            }
        },
        [&](qint64 line, const QString& why) {
            if (line < 1 || line > lines || why.isEmpty())
                std::abort();
        });
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    if (!reader.ReadAll(buffer))
        std::abort();
    return titles;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto utf8 = CodePage::Named(QStringLiteral("utf-8"));
    static const auto cp1251 = CodePage::Named(QStringLiteral("cp1251"));
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const CodePage& page = size > 0 && (data[0] & 1) ? *cp1251 : *utf8;
    RcpBookList books;
    const QStringList titles = Read(input, page, &books);

    QBuffer exported;
    exported.open(QIODevice::WriteOnly);
    WriteCollectionMealMaster(exported, books, *utf8);
    if (Read(exported.data(), *utf8, nullptr) != titles)
        std::abort();
    return 0;
}
