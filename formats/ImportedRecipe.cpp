#include "formats/ImportedRecipe.h"

#include "formats/NoteLines.h"
#include "model/Recipe.h"

namespace {

const QLatin1String kBreak("\r\n");

} // namespace

void ImportedRecipe::MakeRecipe(Recipe& recipe) const
{
    recipe.m_strName = name;
    recipe.m_strIngredients = ingredients.join(kBreak);
    recipe.m_strMethod = method.join(kBreak);
    QStringList lines;
    const auto note = [&](NoteLines::Field field, const QString& text) {
        if (!text.isEmpty())
            lines.append(NoteLines::Line(field, text));
    };
    note(NoteLines::Description, QString(description).replace(u'\n', kBreak));
    note(NoteLines::Yield, servings);
    note(NoteLines::PrepTime, prepTime);
    note(NoteLines::CookTime, cookTime);
    note(NoteLines::TotalTime, totalTime);
    note(NoteLines::Author, author);
    // A source by name stays a line of its own; the address is the one the
    // exports take for the recipe's url.
    note(NoteLines::Source, source);
    if (url != source)
        note(NoteLines::Source, url);
    note(NoteLines::Categories, tags.join(QLatin1String(", ")));
    if (!cookware.isEmpty())
        lines.append(QStringLiteral("Посуда: ") + cookware);
    if (!nutrition.isEmpty())
        lines.append(QStringLiteral("Пищевая ценность: ") + QString(nutrition).replace(u'\n', kBreak));
    lines += notes;
    recipe.m_strNotes = lines.join(kBreak);
    recipe.m_nRating = qint16(qBound(-2, rating, 2));
    // The records have no pictures yet: the picture is left out.
}
