#include "formats/MealMasterReader.h"

#include "formats/CodePage.h"
#include "formats/ImportBudget.h"

#include <QIODevice>
#include <QVarLengthArray>

#include <cstring>
#include <utility>

namespace {

constexpr qsizetype kBlock = qsizetype(1) << 20;
// The ingredient columns: amount 1-7, unit 9-10, text from 12; a second
// column of ingredients starts at 41, or a few columns further right in the
// files of some programs.
constexpr qsizetype kUnitStart = 8;
constexpr qsizetype kTextStart = 11;
constexpr qsizetype kSecondColumn = 40;
constexpr qsizetype kSecondColumnSpread = 8;

// White space as QChar::isSpace has it, without its slow path for letters.
bool IsSpaceChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u == u' ' || (u >= u'\t' && u <= u'\r');
    return u == 0x85 || u == 0xA0 || u == 0x1680 || (u >= 0x2000 && u <= 0x200A) || u == 0x2028 || u == 0x2029
        || u == 0x202F || u == 0x205F || u == 0x3000;
}

QStringView Trim(QStringView text)
{
    while (!text.isEmpty() && IsSpaceChar(text.front()))
        text = text.mid(1);
    while (!text.isEmpty() && IsSpaceChar(text.back()))
        text.chop(1);
    return text;
}

bool IsBlank(QStringView text)
{
    return Trim(text).isEmpty();
}

// Appends the words of text to out, one space between words and before the
// first when out has something already.
void AppendTidy(QString& out, QStringView text)
{
    text = Trim(text);
    if (text.isEmpty())
        return;
    // Most text is tidy already and goes in whole.
    bool tidy = true;
    // Reading text[i + 1] stays in range, because the text is trimmed and its last character is no
    // space. Two spaces in a row or a tab make the text untidy and send it through the word loop
    // below.
    for (qsizetype i = 0; i < text.size() && tidy; ++i)
        if (IsSpaceChar(text[i]))
            tidy = text[i] == u' ' && !IsSpaceChar(text[i + 1]);
    if (!out.isEmpty())
        out += u' ';
    if (tidy) {
        out += text;
        return;
    }
    bool space = false;
    for (const QChar c : text) {
        if (IsSpaceChar(c)) {
            space = true;
            continue;
        }
        if (space)
            out += u' ';
        space = false;
        out += c;
    }
}

bool StartsWithMarker(QStringView line)
{
    // The first character alone rules out most lines before the two longer comparisons.
    if (line.isEmpty() || (line.front() != u'M' && line.front() != u'-'))
        return false;
    return line.startsWith(u"MMMMM") || line.startsWith(u"-----");
}

// What stands between the dashes of a header or section line.
QStringView MarkerText(QStringView line)
{
    qsizetype i = line.startsWith(u"MMMMM") ? 5 : 0;
    // "MMMMM----- Sauce -----" gives "Sauce", and a line of nothing but the marker and dashes
    // gives an empty text, by which IsHeader and IsSection pass over footers.
    while (i < line.size() && line[i] == u'-')
        ++i;
    qsizetype end = line.size();
    while (end > i && (line[end - 1] == u'-' || line[end - 1].isSpace()))
        --end;
    return Trim(line.mid(i, end - i));
}

// A header's start with some text after it: a header, or a section line.
bool MayBeHeader(QStringView line)
{
    return (line.startsWith(u"MMMMM-----") || line.startsWith(u"----------")) && !MarkerText(line).isEmpty();
}

bool IsAmountChar(QChar c)
{
    const char16_t u = c.unicode();
    // Besides digits and the signs between them, single fraction characters such as ½ (U+00BD)
    // count.
    return (u >= u'0' && u <= u'9') || u == u' ' || u == u'/' || u == u'.' || u == u',' || u == u'-'
        || (u >= 0x00BC && u <= 0x00BE) || (u >= 0x2150 && u <= 0x215E);
}

