#include "formats/JsonLdExport.h"

#include "formats/ExportBuffer.h"
#include "formats/JsonExport.h"
#include "formats/JsonLdExportSink.h"
#include "formats/NoteLines.h"
#include "formats/SchemaRecipeReader.h"

#include <QStringList>
#include <QStringView>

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
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        const QChar c = text[i];
        const bool tag = c == u'<' && StartsTag(text[i + 1]);
        if (!tag && !(c == u'&' && StartsEntity(text[i + 1])))
            continue;
        out += text.mid(done, i - done);
        out += tag ? QLatin1String("&lt;") : QLatin1String("&amp;");
        done = i + 1;
    }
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

// The categories: the chapter's name, then those of a notes line
// "Категории: ..."; one text, or an array when there are more or a name
// holds a comma that would split it.
void AppendCategories(ExportBuffer& out, const QString& category, const NoteLines& lines)
{
    QStringList names;
    if (!category.isEmpty())
        names.append(category);
    for (const QString& name : lines.CategoryNames())
        if (!names.contains(name))
            names.append(name);
    if (names.isEmpty())
        return;
    out.AppendLiteral(",\"recipeCategory\":");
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

void AppendRecipeJsonLd(ExportBuffer& out, const Recipe& recipe, const QString& category)
{
    out.AppendLiteral("{\"@context\":\"https://schema.org\",\"@type\":\"Recipe\",\"name\":");
    AppendText(out, recipe.m_strName.ToString().simplified());
    // What an import put into labelled notes lines goes back into its
    // fields; the rest of the notes is the description.
    const QString notes = recipe.m_strNotes.ToString();
    const NoteLines lines(notes, ~0u);
    AppendCategories(out, category, lines);
    QString description;
    for (const QStringView line : lines.Others()) {
        if (!description.isEmpty())
            description += u'\n';
        description += line;
    }
    AppendField(out, "description", description);
    AppendField(out, "recipeYield", lines.Value(NoteLines::Yield));
    AppendDuration(out, "prepTime", lines.Value(NoteLines::PrepTime));
    AppendDuration(out, "cookTime", lines.Value(NoteLines::CookTime));
    AppendDuration(out, "totalTime", lines.Value(NoteLines::TotalTime));
    if (!lines.Value(NoteLines::Author).isEmpty()) {
        out.AppendLiteral(",\"author\":{\"@type\":\"Person\",\"name\":");
        AppendText(out, lines.Value(NoteLines::Author));
        out.AppendLiteral("}");
    }
    AppendField(out, "url", lines.Value(NoteLines::Source));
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
