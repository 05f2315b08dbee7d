#include "formats/MealMasterExport.h"

#include "formats/CodePage.h"
#include "formats/ExportBuffer.h"
#include "formats/ExtrasText.h"
#include "formats/MealMasterEncodingCheck.h"
#include "formats/MealMasterExportSink.h"
#include "formats/MealMasterReader.h"
#include "formats/NoteLines.h"
#include "model/CodePage1251.h"

#include <QStringList>

namespace {

constexpr qsizetype kWidth = 80;
constexpr qsizetype kTextColumn = 11;

// Calls visit with each line of a text, whatever ends them.
template <class Visit>
void ForEachLine(const QString& text, Visit visit)
{
    // Empty lines are visited too: "a\n" gives "a" and then an empty line, and an empty text gives
    // one empty line. Callers must cope with them.
    const QStringView all(text);
    qsizetype start = 0;
    for (;;) {
        const qsizetype end = all.indexOf(u'\n', start);
        QStringView line = all.mid(start, (end < 0 ? all.size() : end) - start);
        if (line.endsWith(u'\r'))
            line.chop(1);
        visit(line);
        if (end < 0)
            break;
        start = end + 1;
    }
}

QStringView TrimmedRight(QStringView text)
{
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);
    return text;
}

// Appends text cut into lines of at most width characters, at spaces where
// it can, the first after first and the others after next.
void AppendWrapped(QString& out, QStringView text, qsizetype width, QLatin1String first, QLatin1String next)
{
    text = text.trimmed();
    bool firstLine = true;
    while (!text.isEmpty()) {
        qsizetype cut = text.size();
        if (cut > width) {
            // The search takes in one character past the width, so that a line of exactly that
            // width followed by a space stays whole. With width 10, "boiled potatoes" is cut at
            // the space at 6. A word longer than the width is cut through at the width.
            cut = text.left(width + 1).lastIndexOf(u' ');
            if (cut <= 0)
                cut = width;
        }
        out += firstLine ? first : next;
        out += TrimmedRight(text.left(cut));
        out += QLatin1String("\r\n");
        text = text.mid(cut).trimmed();
        firstLine = false;
    }
}

bool IsAmountStart(QStringView word)
{
    // Seven is the width of the amount column. "1/2", "1.5" and "2-3" pass, while a "-" alone has
    // no digit and does not.
    if (word.isEmpty() || word.size() > 7)
        return false;
    bool digit = false;
    for (const QChar c : word) {
        if (c.isDigit())
            digit = true;
        else if (c != u'/' && c != u'.' && c != u',' && c != u'-')
            return false;
    }
    return digit;
}

constexpr QLatin1String kTextIndent("           ");
constexpr QLatin1String kContinuation("           -");

