#include "formats/ExportedRecipe.h"

#include "formats/NoteLines.h"
#include "formats/SchemaRecipeReader.h"
#include "model/Recipe.h"

namespace {

// The lines of a text that hold more than blanks, trimmed.
QStringList LinesOf(const RcpText& text)
{
    QStringList lines;
    const QString all = text.UpToZero().ToString();
    for (const QStringView line : QStringView(all).split(u'\n')) {
        const QStringView tidy = line.trimmed();
        if (!tidy.isEmpty())
            lines.append(tidy.toString());
    }
    return lines;
}

} // namespace

ExportedRecipe ExportedRecipe::From(const Recipe& recipe)
{
    ExportedRecipe out;
    out.name = recipe.m_strName.UpToZero().ToString().simplified();
    out.ingredients = LinesOf(recipe.m_strIngredients);
    out.method = LinesOf(recipe.m_strMethod);
    out.rating = recipe.m_nRating;
    const QString notes = recipe.m_strNotes.UpToZero().ToString();
    const unsigned fields = NoteLines::Bit(NoteLines::Yield) | NoteLines::Bit(NoteLines::PrepTime)
        | NoteLines::Bit(NoteLines::CookTime) | NoteLines::Bit(NoteLines::TotalTime)
        | NoteLines::Bit(NoteLines::Author) | NoteLines::Bit(NoteLines::Source)
        | NoteLines::Bit(NoteLines::Categories);
    const NoteLines lines(notes, fields);
    out.tags = lines.CategoryNames();
    out.servings = lines.Value(NoteLines::Yield).toString();
    out.source = lines.Value(NoteLines::Source).toString();
    out.author = lines.Value(NoteLines::Author).toString();
    out.prepTime = lines.Value(NoteLines::PrepTime).toString();
    out.cookTime = lines.Value(NoteLines::CookTime).toString();
    out.totalTime = lines.Value(NoteLines::TotalTime).toString();
    for (const QStringView line : lines.Others())
        out.notes.append(line.toString());
    return out;
}

QString ExportedRecipe::IsoTime(const QString& words)
{
    const QString iso = SchemaRecipeReader::IsoDuration(words);
    return iso.isEmpty() ? words : iso;
}
