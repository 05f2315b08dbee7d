// Any bytes given to the schema.org reader, as a web page when they start
// with '<', else as JSON-LD, give recipes with a name and problems at lines the
// input has. The recipes read, exported as JSON-LD and read back, give the
// same names, ingredients and methods.

#include "formats/FileImport.h"
#include "formats/JsonLdExport.h"
#include "formats/SchemaRecipeReader.h"
#include "model/RcpBook.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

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
    return 0;
}
