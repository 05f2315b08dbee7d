// Any bytes given to the Paprika reader, as an archive when they start as a
// zip does, else as one recipe's gzip data, give recipes with a name and a
// rating from -2 to 2 and problems that say something, whatever the sizes,
// names and CRCs inside claim.

#include "formats/PaprikaReader.h"
#include "formats/ZipArchive.h"
#include "model/Recipe.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    PaprikaReader reader(
        [](ImportedRecipe& recipe) {
            if (recipe.name.isEmpty() || recipe.rating < -2 || recipe.rating > 2)
                std::abort();
            RecipeNode record;
            recipe.MakeRecipe(record);
        },
        [](const QString& why, bool) {
            if (why.isEmpty())
                std::abort();
        });
    if (ZipArchive::IsZip(input)) {
        QBuffer buffer;
        buffer.setData(input);
        buffer.open(QIODevice::ReadOnly);
        reader.ReadArchive(buffer);
    } else {
        reader.ReadRecipe(input);
    }
    return 0;
}
