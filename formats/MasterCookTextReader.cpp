/*
 * Turns lines fed in one at a time into recipes. AddLine marks each header line as a start,
 * m_recipe hands the gathered lines back to Parse, and Parse ends in one call: the recipe hook, or
 * the problem hook when title or column rule is absent. Parse moves a single index forward through
 * the lines: title, fields down to the column rule, ingredient blocks, then a small state machine
 * for the directions and what follows them. Finish has to come after the last line, since only a
 * new header or Finish shows that a recipe has ended.
 */
#include "formats/MasterCookTextReader.h"

#include "formats/SchemaRecipeReader.h"

#include <QRegularExpression>

#include <utility>

namespace {

bool IsBlank(QStringView line)
{
    return line.trimmed().isEmpty();
}

// The field's value when the line is "Name : value" (any spacing before the colon).
bool Field(QStringView line, QLatin1String name, QString* value)
{
    const QStringView trimmed = line.trimmed();
    if (!trimmed.startsWith(name, Qt::CaseInsensitive))
        return false;
    // Only spaces may stand between name and colon: "Categories    : Soups" gives "Soups", while a
    // longer word that merely begins with the name fails. An empty value is still a match, and
    // value is untouched on failure.
    const QStringView rest = trimmed.mid(name.size()).trimmed();
    if (!rest.startsWith(u':'))
        return false;
    *value = rest.mid(1).trimmed().toString();
    return true;
}

// The rule under the column titles: runs of dashes with spaces between.
bool IsColumnRule(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    // Eight unbroken dashes keep the "- - - -" rule out; the second run after two spaces keeps out
    // a plain line of dashes.
    return trimmed.startsWith(u"--------") && trimmed.contains(u"  -");
}

// The "- - - - -" rule before the labelled fields.
bool IsFieldRule(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    return trimmed.startsWith(u"- - - -");
}

// A label of its own line, its value on the lines after it in quotes:
// "Source:", "S(Internet Address):", "Yield:", ...
bool IsLabel(QStringView line, QString* label)
{
    // Nothing may follow the colon, so a field with its value on the same line is no label. The
    // result is lower-cased because Parse compares it with lower-case names: "S(Internet
    // Address):" gives "s(internet address)".
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z][A-Za-z ()]*[A-Za-z)]) *:$"));
    const QRegularExpressionMatch match = pattern.match(line.trimmed());
    if (!match.hasMatch())
        return false;
    *label = match.captured(1).toLower();
    return true;
}

// Takes off one pair of quotes. The size test keeps a single quote character from counting as both
// ends.
QString Unquote(QStringView text)
{
    QStringView value = text.trimmed();
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        value = value.mid(1, value.size() - 2).trimmed();
    return value.toString();
}

// An empty or zero time means none was given, so the field stays empty.
bool IsTime(const QString& text)
{
    return !text.isEmpty() && text != QLatin1String("0:00") && text != QLatin1String("0");
}

// "Family 8  Overall 9": the overall rating, or the mean of them all.
int Ratings(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("([A-Za-z][A-Za-z ]*?)\\s*:?\\s+(\\d+)"));
    int sum = 0;
    int count = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Cutting to three digits keeps the number well inside int; Rating turns whatever is above
        // 10 into 0.
        const int value = match.captured(2).left(3).toInt();
        if (match.captured(1).compare(QLatin1String("overall"), Qt::CaseInsensitive) == 0)
            return MasterCookTextReader::Rating(value);
        sum += value;
        ++count;
    }
    // Half the count is added to round the mean: 6 and 7 give (13 + 1) / 2 = 7, which rates 1,
    // where plain division would give 6 and rate 0.
    return count ? MasterCookTextReader::Rating((sum + count / 2) / count) : 0;
}

// Where the columns start, told by the rule's runs of dashes.
struct Columns {
    qsizetype measure = 10;
    qsizetype text = 24;
};

