/*
 * Turns lines of text into ImportedRecipe records by sorting them on their equals signs and column
 * layout. AddLine marks each line as a start, an end or neither and passes it to m_recipe, which
 * calls back Parse with a whole recipe's lines. Parse walks them once with a current area, from
 * the fields through ingredients and source to the directions, and gives the result to the recipe
 * hook. A recipe without a title goes to the problem hook instead. Finish is needed after the last
 * line, since a recipe with no closing line is still held then.
 */
#include "formats/RezKonvReader.h"

#include <utility>

namespace {

bool IsBlank(QStringView line)
{
    return line.trimmed().isEmpty();
}

// What stands between the equals signs of a header or section line; null
// for a line that does not start with them.
bool MarkerText(QStringView line, QStringView* text, bool* closed)
{
    if (!line.startsWith(u"====="))
        return false;
    qsizetype start = 0;
    while (start < line.size() && line[start] == u'=')
        ++start;
    QStringView rest = line.mid(start).trimmed();
    *closed = rest.endsWith(u'=');
    while (rest.endsWith(u'='))
        rest.chop(1);
    *text = rest.trimmed();
    return true;
}

// A recipe's first line: equals signs and text that runs to the end.
bool StartsRecipe(QStringView line)
{
    QStringView text;
    bool closed = false;
    return MarkerText(line, &text, &closed) && !text.isEmpty() && !closed;
}

// Tested on the trimmed line, so an indented row of signs ends a recipe too, while headers and
// sections must begin in the first column.
bool IsFooter(QStringView line)
{
    QStringView text;
    bool closed = false;
    return MarkerText(line.trimmed(), &text, &closed) && text.isEmpty();
}

bool IsSection(QStringView line, QString* title)
{
    QStringView text;
    bool closed = false;
    if (!MarkerText(line, &text, &closed) || !closed || text.isEmpty())
        return false;
    *title = text.toString().simplified();
    return true;
}

bool Field(QStringView line, QLatin1String name, QString* value)
{
    const QStringView trimmed = line.trimmed();
    // The length is checked before the character after the name is read, so a line holding just
    // the name cannot be indexed past its end.
    if (!trimmed.startsWith(name, Qt::CaseInsensitive) || trimmed.size() <= name.size() || trimmed[name.size()] != u':')
        return false;
    *value = trimmed.mid(name.size() + 1).toString().simplified();
    return true;
}

bool IsAmountChar(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || u == u' ' || u == u'/' || u == u'.' || u == u',' || u == u'-'
        || (u >= 0x00BC && u <= 0x00BE) || (u >= 0x2150 && u <= 0x215E);
}

// Amount in the first seven columns (or none), then the unit and the text.
bool IsIngredientLine(QStringView line)
{
    if (IsBlank(line) || line.size() <= 7 || line.startsWith(u':'))
        return false;
    for (const QChar c : line.left(7))
        if (!IsAmountChar(c))
            return false;
    return line[7] == u' ';
}

// "-- geschält" under an ingredient goes on with it.
bool IsContinuation(QStringView line)
{
    return line.startsWith(u"        ") && line.trimmed().startsWith(u'-');
}

QString WithoutDashes(QStringView text)
{
    text = text.trimmed();
    while (text.startsWith(u'-'))
        text = text.mid(1);
    return text.toString().simplified();
}

} // namespace

// m_recipe takes a copy of m_problemHook, so that member has to be declared, and so initialised,
// before it. The lambda keeps this, which ties the reader to its place in memory.
RezKonvReader::RezKonvReader(RecipeHook recipe, ProblemHook problem)
    : m_recipeHook(std::move(recipe)),
      m_problemHook(std::move(problem)),
      m_recipe([this](const std::vector<QString>& lines, qint64 start) { Parse(lines, start); }, m_problemHook)
{
}

// Used for telling the format only: AddLine starts a recipe at any unclosed marker line, whether
// or not it passes this test.
bool RezKonvReader::IsHeader(QStringView line, QStringView next)
{
    if (!StartsRecipe(line))
        return false;
    return line.contains(u"REZKONV", Qt::CaseInsensitive) || next.trimmed().startsWith(u"Titel:", Qt::CaseInsensitive);
}