// "Title:", "Categories:", "Yield:" and "Servings:": the value, or null.
bool FieldValue(QStringView line, QStringView name, QString* value)
{
    const QStringView trimmed = Trim(line);
    // The colon must follow the name directly, in any letter case. On false, value is left
    // untouched.
    if (!trimmed.startsWith(name, Qt::CaseInsensitive) || trimmed.size() <= name.size()
        || trimmed[name.size()] != u':')
        return false;
    *value = Trim(trimmed.mid(name.size() + 1)).toString();
    return true;
}

// The places (bit i: column kSecondColumn + i) where a second ingredient
// with an amount could start on a line: after a space, with the amount, unit
// and text columns of its own.
unsigned SecondColumnStarts(QStringView line)
{
    unsigned starts = 0;
    for (qsizetype i = 0; i <= kSecondColumnSpread; ++i) {
        const qsizetype at = kSecondColumn + i;
        if (line.size() <= at || line[at - 1] != u' ')
            continue;
        const QStringView right = line.mid(at);
        if (MealMasterReader::IsIngredientLine(right) && !IsBlank(right.left(7)))
            starts |= 1u << i;
    }
    return starts;
}

} // namespace

MealMasterReader::MealMasterReader(const CodePage& page, RecipeHook recipe, ProblemHook problem)
    : m_page(page), m_recipeHook(std::move(recipe)), m_problemHook(std::move(problem))
{
}

MealMasterReader::~MealMasterReader()
{
    // A read that ended part way gives back the lines it held.
    if (m_pBudget)
        m_pBudget->Release(m_nHeld);
}

// "MMMMM----- Recipe via Meal-Master" is a header, while "MMMMM-----Sauce-----" ends in a dash and
// is a section. A line of dashes alone has no text and is neither.
bool MealMasterReader::IsHeader(QStringView line)
{
    if (!StartsWithMarker(line))
        return false;
    if (!line.startsWith(u"MMMMM-----") && !line.startsWith(u"----------"))
        return false;
    // A section line is text between dashes; a header's text runs to the end.
    return !MarkerText(line).isEmpty() && !Trim(line).endsWith(u'-');
}

bool MealMasterReader::IsHeaderBeforeTitle(QStringView line, QStringView next)
{
    QString title;
    return MayBeHeader(line) && FieldValue(next, u"Title", &title);
}

bool MealMasterReader::IsFooter(QStringView line)
{
    // At the start of the line: an indented one is text of the directions.
    QStringView trimmed = line;
    while (!trimmed.isEmpty() && IsSpaceChar(trimmed.back()))
        trimmed.chop(1);
    if (trimmed.size() < 5 || !StartsWithMarker(trimmed))
        return false;
    // After the first five characters only dashes may follow, so "MMMMM" and "MMMMM-----" both end
    // a recipe.
    for (const QChar c : trimmed.mid(5))
        if (c != u'-')
            return false;
    return true;
}

bool MealMasterReader::IsSection(QStringView line, QString* title)
{
    // Any other marker line with text counts as a section, also one with fewer dashes than a
    // header needs. title may be null when only the answer matters.
    if (!StartsWithMarker(line) || IsHeader(line))
        return false;
    const QStringView text = MarkerText(line);
    if (text.isEmpty())
        return false;
    if (title)
        *title = text.toString();
    return true;
}

bool MealMasterReader::IsIngredientLine(QStringView line)
{
    if (IsBlank(line))
        return false;
    // Columns 1-7 may hold only amount characters, and columns 8 and 11 must be blank. "  1 1/2 c
    // flour" fits, while "  Boil the water" fails at its third character and so starts the
    // directions. A line too short to reach a column passes that test.
    const QStringView amount = line.left(7);
    for (const QChar c : amount)
        if (!IsAmountChar(c))
            return false;
    if (line.size() > 7 && line[7] != u' ')
        return false;
    if (line.size() > 10 && line[10] != u' ')
        return false;
    return true;
}

