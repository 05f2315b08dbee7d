#include "formats/JsonLdExport.h"

#include "formats/ExportBuffer.h"
#include "formats/ExportedRecipe.h"
#include "formats/ExtrasText.h"
#include "formats/JsonExport.h"
#include "formats/JsonLdExportSink.h"
#include "formats/NoteLines.h"
#include "formats/PictureBytes.h"
#include "formats/SchemaRecipeReader.h"

#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <cstring>

namespace {

bool StartsTag(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'/' || c == u'!' || c == u'?';
}

bool StartsEntity(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'#';
}

// The text with each '<' or '&' that a reader would take for HTML written
// as an entity; "salt & pepper" and "a < b" stay as they are.
QString Escaped(QStringView text)
{
    QString out;
    qsizetype done = 0;
    // The test needs the next character, so the loop stops one short of the end and a final '<' or
    // '&' stays as it is. "R&B" becomes "R&amp;B".
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const QChar c = text[i];
        const bool tag = c == u'<' && StartsTag(text[i + 1]);
        if (!tag && !(c == u'&' && StartsEntity(text[i + 1])))
            continue;
        out += text.mid(done, i - done);
        out += tag ? QLatin1String("&lt;") : QLatin1String("&amp;");
        done = i + 1;
    }
    // After a replacement done is at least 1, so 0 means that nothing was escaped.
    if (done == 0)
        return text.toString();
    out += text.mid(done);
    return out;
}

void AppendText(ExportBuffer& out, QStringView text)
{
    AppendJsonString(out, Escaped(text));
}

// Calls visit with each line of a text that holds more than spaces.
template <class Visit>
void ForEachLine(const QString& text, Visit visit)
{
    const QStringView all(text);
    qsizetype start = 0;
    // A last line without a line break ends at the text's size, which puts start past it and ends
    // the loop.
    while (start <= all.size()) {
        qsizetype end = all.indexOf(u'\n', start);
        if (end < 0)
            end = all.size();
        const QStringView line = all.mid(start, end - start).trimmed();
        if (!line.isEmpty())
            visit(line);
        start = end + 1;
    }
}

// A list of names under key: one text, or an array when there are more or
// a name holds a comma that would split it.
void AppendNames(ExportBuffer& out, const char* key, const QStringList& names)
{
    if (names.isEmpty())
        return;
    out.AppendLiteral(",\"");
    out.Append(key, qsizetype(std::strlen(key)));
    out.AppendLiteral("\":");
    if (names.size() == 1 && !names.first().contains(u',')) {
        AppendText(out, names.first());
        return;
    }
    out.AppendLiteral("[");
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (i > 0)
            out.AppendLiteral(",");
        AppendText(out, names[i]);
    }
    out.AppendLiteral("]");
}

// The category is the chapter's name; the recipe's tags but that one are
// its keywords, or where it has none those of a notes line "Категории: ...".
void AppendCategories(ExportBuffer& out, const QString& category, const NoteLines& lines, const QStringList& tags)
{
    AppendNames(out, "recipeCategory", category.isEmpty() ? QStringList() : QStringList{category});
    QStringList keywords;
    for (const QString& tag : tags.isEmpty() ? lines.CategoryNames() : tags)
        if (tag != category && !keywords.contains(tag))
            keywords.append(tag);
    AppendNames(out, "keywords", keywords);
}

// The pictures under image: the addresses given, or each as a data: address;
// one with a caption as an ImageObject. A picture whose bytes can no longer
// be read is left out.
void AppendImages(ExportBuffer& out, const std::vector<RcpPicture>& pictures, const QStringList* addresses)
{
    const qsizetype count = addresses ? std::min<qsizetype>(addresses->size(), qsizetype(pictures.size()))
                                      : qsizetype(pictures.size());
    bool first = true;
    for (qsizetype i = 0; i < count; ++i) {
        const RcpPicture& picture = pictures[size_t(i)];
        QByteArray data;
        if (addresses && addresses->at(i).isEmpty())
            continue;
        if (!addresses) {
            const QByteArray bytes = picture.Bytes();
            if (bytes.isEmpty() || bytes.size() != picture.Size())
                continue;
            data = PictureBytes::DataAddress(picture.m_strType, bytes);
        }
        if (first)
            out.AppendLiteral(",\"image\":[");
        else
            out.AppendLiteral(",");
        first = false;
        if (!picture.m_strCaption.isEmpty())
            out.AppendLiteral("{\"@type\":\"ImageObject\",\"url\":");
        if (addresses) {
            AppendText(out, addresses->at(i));
        } else {
            // Base64 and the type hold nothing a JSON string escapes.
            out.AppendLiteral("\"");
            out.Append(data.constData(), data.size());
            out.AppendLiteral("\"");
        }
        if (!picture.m_strCaption.isEmpty()) {
            out.AppendLiteral(",\"caption\":");
            AppendText(out, picture.m_strCaption);
            out.AppendLiteral("}");
        }
    }
    if (!first)
        out.AppendLiteral("]");
}