// A column starts where a space is followed by a dash. With 8 dashes, 2 spaces, 12 dashes, 2
// spaces and more dashes, the starts are 10 and 24, the same as the defaults that hold when a run
// is missing.
Columns ColumnsOf(QStringView rule)
{
    Columns columns;
    qsizetype run = 0;
    for (qsizetype i = 0; i + 1 < rule.size(); ++i) {
        if (rule[i] == u' ' && rule[i + 1] == u'-') {
            ++run;
            if (run == 1)
                columns.measure = i + 1;
            else if (run == 2)
                columns.text = i + 1;
        }
    }
    // Keeps the measure column's width above zero for Ingredient: a lone second run at 30 would
    // leave text at 24, so it becomes 44.
    if (columns.text <= columns.measure)
        columns.text = columns.measure + 14;
    return columns;
}

// Blank text passes too, so an ingredient without an amount is still an ingredient line.
bool IsAmount(QStringView text)
{
    for (const QChar c : text)
        if (!c.isDigit() && c != u' ' && c != u'/' && c != u'.' && c != u',' && c != u'-')
            return false;
    return true;
}

// A line in the ingredient columns: an amount (or none) in the first.
bool IsIngredientLine(QStringView line, const Columns& columns)
{
    return !IsBlank(line) && IsAmount(line.left(columns.measure));
}

// Cuts by position, not by words: with columns at 10 and 24, "       2  cups          flour"
// becomes "2 cups flour". Blank parts are left out, and a line too short for a column just has
// none.
QString Ingredient(QStringView line, const Columns& columns)
{
    const QString parts[] = {line.left(columns.measure).toString(),
                             line.mid(columns.measure, columns.text - columns.measure).toString(),
                             line.mid(columns.text).toString()};
    QStringList words;
    for (const QString& part : parts)
        if (!part.simplified().isEmpty())
            words.append(part.simplified());
    return words.join(u' ');
}

} // namespace

// m_recipe copies m_problemHook, as problem has been moved from by then; this relies on
// m_problemHook being declared before m_recipe.
MasterCookTextReader::MasterCookTextReader(RecipeHook recipe, ProblemHook problem)
    : m_recipeHook(std::move(recipe)),
      m_problemHook(std::move(problem)),
      m_recipe([this](const std::vector<QString>& lines, qint64 start) { Parse(lines, start); }, m_problemHook)
{
}

bool MasterCookTextReader::IsHeader(QStringView line)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*\\*\\s*Exported\\s+from\\s+MasterCook\\b.*\\*\\s*$"),
                                            QRegularExpression::CaseInsensitiveOption);
    // This runs for every line, so the cheap length and substring tests come before the pattern.
    return line.size() < 200 && line.contains(u"MasterCook", Qt::CaseInsensitive) && pattern.match(line).hasMatch();
}

// "1:30" becomes "PT1H30M" for Duration. The digit limits in the pattern mean toInt cannot fail.
QString MasterCookTextReader::Elapsed(const QString& text)
{
    static const QRegularExpression clock(QStringLiteral("^\\s*(\\d{1,4}):(\\d{2})\\s*$"));
    const QRegularExpressionMatch match = clock.match(text);
    if (!match.hasMatch())
        return text;
    // Zero parts are left out, so "0:45" is minutes alone and "2:00" hours.
    return SchemaRecipeReader::Duration(
        QStringLiteral("PT%1H%2M").arg(match.captured(1).toInt()).arg(match.captured(2).toInt()));
}

int MasterCookTextReader::Rating(int outOfTen)
{
    // 0 serves both for no usable rating and for the middle step, 5-6. 9 gives 10 / 2 - 3 = 2, and
    // 2 gives 3 / 2 - 3 = -2.
    if (outOfTen <= 0 || outOfTen > 10)
        return 0;
    // 1-2, 3-4, 5-6, 7-8 and 9-10.
    return (outOfTen + 1) / 2 - 3;
}