bool MealMasterReader::StartsNotes(QStringView line, QStringView* rest)
{
    line = Trim(line);
    if (!line.startsWith(u"Notes", Qt::CaseInsensitive))
        return false;
    const QStringView after = Trim(line.mid(5));
    if (!after.startsWith(u':'))
        return false;
    if (rest)
        *rest = Trim(after.mid(1));
    return true;
}

bool MealMasterReader::IsRatingLine(QStringView line, int* rating)
{
    QString value;
    if (!FieldValue(line, u"Rating", &value))
        return false;
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < -2 || number > 2)
        return false;
    if (rating)
        *rating = number;
    return true;
}

void MealMasterReader::StartRecipe(qint64 line)
{
    m_bInRecipe = true;
    m_strBroken.clear();
    m_nLines = 0;
    m_recipe = MealMasterRecipe();
    m_recipe.line = line;
}

void MealMasterReader::KeepLine(QString& line)
{
    if (!m_bInRecipe)
        return;
    if (m_nLines >= kMaxRecipeLines) {
        if (m_strBroken.isEmpty())
            m_strBroken = QStringLiteral("no end (MMMMM) within %1 lines").arg(kMaxRecipeLines);
        return;
    }
    if (m_pBudget) {
        const qint64 cost = ImportBudget::TextCost(line.size());
        m_pBudget->Charge(cost);
        m_nHeld += cost;
    }
    if (m_nLines == qsizetype(m_lines.size()))
        m_lines.emplace_back();
    std::swap(m_lines[size_t(m_nLines++)], line);
}

void MealMasterReader::AddLine(const char* data, qsizetype size, qint64 cutBytes)
{
    ++m_nLine;
    if (size > 0 && data[size - 1] == '\r' && cutBytes == 0)
        --size;
    m_page.DecodeInto(data, size, m_line);
    if (m_nLine == 1 && m_line.startsWith(QChar(0xFEFF)))
        m_line.remove(0, 1);
    if (m_pBudget && m_nLine % 4096 == 0)
        m_pBudget->CheckTime();
    const QString& line = m_line;
    if (cutBytes > 0) {
        const QString why = QStringLiteral("line longer than %1 bytes").arg(kMaxLine);
        if (m_bInRecipe) {
            if (m_strBroken.isEmpty())
                m_strBroken = QStringLiteral("line %1 is longer than %2 bytes").arg(m_nLine).arg(kMaxLine);
        } else {
            m_problemHook(m_nLine, why + QStringLiteral(", passed over"));
        }
    }
    if (m_bHeld) {
        m_bHeld = false;
        if (IsHeaderBeforeTitle(m_held, line)) {
            if (m_bInRecipe)
                EndRecipe(true);
            StartRecipe(m_nHeldLine);
        } else {
            KeepLine(m_held);
        }
    }
    if (IsHeader(line)) {
        if (m_bInRecipe)
            EndRecipe(true);
        StartRecipe(m_nLine);
        return;
    }
    if (MayBeHeader(line)) {
        std::swap(m_held, m_line);
        m_nHeldLine = m_nLine;
        m_bHeld = true;
        return;
    }
    if (!m_bInRecipe)
        return;
    if (IsFooter(line)) {
        EndRecipe(true);
        return;
    }
    KeepLine(m_line);
}

void MealMasterReader::Finish()
{
    if (m_bHeld) {
        m_bHeld = false;
        KeepLine(m_held);
    }
    if (m_bInRecipe)
        EndRecipe(false);
}

