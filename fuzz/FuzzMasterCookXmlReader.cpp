// Any bytes given to the reader of MasterCook's XML, decoded as cp1252 or
// read as the document declares (the first byte chooses), give recipes with
// a name and problems that say something.

#include "formats/CodePage.h"
#include "formats/MasterCookXmlReader.h"
#include "model/Recipe.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto page = CodePage::Named(QStringLiteral("cp1252"));
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    MasterCookXmlReader reader(
        [](ImportedRecipe& recipe) {
            if (recipe.name.isEmpty() || recipe.rating < -2 || recipe.rating > 2)
                std::abort();
            RecipeNode record;
            recipe.MakeRecipe(record);
        },
        [](qint64, const QString& why, bool) {
            if (why.isEmpty())
                std::abort();
        });
    QBuffer buffer;
    buffer.setData(input);
    buffer.open(QIODevice::ReadOnly);
    reader.Read(buffer, size > 0 && (data[0] & 1) ? page.get() : nullptr);
    return 0;
}
