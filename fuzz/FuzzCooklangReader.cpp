// Any text given to the Cooklang reader gives a recipe with a name (its
// file's when it has no title) whenever it gives one, with steps or
// ingredients, none of them empty.

#include "formats/CooklangReader.h"
#include "model/Recipe.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    ImportedRecipe recipe;
    if (!CooklangReader::Read(text, QStringLiteral("file"), &recipe))
        return 0;
    if (recipe.name.isEmpty() || (recipe.method.isEmpty() && recipe.ingredients.isEmpty()))
        std::abort();
    for (const QStringList* list : {&recipe.method, &recipe.ingredients})
        for (const QString& line : *list)
            if (line.trimmed().isEmpty())
                std::abort();
    RecipeNode record;
    recipe.MakeRecipe(record);
    return 0;
}