bool MealMasterReader::ReadAll(QIODevice& device)
{
    QByteArray block(kBlock, Qt::Uninitialized);
    QByteArray pending;  // the start of a line that runs past the block
    qint64 cut = 0;
    // The last block ended in a CR, whose LF may start this one.
    bool afterCr = false;
    for (;;) {
        const qint64 n = device.read(block.data(), block.size());
        if (n < 0)
            return false;
        if (n == 0)
            break;
        const char* p = block.constData();
        const char* const end = p + n;
        if (afterCr && *p == '\n')
            ++p;
        afterCr = false;
        // The next LF, looked for again only once passed: a file of CRs
        // alone has none to find.
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
        while (p < end) {
            // The line's end: LF, CR LF or a CR alone.
            if (nl && nl < p)
                nl = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
            const char* cr = static_cast<const char*>(std::memchr(p, '\r', size_t((nl ? nl : end) - p)));
            const char* stop = nl ? nl : end;
            const char* next = nl ? nl + 1 : end;
            if (cr && cr + 1 != nl) {
                stop = cr;
                next = cr + 1;
                afterCr = next == end;
            }
            const bool ended = stop != end;
            const qsizetype room = kMaxLine - pending.size();
            const qsizetype take = std::min<qsizetype>(room, stop - p);
            if (!ended || !pending.isEmpty() || cut) {
                pending.append(p, take);
                cut += (stop - p) - take;
                if (ended) {
                    AddLine(pending.constData(), pending.size(), cut);
                    pending.clear();
                    cut = 0;
                }
            } else {
                AddLine(p, take, (stop - p) - take);
            }
            p = next;
        }
    }
    if (!pending.isEmpty() || cut)
        AddLine(pending.constData(), pending.size(), cut);
    Finish();
    return true;
}

void MealMasterReader::EndRecipe(bool footerSeen)
{
    m_bInRecipe = false;
    const qint64 line = m_recipe.line;
    {
        // The recipe made of the lines takes about as much as they do.
        ImportBudget::Hold recipe(m_pBudget);
        recipe.Charge(m_nHeld);
        if (m_strBroken.isEmpty())
            Parse();
    }
    if (m_strBroken.isEmpty() && m_recipe.title.isEmpty())
        m_strBroken = QStringLiteral("recipe without a Title: line");
    if (m_strBroken.isEmpty() && !footerSeen)
        m_strBroken = QStringLiteral("recipe cut off: the file ends before its MMMMM line");
    if (m_strBroken.isEmpty())
        m_recipeHook(m_recipe);
    else
        m_problemHook(line, m_strBroken);
    m_nLines = 0;
    m_recipe = MealMasterRecipe();
    if (m_pBudget)
        m_pBudget->Release(m_nHeld);
    m_nHeld = 0;
}

void MealMasterReader::AddIngredientBlock(const QList<QStringView>& block)
{
    if (block.isEmpty())
        return;
    // Two columns when some line has an ingredient with an amount from about
    // column 41; the second column is where most such lines have it.
    QVarLengthArray<unsigned, 64> starts;
    int votes[kSecondColumnSpread + 1] = {};
    for (const QStringView line : block) {
        starts.append(SecondColumnStarts(line));
        for (qsizetype i = 0; i <= kSecondColumnSpread; ++i)
            votes[i] += (starts.back() >> i) & 1;
    }
    int best = -1;
    for (int i = 0; i <= kSecondColumnSpread; ++i)
        if (votes[i] > 0 && (best < 0 || votes[i] > votes[best]))
            best = i;
    QList<QStringView> entries;
    if (best < 0) {
        entries = block;
    } else {
        // A line whose ingredient stands elsewhere is cut there; a line
        // without one (a continuation, or nothing on the right) at the
        // block's column.
        QVarLengthArray<qsizetype, 64> cuts;
        for (const unsigned at : starts) {
            int cut = best;
            if (at && !((at >> best) & 1)) {
                cut = 0;
                while (!((at >> cut) & 1))
                    ++cut;
            }
            cuts.append(kSecondColumn + cut);
        }
        for (qsizetype i = 0; i < block.size(); ++i)
            entries.append(block[i].left(cuts[i]));
        entries.append(QStringView());  // a column's continuation lines stay in it
        for (qsizetype i = 0; i < block.size(); ++i)
            if (block[i].size() > cuts[i])
                entries.append(block[i].mid(cuts[i]));
    }
    qsizetype previous = -1;
    for (const QStringView entry : entries) {
        if (entry.isNull()) {
            previous = -1;
            continue;
        }
        const QStringView amount = Trim(entry.left(7));
        const QStringView unit = Trim(entry.mid(std::min(kUnitStart, entry.size()), 2));
        const QStringView text = Trim(entry.mid(std::min(kTextStart, entry.size())));
        if (amount.isEmpty() && unit.isEmpty() && text.isEmpty())
            continue;
        if (amount.isEmpty() && unit.isEmpty() && text.startsWith(u'-') && previous >= 0) {
            QString& last = m_recipe.ingredients[previous];
            AppendTidy(last, text.mid(1));
            continue;
        }
        QString joined;
        for (const QStringView part : {amount, unit, text})
            AppendTidy(joined, part);
        previous = m_recipe.ingredients.size();
        m_recipe.ingredients.append(joined);
    }
}

