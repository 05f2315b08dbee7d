#pragma once

// What the targets of the readers of other programs' text exports share:
// any bytes, in cp1252, fed to the reader a line at a time, give recipes
// with a title at lines the input has, and problems there.

#include "formats/CodePage.h"
#include "formats/TextLines.h"
#include "model/Recipe.h"

#include <QBuffer>

#include <cstdint>
#include <cstdlib>

template <class Reader>
int FuzzTextReader(const uint8_t* data, size_t size)
{
    static const auto page = CodePage::Named(QStringLiteral("cp1252"));
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const qint64 lines = input.count('\n') + 1;
    Reader reader(
        [&](ImportedRecipe& recipe) {
            if (recipe.name.isEmpty() || recipe.line < 1 || recipe.line > lines || recipe.rating < -2 || recipe.rating > 2)
                std::abort();
            RecipeNode record;
            recipe.MakeRecipe(record);
        },
        [&](qint64 line, const QString& why, bool) {
            if (line < 1 || line > lines || why.isEmpty())
                std::abort();
        });
    QBuffer buffer;
    buffer.setData(input);
    buffer.open(QIODevice::ReadOnly);
    if (!TextLines::ReadAll(buffer, *page, [&](QStringView line) { reader.AddLine(line); }))
        std::abort();
    reader.Finish();
    return 0;
}
