/*
 * Spreads an imported recipe over a record's own fields, its extras and its notes. Servings and
 * times that parse go into the extras; those that do not are kept as labelled note lines in their
 * original wording. Extras and note lines gather in locals and reach the record once complete.
 * Lines and Words are separate helpers that tidy raw text.
 */
#include "formats/ImportedRecipe.h"

#include "formats/ExtrasText.h"
#include "formats/NoteLines.h"
#include "formats/PictureBytes.h"
#include "model/Recipe.h"

namespace {

const QLatin1String kBreak("\r\n");

} // namespace

void ImportedRecipe::MakeRecipe(Recipe& recipe) const
{
    recipe.m_strName = name;
    recipe.m_strIngredients = ingredients.join(kBreak);
    recipe.m_strMethod = method.join(kBreak);
    RcpRecipeExtras extras;
    QStringList lines;
    // Empty texts add no line, so optional fields can be passed unchecked.
    const auto note = [&](NoteLines::Field field, const QString& text) {
        if (!text.isEmpty())
            lines.append(NoteLines::Line(field, text));
    };
    // replace edits in place, so it works on a copy and the member keeps its text.
    note(NoteLines::Description, QString(description).replace(u'\n', kBreak));
    if (!servings.isEmpty() && !ExtrasText::ParseServings(servings, &extras.m_dServings, &extras.m_strServingsUnit))
        note(NoteLines::Yield, servings);
    const std::pair<const QString*, NoteLines::Field> times[] = {
        {&prepTime, NoteLines::PrepTime}, {&cookTime, NoteLines::CookTime}, {&totalTime, NoteLines::TotalTime}};
    // Runs parallel to times: an index must mean the same field in both arrays.
    qint32* const minutes[] = {&extras.m_nPrepMinutes, &extras.m_nCookMinutes, &extras.m_nTotalMinutes};
    for (int i = 0; i < 3; ++i) {
        const QString& text = *times[i].first;
        if (text.isEmpty())
            continue;
        // Only a negative result means unreadable; zero is stored as minutes.
        const qint32 read = ExtrasText::ParseMinutes(text);
        if (read < 0)
            note(times[i].second, text);
        else
            *minutes[i] = read;
    }
    note(NoteLines::Author, author);
    // The address is the source; a book, a person or a site named beside it
    // stays a line of its own.
    extras.m_strSource = url.isEmpty() ? source : url;
    // Without an address the name is already the source, and a name equal to the address would
    // only repeat it.
    if (!url.isEmpty() && source != url)
        note(NoteLines::Source, source);
    for (const QString& tag : tags) {
        const QString tidy = tag.simplified();
        // Compared after tidying, so " soup " and "soup" become one tag at the place of the first.
        if (!tidy.isEmpty() && !extras.m_tags.contains(tidy))
            extras.m_tags.append(tidy);
    }
    if (!cookware.isEmpty())
        lines.append(QStringLiteral("Посуда: ") + cookware);
    if (!nutrition.isEmpty())
        lines.append(QStringLiteral("Пищевая ценность: ") + QString(nutrition).replace(u'\n', kBreak));
    lines += notes;
    recipe.m_strNotes = lines.join(kBreak);
    recipe.m_nRating = qint16(qBound(-2, rating, 2));
    // Bytes of another kind than the records take are left out.
    for (const Picture& picture : pictures) {
        const QString type = PictureBytes::Type(picture.bytes);
        if (!type.isEmpty())
            extras.m_pictures.push_back(RcpPicture::FromBytes(type, picture.bytes, picture.caption));
    }
    // Must follow the last change to extras, which is moved from here.
    recipe.SetExtras(std::move(extras));
}

QStringList ImportedRecipe::Lines(const QString& text)
{
    QStringList lines;
    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QString tidy = line.toString().simplified();
        if (!tidy.isEmpty())
            lines.append(tidy);
    }
    return lines;
}

QString ImportedRecipe::Words(std::initializer_list<QString> parts)
{
    QStringList words;
    for (const QString& part : parts)
        if (!part.isEmpty())
            words.append(part);
    return words.join(u' ');
}