void AppendField(ExportBuffer& out, const char* key, QStringView text)
{
    if (text.isEmpty())
        return;
    out.AppendLiteral(",\"");
    out.Append(key, qsizetype(std::strlen(key)));
    out.AppendLiteral("\":");
    AppendText(out, text);
}

void AppendDuration(ExportBuffer& out, const char* key, QStringView words)
{
    const QString iso = SchemaRecipeReader::IsoDuration(words);
    AppendField(out, key, iso.isEmpty() ? words : QStringView(iso));
}

} // namespace

void AppendRecipeJsonLd(ExportBuffer& out, const Recipe& recipe, const QString& category, const QStringList* pictures)
{
    out.AppendLiteral("{\"@context\":\"https://schema.org\",\"@type\":\"Recipe\",\"name\":");
    AppendText(out, recipe.m_strName.ToString().simplified());
    const RcpRecipeExtras none;
    const RcpRecipeExtras& extras = recipe.GetExtras() ? *recipe.GetExtras() : none;
    const bool servings = extras.m_dServings != 0 || !extras.m_strServingsUnit.isEmpty();
    // What an import put into labelled notes lines goes back into its
    // fields, where the record has none of its own; the rest of the notes
    // is the description.
    unsigned fields = ~0u;
    if (!extras.m_tags.isEmpty())
        fields &= ~NoteLines::Bit(NoteLines::Categories);
    if (servings)
        fields &= ~NoteLines::Bit(NoteLines::Yield);
    if (!extras.m_strSource.isEmpty())
        fields &= ~NoteLines::Bit(NoteLines::Source);
    if (extras.m_nPrepMinutes)
        fields &= ~NoteLines::Bit(NoteLines::PrepTime);
    if (extras.m_nCookMinutes)
        fields &= ~NoteLines::Bit(NoteLines::CookTime);
    if (extras.m_nTotalMinutes)
        fields &= ~NoteLines::Bit(NoteLines::TotalTime);
    const QString notes = recipe.m_strNotes.ToString();
    const NoteLines lines(notes, fields);
    AppendCategories(out, category, lines, extras.m_tags);
    QString description;
    for (const QStringView line : lines.Others()) {
        if (!description.isEmpty())
            description += u'\n';
        description += line;
    }
    AppendField(out, "description", description);
    AppendImages(out, extras.m_pictures, pictures);
    AppendField(out, "recipeYield",
                servings ? ExtrasText::Servings(extras.m_dServings, extras.m_strServingsUnit)
                         : lines.Value(NoteLines::Yield).toString());
    const std::pair<const char*, qint32> times[] = {{"prepTime", extras.m_nPrepMinutes},
                                                    {"cookTime", extras.m_nCookMinutes},
                                                    {"totalTime", extras.m_nTotalMinutes}};
    const NoteLines::Field timeFields[] = {NoteLines::PrepTime, NoteLines::CookTime, NoteLines::TotalTime};
    for (int i = 0; i < 3; ++i) {
        if (times[i].second)
            AppendField(out, times[i].first, ExtrasText::IsoMinutes(times[i].second));
        else
            AppendDuration(out, times[i].first, lines.Value(timeFields[i]));
    }
    if (!lines.Value(NoteLines::Author).isEmpty()) {
        out.AppendLiteral(",\"author\":{\"@type\":\"Person\",\"name\":");
        AppendText(out, lines.Value(NoteLines::Author));
        out.AppendLiteral("}");
    }
    // A source that is no address is the work the recipe was taken from.
    if (extras.m_strSource.isEmpty())
        AppendField(out, "url", lines.Value(NoteLines::Source));
    else
        AppendField(out, ExportedRecipe::IsAddress(extras.m_strSource) ? "url" : "isBasedOn", extras.m_strSource);
    out.AppendLiteral(",\"recipeIngredient\":[");
    bool first = true;
    ForEachLine(recipe.m_strIngredients, [&](QStringView line) {
        if (!first)
            out.AppendLiteral(",");
        first = false;
        AppendText(out, line);
    });
    out.AppendLiteral("],\"recipeInstructions\":[");
    first = true;
    ForEachLine(recipe.m_strMethod, [&](QStringView line) {
        if (!first)
            out.AppendLiteral(",");
        first = false;
        out.AppendLiteral("{\"@type\":\"HowToStep\",\"text\":");
        AppendText(out, line);
        out.AppendLiteral("}");
    });
    out.AppendLiteral("]}");
}

void AppendCollectionJsonLd(ExportBuffer& out, const RcpBookList& books)
{
    JsonLdExportSink sink(out);
    sink.Start();
    SendCollection(books, sink);
    sink.Finish();
}

void WriteCollectionJsonLd(QIODevice& file, const RcpBookList& books, const QString& pathName)
{
    ExportBuffer out(file, pathName);
    AppendCollectionJsonLd(out, books);
    out.Flush();
}