void MealMasterReader::Parse()
{
    qsizetype i = 0;
    const qsizetype count = m_nLines;
    // The fields, up to the first line that is none of them.
    for (; i < count; ++i) {
        const QString& line = m_lines[size_t(i)];
        QString value;
        if (IsBlank(line)) {
            if (m_recipe.title.isEmpty())
                continue;
            // Fields may be followed by a blank line before the body.
            if (i + 1 < count && !IsBlank(m_lines[size_t(i + 1)])) {
                QString next;
                const QString& n = m_lines[size_t(i + 1)];
                if (FieldValue(n, u"Categories", &next) || FieldValue(n, u"Yield", &next)
                    || FieldValue(n, u"Servings", &next))
                    continue;
            }
            ++i;
            break;
        }
        if (FieldValue(line, u"Title", &value)) {
            m_recipe.title = value;
        } else if (FieldValue(line, u"Categories", &value)) {
            for (const QString& category : value.split(u','))
                if (!IsBlank(category)) {
                    QString tidy;
                    AppendTidy(tidy, category);
                    m_recipe.categories.append(tidy);
                }
        } else if (FieldValue(line, u"Yield", &value) || FieldValue(line, u"Servings", &value)) {
            m_recipe.yield = value;
        } else {
            break;
        }
    }

    // Ingredients, in blocks between blank and section lines, up to the first
    // line that does not fit the columns; then the directions.
    QList<QStringView> block;
    for (; i < count; ++i) {
        const QString& line = m_lines[size_t(i)];
        QString title;
        if (IsBlank(line)) {
            AddIngredientBlock(block);
            block.clear();
        } else if (IsSection(line, &title)) {
            AddIngredientBlock(block);
            block.clear();
            m_recipe.ingredients.append(title);
        } else if (IsIngredientLine(line)) {
            block.append(line);
        } else {
            break;
        }
    }
    AddIngredientBlock(block);

    // The directions, and from a paragraph that starts "Notes:" the notes.
    QStringList* into = &m_recipe.method;
    QString paragraph;
    const auto endParagraph = [&] {
        if (!paragraph.isEmpty())
            into->append(paragraph);
        paragraph.clear();
    };
    for (; i < count; ++i) {
        const QString& line = m_lines[size_t(i)];
        QString title;
        QStringView rest;
        if (IsBlank(line)) {
            endParagraph();
        } else if (IsSection(line, &title)) {
            endParagraph();
            into->append(title);
        } else if (paragraph.isEmpty() && into != &m_recipe.notes && StartsNotes(line, &rest)) {
            into = &m_recipe.notes;
            AppendTidy(paragraph, rest);
        } else {
            AppendTidy(paragraph, line);
        }
    }
    endParagraph();
    QStringList& last = m_recipe.notes.isEmpty() ? m_recipe.method : m_recipe.notes;
    if (!last.isEmpty() && IsRatingLine(last.constLast(), &m_recipe.rating))
        last.removeLast();
}