void RezKonvReader::AddLine(QStringView line)
{
    // A line of equals signs alone ends the recipe; outside one it is passed over.
    const RecipeLines::Mark mark = StartsRecipe(line) ? RecipeLines::Mark::start
                                   : IsFooter(line)   ? RecipeLines::Mark::end
                                                      : RecipeLines::Mark::inside;
    m_recipe.Add(line, mark);
}

void RezKonvReader::Finish()
{
    m_recipe.Finish();
}

void RezKonvReader::Parse(const std::vector<QString>& lines, qint64 start)
{
    ImportedRecipe recipe;
    recipe.line = start;
    enum class Area { fields, ingredients, source, method } area = Area::fields;
    QStringList sourceParts;
    QString paragraph;
    const auto endParagraph = [&] {
        if (!paragraph.isEmpty())
            recipe.method.append(paragraph);
        paragraph.clear();
    };
    for (const QString& line : lines) {
        QString value;
        QString title;
        if (area == Area::fields) {
            if (IsBlank(line))
                continue;
            if (Field(line, QLatin1String("Titel"), &value)) {
                recipe.name = value;
                continue;
            }
            if (Field(line, QLatin1String("Kategorien"), &value)) {
                for (const QString& name : value.split(u','))
                    if (!name.simplified().isEmpty())
                        recipe.tags.append(name.simplified());
                recipe.tags.removeDuplicates();
                continue;
            }
            if (Field(line, QLatin1String("Menge"), &value)) {
                recipe.servings = value;
                continue;
            }
            // The first line that is no field ends the fields for good. There is no continue here,
            // because that same line may be a section or an ingredient and has to go through the
            // tests below.
            area = Area::ingredients;
        }
        // Once the directions have begun, a closed marker line is plain text. A section after the
        // source, with no blank line between, leads back to the ingredients.
        if (area != Area::method && IsSection(line, &title)) {
            if (title.compare(QLatin1String("QUELLE"), Qt::CaseInsensitive) == 0) {
                area = Area::source;
            } else {
                area = Area::ingredients;
                recipe.ingredients.append(title);
            }
            continue;
        }
        if (area == Area::source) {
            // The blank line after the source is what opens the directions.
            if (IsBlank(line))
                area = Area::method;
            else
                sourceParts.append(WithoutDashes(line));
            continue;
        }
        if (area == Area::ingredients) {
            if (IsBlank(line))
                continue;
            // Has to come before the ingredient test, which a continuation passes too, its first
            // eight columns being blank. With no ingredient to extend, the line falls through and
            // becomes one itself.
            if (IsContinuation(line) && !recipe.ingredients.isEmpty()) {
                recipe.ingredients.last() += u' ' + WithoutDashes(line);
                continue;
            }
            if (IsIngredientLine(line)) {
                recipe.ingredients.append(line.simplified());
                continue;
            }
            // The first line that fits no ingredient form is already part of the directions, so it
            // is handled below and not skipped.
            area = Area::method;
        }
        // The directions: paragraphs between blank lines, their wrapped
        // lines joined; ":Pro Portion: ..." lines give the nutrition.
        if (IsBlank(line)) {
            endParagraph();
        } else if (line.startsWith(u':')) {
            // A nutrition line also closes the paragraph before it, so text following it starts a
            // new one.
            endParagraph();
            const QString text = line.mid(1).simplified();
            recipe.nutrition += (recipe.nutrition.isEmpty() ? QString() : QStringLiteral("; ")) + text;
        } else {
            paragraph += (paragraph.isEmpty() ? QString() : QStringLiteral(" ")) + line.simplified();
        }
    }
    // The last paragraph often has no blank line after it and would be lost without this call.
    endParagraph();
    for (const QString& part : sourceParts) {
        // Of several addresses the last one is kept; the other parts are joined with spaces into
        // the source.
        if (part.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
            || part.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
            recipe.url = part;
        else if (!part.isEmpty())
            recipe.source += (recipe.source.isEmpty() ? QString() : QStringLiteral(" ")) + part;
    }
    if (recipe.name.isEmpty()) {
        m_problemHook(start, QStringLiteral("recipe without a title"), true);
        return;
    }
    m_recipeHook(recipe);
}