void MasterCookTextReader::AddLine(QStringView line)
{
    m_recipe.Add(line, IsHeader(line) ? RecipeLines::Mark::start : RecipeLines::Mark::inside);
}

void MasterCookTextReader::Finish()
{
    m_recipe.Finish();
}

// Expects lines to begin after the header, as the first line that is not blank is taken for the
// title. start is the line number reported with the recipe or the problem.
void MasterCookTextReader::Parse(const std::vector<QString>& lines, qint64 start)
{
    ImportedRecipe recipe;
    recipe.line = start;
    const qsizetype count = qsizetype(lines.size());
    qsizetype i = 0;
    while (i < count && IsBlank(lines[i]))
        ++i;
    if (i < count)
        recipe.name = lines[i++].simplified();
    if (recipe.name.isEmpty()) {
        m_problemHook(start, QStringLiteral("recipe without a title"), true);
        return;
    }

    // The fields above the ingredients.
    static const QRegularExpression serving(
        QStringLiteral("^\\s*Serving Size\\s*:\\s*(\\S*)\\s*(?:Preparation Time\\s*:\\s*(\\S*))?"),
        QRegularExpression::CaseInsensitiveOption);
    bool inCategories = false;
    const auto addCategories = [&](const QString& text) {
        // Names stand in columns at least two spaces apart, so "Main Dish    Soups" gives two tags
        // and the single space inside "Main Dish" is kept.
        static const QRegularExpression columns(QStringLiteral("\\s{2,}"));
        for (const QString& name : text.split(columns, Qt::SkipEmptyParts))
            if (!name.trimmed().isEmpty())
                recipe.tags.append(name.trimmed());
    };
    Columns columns;
    bool ruled = false;
    // The loop's ++i still runs after the rule is found, so i ends on the first line below it,
    // where the ingredients begin.
    for (; i < count && !ruled; ++i) {
        const QString& line = lines[i];
        QString value;
        if (IsColumnRule(line)) {
            columns = ColumnsOf(line);
            ruled = true;
            inCategories = false;
        } else if (Field(line, QLatin1String("Recipe By"), &value)) {
            recipe.author = value;
            inCategories = false;
        } else if (const QRegularExpressionMatch match = serving.match(line); match.hasMatch()) {
            if (match.captured(1) != QLatin1String("0"))
                recipe.servings = match.captured(1);
            if (IsTime(match.captured(2)))
                recipe.prepTime = Elapsed(match.captured(2));
            inCategories = false;
        } else if (Field(line, QLatin1String("Categories"), &value)) {
            addCategories(value);
            // Indented lines below carry on the list until a blank line or another field. The
            // "Amount" test there keeps the column titles, which may be indented as well, from
            // becoming tags.
            inCategories = true;
        } else if (inCategories && line.startsWith(QLatin1String("  ")) && !IsBlank(line)
                   && !line.contains(QLatin1String("Amount"))) {
            addCategories(line);
        } else {
            inCategories = false;
        }
    }
    recipe.tags.removeDuplicates();
    if (!ruled) {
        m_problemHook(start, QStringLiteral("recipe without its ingredient columns"), true);
        return;
    }

    // The ingredients, in blocks while a block is of ingredient lines.
    while (i < count) {
        // A block runs to the next blank line and counts as ingredients only if all its lines do.
        // The first block that fails ends the loop with i still at its start, so it is read again
        // as directions. An empty block is just a blank line stepped over.
        qsizetype end = i;
        while (end < count && !IsBlank(lines[end]))
            ++end;
        bool ingredients = end > i;
        for (qsizetype j = i; j < end && ingredients; ++j)
            ingredients = IsIngredientLine(lines[j], columns);
        if (!ingredients && end > i)
            break;
        for (qsizetype j = i; j < end; ++j)
            recipe.ingredients.append(Ingredient(lines[j], columns));
        i = end < count ? end + 1 : end;
    }

    // The directions, a paragraph a line, then the labelled fields, which
    // may also follow the directions without the rule.
    QString label;
    // Once left, the method area is never entered again, so later text cannot end up among the
    // directions.
    enum class Area { method, value, notes, nutrition } area = Area::method;
    QStringList yields;
    for (; i < count; ++i) {
        const QString& line = lines[i];
        QString value;
        if (IsFieldRule(line)) {
            area = Area::value;
            label.clear();
            continue;
        }
        // A blank line ends the nutrition only; notes, directions and a pending label carry on
        // across it.
        if (IsBlank(line)) {
            if (area == Area::nutrition)
                area = Area::value;
            continue;
        }
        // A label in the directions is one when a quoted value follows it.
        const auto quotedNext = [&] {
            // Blank lines are passed over in the search. "For the sauce:" followed by "Melt the
            // butter" thus stays a direction, while "Source:" followed by a quoted line is a
            // label.
            qsizetype next = i + 1;
            while (next < count && IsBlank(lines[next]))
                ++next;
            return next < count && lines[next].trimmed().startsWith(u'"');
        };
        // The fields known by name are tested before the current area is looked at, since they may
        // turn up in any of them, even straight after the directions.
        if (Field(line, QLatin1String("Ratings"), &value)) {
            recipe.rating = Ratings(value);
            area = Area::value;
            label.clear();
        } else if (Field(line, QLatin1String("NOTES"), &value)) {
            area = Area::notes;
            if (!value.isEmpty())
                recipe.notes.append(value.simplified());
        } else if (line.trimmed().startsWith(QLatin1String("Per Serving"), Qt::CaseInsensitive)) {
            area = Area::nutrition;
            recipe.nutrition = line.simplified();
        } else if (Field(line, QLatin1String("Nutr. Assoc."), &value)) {
            area = Area::value;
            label.clear();
        } else if (Field(line, QLatin1String("Serving Ideas"), &value)) {
            // The whole line is kept, name included, and the area does not change.
            recipe.notes.append(line.simplified());
        } else if (area != Area::notes && (area != Area::method || quotedNext()) && IsLabel(line, &value)) {
            label = value;
            area = Area::value;
        } else if (area == Area::method) {
            recipe.method.append(line.simplified());
        } else if (area == Area::notes) {
            recipe.notes.append(line.simplified());
        } else if (area == Area::nutrition) {
            recipe.nutrition += u' ' + line.simplified();
        } else if (!label.isEmpty()) {
            const QString text = Unquote(line);
            if (text.isEmpty())
                continue;
            // An "s(...)" label fills url or source depending on whether its value begins with
            // "http". A label not known here is kept as a note, its first letter in upper case
            // again.
            if (label == QLatin1String("source"))
                recipe.source = text;
            else if (label.startsWith(QLatin1String("s(")))
                (text.startsWith(QLatin1String("http"), Qt::CaseInsensitive) ? recipe.url : recipe.source) = text;
            else if (label == QLatin1String("yield"))
                yields.append(text);
            else if (label == QLatin1String("start to finish time"))
                recipe.totalTime = Elapsed(text);
            else if (label == QLatin1String("description"))
                recipe.description = text;
            else if (label == QLatin1String("copyright"))
                recipe.notes.append(QStringLiteral("Copyright: ") + text);
            else
                recipe.notes.append(label.left(1).toUpper() + label.mid(1) + QLatin1String(": ") + text);
        } else {
            // Text in the value area with no label before it is kept as a note instead of being
            // lost.
            recipe.notes.append(line.simplified());
        }
    }
    // The first yield stands in for a missing serving size: "4 cups" becomes servings then, but
    // the note "Yield: 4 cups" when a size was given.
    for (const QString& yield : yields) {
        if (recipe.servings.isEmpty())
            recipe.servings = yield;
        else
            recipe.notes.append(QStringLiteral("Yield: ") + yield);
    }
    m_recipeHook(recipe);
}
