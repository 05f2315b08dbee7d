/*
 * Turns a recipe record into plain strings, lists and picture bytes that an export can lay out
 * without knowing the record. From first works out which fields the extras lack, has NoteLines
 * look for just those in the notes, and then fills each field from the one place or the other.
 * What NoteLines leaves over becomes the notes, so a field found there is not shown twice.
 */
#include "formats/ExportedRecipe.h"

#include "formats/ExtrasText.h"
#include "formats/NoteLines.h"
#include "formats/PictureBytes.h"
#include "formats/SchemaRecipeReader.h"
#include "model/Recipe.h"

ExportedRecipe ExportedRecipe::From(const Recipe& recipe)
{
    ExportedRecipe out;
    out.name = NameOf(recipe);
    out.ingredients = LinesOf(recipe.m_strIngredients.UpToZero().ToString());
    out.method = LinesOf(recipe.m_strMethod.UpToZero().ToString());
    out.rating = recipe.m_nRating;
    // Stands in for a record without extras, so the code below reads the fields without testing
    // the pointer again.
    const RcpRecipeExtras none;
    const RcpRecipeExtras& extras = recipe.GetExtras() ? *recipe.GetExtras() : none;
    // A field the record holds itself is taken from there; a notes line an
    // import wrote for it before the records had it gives it otherwise.
    const qint32 minutes[] = {extras.m_nPrepMinutes, extras.m_nCookMinutes, extras.m_nTotalMinutes};
    // The three arrays run in step (preparation, cooking, total), and the loops below rely on the
    // same index in each.
    QString* const times[] = {&out.prepTime, &out.cookTime, &out.totalTime};
    const NoteLines::Field timeFields[] = {NoteLines::PrepTime, NoteLines::CookTime, NoteLines::TotalTime};
    // The extras read here give no author, so the notes are asked for it whatever the record
    // holds.
    unsigned fields = NoteLines::Bit(NoteLines::Author);
    if (extras.m_tags.isEmpty())
        fields |= NoteLines::Bit(NoteLines::Categories);
    if (extras.m_dServings == 0 && extras.m_strServingsUnit.isEmpty())
        fields |= NoteLines::Bit(NoteLines::Yield);
    if (extras.m_strSource.isEmpty())
        fields |= NoteLines::Bit(NoteLines::Source);
    for (int i = 0; i < 3; ++i)
        if (minutes[i] == 0)
            fields |= NoteLines::Bit(timeFields[i]);
    const QString notes = recipe.m_strNotes.UpToZero().ToString();
    const NoteLines lines(notes, fields);
    out.tags = extras.m_tags.isEmpty() ? lines.CategoryNames() : extras.m_tags;
    out.servings = ExtrasText::Servings(extras.m_dServings, extras.m_strServingsUnit);
    if (out.servings.isEmpty())
        out.servings = lines.Value(NoteLines::Yield).toString();
    out.source = extras.m_strSource.isEmpty() ? lines.Value(NoteLines::Source).toString() : extras.m_strSource;
    out.author = lines.Value(NoteLines::Author).toString();
    for (int i = 0; i < 3; ++i)
        *times[i] = minutes[i] ? ExtrasText::Minutes(minutes[i]) : lines.Value(timeFields[i]).toString();
    for (const QStringView line : lines.Others())
        out.notes.append(line.toString());
    for (const RcpPicture& picture : extras.m_pictures)
        out.pictures.push_back(PictureOf(picture));
    return out;
}

QStringList ExportedRecipe::LinesOf(const QString& text)
{
    QStringList lines;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        // Trimming also takes off the CR of a CR LF, so splitting at LF alone is enough.
        const QStringView tidy = line.trimmed();
        if (!tidy.isEmpty())
            lines.append(tidy.toString());
    }
    return lines;
}

ExportedRecipe::Picture ExportedRecipe::PictureOf(const RcpPicture& picture)
{
    QByteArray bytes = picture.Bytes();
    // A picture read short is dropped whole rather than written out broken. Its suffix and caption
    // stay, so the export can still name it.
    if (bytes.size() != picture.Size())
        bytes.clear();
    return {std::move(bytes), PictureBytes::Suffix(picture.m_strType), picture.m_strCaption};
}

QString ExportedRecipe::NameOf(const Recipe& recipe)
{
    return recipe.m_strName.UpToZero().ToString().simplified();
}

bool ExportedRecipe::IsAddress(QStringView text)
{
    return text.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QString ExportedRecipe::IsoTime(const QString& words)
{
    const QString iso = SchemaRecipeReader::IsoDuration(words);
    return iso.isEmpty() ? words : iso;
}