// One ingredient line in the columns: an amount of up to seven characters
// (a whole number and a fraction count as one) and a unit of up to two go in
// their columns, the rest in the text column.
void AppendIngredient(QString& out, QStringView line)
{
    line = line.trimmed();
    if (line.isEmpty())
        return;
    // One less than the 69 characters right of the indent, because a continuation line also spends
    // one on its dash: 12 + 68 = 80.
    const qsizetype textWidth = kWidth - kTextColumn - 1;
    // A line that starts with neither a digit nor a dash has no amount to take out and cannot be
    // mistaken for a continuation, so it goes whole into the text column.
    if (!line.front().isDigit() && line.front() != u'-') {
        AppendWrapped(out, line, textWidth, kTextIndent, kContinuation);
        return;
    }
    const QList<QStringView> words = line.split(u' ', Qt::SkipEmptyParts);
    qsizetype used = 0;
    QString amount;
    if (IsAmountStart(words.at(0))) {
        amount = words.at(0).toString();
        used = 1;
        // "1 1/2 c flour" gives the amount "1 1/2" (5 characters), the unit "c" and the text
        // "flour", laid out as "  1 1/2 c  flour". Without the slash test "2 3 cm pieces" would
        // lose its 3 to the amount.
        if (words.size() > 1 && words.at(1).contains(u'/') && IsAmountStart(words.at(1))
            && amount.size() + 1 + words.at(1).size() <= 7) {
            amount += u' ' + words.at(1).toString();
            used = 2;
        }
    }
    QString unit;
    // A unit is taken only after an amount and only when another word follows: in "2 kg" the "kg"
    // stays in the text column.
    if (used > 0 && words.size() > used + 1 && words.at(used).size() <= 2 && !words.at(used).startsWith(u'-')) {
        unit = words.at(used).toString();
        ++used;
    }
    // The rest of the line from the first word left, its spacing kept.
    QStringView text = used < words.size() ? line.mid(words.at(used).data() - line.data()) : QStringView();
    // A text that starts with a dash would read as a continuation line; the
    // dash goes to the unit column instead.
    if (used == 0 && text.startsWith(u'-')) {
        unit = QStringLiteral("-");
        text = text.mid(1).trimmed();
    }
    const QString columns = amount.rightJustified(7) + u' ' + unit.leftJustified(2) + u' ';
    if (text.isEmpty()) {
        out += TrimmedRight(columns);
        out += QLatin1String("\r\n");
        return;
    }
    // The columns are as wide as the indent they take the place of.
    const qsizetype before = out.size();
    AppendWrapped(out, text, textWidth, kTextIndent, kContinuation);
    // The first wrapped line began with the indent at before; the columns are 7 + 1 + 2 + 1 = 11
    // characters, so replacing it moves nothing behind it.
    out.replace(before, kTextIndent.size(), columns);
}

// A paragraph of the directions or notes and the blank line after it;
// indented, so that no line reads as a header or footer.
void AppendParagraph(QString& out, QStringView text)
{
    const qsizetype before = out.size();
    AppendWrapped(out, text, kWidth - 2, QLatin1String("  "), QLatin1String("  "));
    if (out.size() != before)
        out += QLatin1String("\r\n");
}

void AppendRecipe(QString& out, const Recipe& recipe, const QString& categories)
{
    // The record's tags and servings go into the fields; where it has none,
    // the notes' lines of yield and categories an import wrote for them
    // before, and the other lines after the directions.
    const RcpRecipeExtras* extras = recipe.GetExtras();
    const QStringList tags = extras ? extras->m_tags : QStringList();
    const QString servings = extras ? ExtrasText::Servings(extras->m_dServings, extras->m_strServingsUnit) : QString();
    unsigned fields = 0;
    if (tags.isEmpty())
        fields |= NoteLines::Bit(NoteLines::Categories);
    if (servings.isEmpty())
        fields |= NoteLines::Bit(NoteLines::Yield);
    const QString notes = recipe.m_strNotes.ToString();
    const NoteLines lines(notes, fields);
    out += QLatin1String("MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n\r\n      Title: ");
    out += recipe.m_strName.ToString().simplified();
    out += QLatin1String("\r\n Categories: ");
    const QStringList more = tags.isEmpty() ? lines.CategoryNames() : tags;
    if (more.isEmpty()) {
        out += categories;
    } else {
        QStringList names = categories.isEmpty() ? QStringList() : categories.split(QLatin1String(", "));
        for (const QString& name : more) {
            // A comma would split the name when it is read again.
            const QString tidy = QString(name).replace(u',', u';').simplified();
            if (!tidy.isEmpty() && !names.contains(tidy))
                names.append(tidy);
        }
        out += names.join(QLatin1String(", "));
    }
    out += QLatin1String("\r\n");
    const QString yield = servings.isEmpty() ? lines.Value(NoteLines::Yield).toString() : servings;
    if (!yield.isEmpty()) {
        out += QLatin1String("      Yield: ");
        out += yield;
        out += QLatin1String("\r\n");
    }
    out += QLatin1String("\r\n");
    ForEachLine(recipe.m_strIngredients, [&](QStringView line) { AppendIngredient(out, line); });
    out += QLatin1String("\r\n");
    // The last paragraph written, which must not read as a rating.
    const QString method = recipe.m_strMethod.ToString();
    QStringView last;
    ForEachLine(method, [&](QStringView line) {
        AppendParagraph(out, line);
        if (!line.trimmed().isEmpty())
            last = line;
    });
    // The notes a paragraph a line, the first after "Notes:", as other
    // programs write them.
    bool first = true;
    for (const QStringView line : lines.Others()) {
        if (first)
            AppendParagraph(out, QLatin1String("Notes: ") + line.toString());
        else
            AppendParagraph(out, line);
        first = false;
        last = line;
    }
    // The rating when it is not the middle one, or when the last paragraph
    // would read as one.
    if (recipe.m_nRating != 0 || MealMasterReader::IsRatingLine(last)) {
        out += QLatin1String("  Rating: ");
        out += QString::number(recipe.m_nRating);
        out += QLatin1String("\r\n\r\n");
    }
    out += QLatin1String("MMMMM\r\n\r\n");
}

void PutUtf8(ExportBuffer& out, const QString& text)
{
    const auto* units = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    // Three bytes per UTF-16 unit are enough: a single unit takes at most three, and a surrogate
    // pair takes four bytes for its two units. Advance then counts just the bytes written.
    char* const start = out.Reserve(size * 3);
    char* p = start;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = units[i];
        if (u < 0x80) {
            *p++ = char(u);
        } else if (u < 0x800) {
            *p++ = char(0xC0 | (u >> 6));
            *p++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            // The ++i steps over the low half, which must not be encoded again on its own.
            const char32_t c = QChar::surrogateToUcs4(u, units[++i]);
            *p++ = char(0xF0 | (c >> 18));
            *p++ = char(0x80 | ((c >> 12) & 0x3F));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        } else {
            // A lone half of a surrogate pair has no UTF-8 form.
            const char16_t c = QChar::isSurrogate(u) ? char16_t(0xFFFD) : u;
            *p++ = char(0xE0 | (c >> 12));
            *p++ = char(0x80 | ((c >> 6) & 0x3F));
            *p++ = char(0x80 | (c & 0x3F));
        }
    }
    out.Advance(p - start);
}

void Put(ExportBuffer& out, const QString& text, const CodePage& page)
{
    if (page.IsUtf8()) {
        PutUtf8(out, text);
        return;
    }
    // The two usual code pages are encoded straight into the buffer; others go through a byte
    // array.
    if (page.Name() == QLatin1String("cp1251")) {
        char* p = out.Reserve(text.size());
        out.Advance(CodePage1251::EncodeLossyInto(reinterpret_cast<const char16_t*>(text.constData()), text.size(), p));
        return;
    }
    const QByteArray bytes = page.Encode(text);
    out.Append(bytes.constData(), bytes.size());
}

} // namespace

QString MealMasterCategories(const QStringList& path)
{
    QStringList names;
    // A comma separates categories, so one inside a name becomes a semicolon: "Soups, hot" and
    // "Fish" give "Soups; hot, Fish".
    for (const QString& name : path)
        names.append(QString(name).replace(u',', u';').simplified());
    return names.join(QLatin1String(", "));
}

void AppendRecipeMealMaster(ExportBuffer& out, const Recipe& recipe, const QString& categories, const CodePage& page,
                            QString& scratch)
{
    // Resizing to 0 keeps the memory for the next recipe, which clear() would let go.
    scratch.resize(0);
    AppendRecipe(scratch, recipe, categories);
    Put(out, scratch, page);
}

QString DefaultMealMasterEncoding(const RcpBookList& books)
{
    MealMasterEncodingCheck check;
    SendCollection(books, check);
    return check.Encoding();
}

void AppendCollectionMealMaster(ExportBuffer& out, const RcpBookList& books, const CodePage& page)
{
    MealMasterExportSink sink(out, page);
    SendCollection(books, sink);
}

void WriteCollectionMealMaster(QIODevice& file, const RcpBookList& books, const CodePage& page, const QString& pathName)
{
    ExportBuffer out(file, pathName);
    AppendCollectionMealMaster(out, books, page);
    out.Flush();
}
