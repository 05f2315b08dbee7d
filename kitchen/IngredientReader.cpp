#include "kitchen/IngredientReader.h"

#include "kitchen/AmountReader.h"
#include "kitchen/Unit.h"
#include "kitchen/TextChars.h"

#include <string>
#include <utility>
#include <vector>

namespace {

bool IsDash(QChar c)
{
    return c == u'-' || c == QChar(0x2013) || c == QChar(0x2014) || c == QChar(0x2012) || c == QChar(0x2212);
}

bool IsBullet(QChar c)
{
    return IsDash(c) || c == QChar(0x2022) || c == QChar(0x00B7) || c == QChar(0x25AA) || c == QChar(0x25CF)
        || c == QChar(0x2043);
}

// Spaces, separators and stray punctuation at the ends of an item or comment.
bool IsEdgePunct(QChar c)
{
    // Most ends are letters.
    const char16_t u = c.unicode();
    if ((u >= 0x0410 && u <= 0x044F) || ((u | 0x20) >= u'a' && (u | 0x20) <= u'z'))
        return false;
    return TextChars::IsSpace(c) || IsDash(c) || c == u',' || c == u';' || c == u':' || c == u'.' || c == u'+';
}

QStringView TrimEdges(QStringView s)
{
    while (!s.isEmpty() && IsEdgePunct(s.front()))
        s = s.mid(1);
    while (!s.isEmpty() && IsEdgePunct(s.back()))
        s.chop(1);
    return s;
}

bool HasCyrillic(QStringView s)
{
    for (const QChar c : s)
        if (c.unicode() >= 0x0400 && c.unicode() < 0x0530)
            return true;
    return false;
}

// Words looked for at the start of a text, ignoring case; made once, as
// every line of a collection is read against them.
class WordList
{
public:
    WordList(std::initializer_list<const char16_t*> words)
    {
        for (const char16_t* w : words) {
            QString folded = QString::fromUtf16(w);
            for (QChar& c : folded)
                c = TextChars::Fold(c);
            const QChar initial = TextChars::ToLower(folded.front());
            const int slot = InitialSlot(initial);
            Q_ASSERT(slot >= 0);
            m_byInitial[slot].push_back(folded);
            for (const QChar c : {initial, initial.toUpper()}) {
                const int may = InitialSlot(c);
                if (may >= 0)
                    m_mayStart[may / 64] |= quint64(1) << (may % 64);
            }
        }
    }
    bool StartOf(QStringView s) const
    {
        if (s.isEmpty())
            return false;
        const int slot = InitialSlot(TextChars::ToLower(s.front()));
        if (slot < 0)
            return false;
        for (const QString& word : m_byInitial[slot])
            if (TextChars::StartsWithFolded(s, word))
                return true;
        return false;
    }
    // Whether a word of the list may start with c; false is sure. Most
    // characters start none, and this look is the cheapest.
    bool MayStartWith(QChar c) const
    {
        const char16_t u = c.unicode();
        const int slot = u < 0x80 ? u : u >= 0x0400 && u < 0x0480 ? 0x80 + (u - 0x0400) : -1;
        return slot < 0 || (m_mayStart[slot / 64] >> (slot % 64) & 1);
    }

private:
    // The words start with Latin or Cyrillic letters: a list for each.
    static int InitialSlot(QChar c)
    {
        const char16_t u = c.unicode();
        if (u < 0x80)
            return u;
        if (u >= 0x0400 && u < 0x0480)
            return 0x80 + (u - 0x0400);
        return -1;
    }

    std::vector<QString> m_byInitial[0x100];
    // The characters in either case that the words start with.
    quint64 m_mayStart[4] = {};
};

bool StartsWithAny(QStringView s, const WordList& words)
{
    return words.StartOf(s);
}

const WordList& TasteMarkers()
{
    static const WordList markers = {
        u"по вкусу", u"по желанию и вкусу", u"для жарки", u"для обжаривания", u"для подачи", u"для смазывания",
        u"для смазки", u"для обсыпки", u"для посыпки", u"для украшения", u"для сервировки", u"для фритюра",
        u"сколько возьм", u"на глаз", u"to taste", u"for frying", u"for serving", u"to serve", u"for garnish",
        u"for greasing", u"for dusting", u"as needed", u"for deep frying",
    };
    return markers;
}

// After a number: a percentage or a temperature makes it no amount.
bool IsMeasureOfSomethingElse(QStringView line, qsizetype i)
{
    while (i < line.size() && TextChars::IsSpace(line[i]))
        ++i;
    if (i >= line.size())
        return false;
    const QChar c = line[i];
    return c == u'%' || c == QChar(0x00B0) || c == QChar(0x2103) || c == QChar(0x2109)
        || [&] {
               static const WordList kOther = {u"градус", u"degree", u"процент"};
               return kOther.StartOf(line.mid(i));
           }();
}

bool HasParenthesis(QStringView s)
{
    for (const QChar c : s)
        if (c.unicode() == u'(' || c.unicode() == u'[')
            return true;
    return false;
}

// The text outside parentheses, and what stands inside them.
void SplitParentheses(QStringView s, QString* outside, QString* inside)
{
    if (!HasParenthesis(s)) {
        *outside += s;
        return;
    }
    int depth = 0;
    qsizetype start = -1;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'(' || c == u'[') {
            if (depth++ == 0)
                start = i + 1;
            continue;
        }
        if ((c == u')' || c == u']') && depth > 0) {
            if (--depth == 0) {
                const QStringView part = TrimEdges(s.mid(start, i - start));
                if (!part.isEmpty()) {
                    if (!inside->isEmpty())
                        *inside += QStringLiteral(", ");
                    *inside += part;
                }
                // The space before the parenthesis goes with it.
                if (outside->endsWith(u' ') && i + 1 < s.size() && TextChars::IsSpace(s[i + 1]))
                    outside->chop(1);
            }
            continue;
        }
        if (depth == 0)
            *outside += c;
    }
    if (depth > 0) {
        const QStringView part = TrimEdges(s.mid(start));
        if (!part.isEmpty()) {
            if (!inside->isEmpty())
                *inside += QStringLiteral(", ");
            *inside += part;
        }
    }
}

void AppendComment(QString* comment, QStringView part)
{
    part = TrimEdges(part);
    if (part.isEmpty())
        return;
    if (!comment->isEmpty())
        *comment += QStringLiteral(", ");
    *comment += part;
}

bool SaysToTasteAt(QStringView s, qsizetype i);

// Where, outside parentheses, the item ends and its comment begins: a
// comma, a semicolon, a dash between spaces, or "to taste", "для жарки" and
// the like. -1 when nowhere.
qsizetype CommentStart(QStringView s)
{
    int depth = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'(' || c == u'[')
            ++depth;
        else if ((c == u')' || c == u']') && depth > 0)
            --depth;
        else if (depth == 0 && (c == u',' || c == u';'))
            return i;
        else if (depth == 0 && IsDash(c) && i > 0 && TextChars::IsSpace(s[i - 1]) && i + 1 < s.size() && TextChars::IsSpace(s[i + 1]))
            return i;
        else if (depth == 0 && i > 0 && TextChars::IsSpace(s[i - 1]) && SaysToTasteAt(s, i))
            return i - 1;
    }
    return -1;
}

// Whether a "to taste" phrase starts at i.
bool SaysToTasteAt(QStringView s, qsizetype i)
{
    static const WordList kMore = {u"plus more"};
    return TasteMarkers().StartOf(s.mid(i)) || kMore.StartOf(s.mid(i));
}

// A digit outside parentheses that no rule accounted for.
bool HasStrayNumber(QStringView s)
{
    // Most items have no number at all.
    bool number = false;
    for (const QChar c : s)
        number = number || AmountReader::IsNumberChar(c);
    if (!number)
        return false;
    int depth = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'(' || c == u'[') {
            ++depth;
            continue;
        }
        if ((c == u')' || c == u']') && depth > 0) {
            --depth;
            continue;
        }
        if (depth > 0 || !AmountReader::IsNumberChar(c))
            continue;
        // Part of a name: "С1", "B12".
        if (i > 0 && TextChars::IsLetter(s[i - 1]))
            continue;
        qsizetype end = i;
        while (end < s.size() && (s[end].isDigit() || s[end] == u',' || s[end] == u'.'))
            ++end;
        if (end == i)
            ++end;
        if (!IsMeasureOfSomethingElse(s, end))
            return true;
        i = end - 1;
    }
    return false;
}

int WordCount(QStringView s)
{
    int words = 0;
    bool in = false;
    for (const QChar c : s) {
        const bool letter = TextChars::IsLetterOrNumber(c);
        if (letter && !in)
            ++words;
        in = letter;
    }
    return words;
}

// The line's text, its room kept.
void Assign(QString& to, QStringView from)
{
    if (from.isEmpty() && to.isNull())
        return;
    to.resize(from.size());
    std::copy(from.begin(), from.end(), to.begin());
}

// What stands outside and inside the parentheses of s, added to a comment.
void AppendCommentParts(QString* comment, QStringView s)
{
    if (!HasParenthesis(s)) {
        AppendComment(comment, s);
        return;
    }
    QString outside;
    QString inside;
    SplitParentheses(s, &outside, &inside);
    AppendComment(comment, outside);
    AppendComment(comment, inside);
}

void SetItem(IngredientLine& line, QStringView text)
{
    QString outside;
    QString inside;
    QStringView item;
    if (HasParenthesis(text)) {
        SplitParentheses(text, &outside, &inside);
        item = TrimEdges(outside);
    } else {
        item = TrimEdges(text);
    }
    // "2 cups of flour": the flour.
    if (TextChars::StartsWithFolded(item, u"of "))
        item = TrimEdges(item.mid(3));
    Assign(line.item, item);
    AppendComment(&line.comment, inside);
}

// The item and the comment from the text after an amount and its unit.
void SetItemAndComment(IngredientLine& line, QStringView rest)
{
    const qsizetype split = CommentStart(rest);
    if (split < 0) {
        SetItem(line, rest);
        return;
    }
    SetItem(line, rest.left(split));
    AppendCommentParts(&line.comment, rest.mid(split + 1));
}

bool IsSectionLine(QStringView t)
{
    // Most lines are neither a heading with its colon nor in capitals.
    if (!t.endsWith(u':')) {
        for (const QChar c : t)
            if (TextChars::IsLower(c))
                return false;
    }
    QString outside;
    QString inside;
    SplitParentheses(t, &outside, &inside);
    const QStringView bare = QStringView(outside).trimmed();
    bool digits = false;
    bool lower = false;
    int letters = 0;
    for (const QChar c : bare) {
        digits = digits || c.isDigit();
        lower = lower || c.isLower();
        letters += TextChars::IsLetter(c) ? 1 : 0;
    }
    if (digits || letters < 2)
        return false;
    if (bare.endsWith(u':') && WordCount(bare) <= 6)
        return true;
    // A Meal-Master section title comes in capitals, without its dashes.
    return !lower && inside.isEmpty() && WordCount(bare) <= 6;
}

bool IsNoteLine(QStringView t)
{
    // "1 стакан = 200 мл": a measure explained, not one to take.
    if (TextChars::Contains(t, u'='))
        return true;
    if (t.startsWith(u'*') || t.startsWith(u'#') || t.startsWith(u'!'))
        return true;
    if (t.startsWith(u'(') && t.endsWith(u')'))
        return true;
    static const WordList kRemarks = {u"Примечание", u"Прим.", u"Note:", u"Notes:", u"Tip:", u"Совет:", u"Внимание",
                              u"Выход:", u"Выход -", u"Выход —", u"Порций:", u"Порции:", u"Количество порций",
                              u"Servings:", u"Serves ", u"Yield:", u"Makes ", u"Можно ", u"Optional:"};
    return StartsWithAny(t, kRemarks);
}

// A line read afresh, keeping the room of its item and comment.
void Clear(IngredientLine& r)
{
    // Default-initialised: no zeroing of the whole line before its members
    // take their initial values.
    IngredientLine fresh;
    fresh.item.swap(r.item);
    fresh.comment.swap(r.comment);
    if (!fresh.item.isEmpty())
        fresh.item.resize(0);
    if (!fresh.comment.isEmpty())
        fresh.comment.resize(0);
    r = std::move(fresh);
}

} // namespace

bool IngredientReader::SaysToTaste(QStringView text)
{
    const WordList& markers = TasteMarkers();
    bool inWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!inWord && markers.MayStartWith(c) && markers.StartOf(text.mid(i)))
            return true;
        inWord = TextChars::IsLetterOrNumber(c);
    }
    return false;
}

QString IngredientReader::PurposeOf(QStringView text)
{
    static const WordList kPurposes = {u"для ", u"for ", u"to serve"};
    const WordList& markers = TasteMarkers();
    bool inWord = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!inWord && markers.MayStartWith(c) && markers.StartOf(text.mid(i)) && kPurposes.StartOf(text.mid(i))) {
            qsizetype end = i;
            while (end < text.size() && text[end] != u',' && text[end] != u';' && text[end] != u'('
                   && text[end] != u')')
                ++end;
            return text.mid(i, end - i).trimmed().toString();
        }
        inWord = TextChars::IsLetterOrNumber(c);
    }
    return QString();
}

IngredientLine IngredientReader::Read(QStringView line)
{
    IngredientLine r;
    Read(line, r);
    return r;
}

void IngredientReader::Read(QStringView line, IngredientLine& r)
{
    Clear(r);
    qsizetype b = 0;
    qsizetype e = line.size();
    while (b < e && TextChars::IsSpace(line[b]))
        ++b;
    while (e > b && TextChars::IsSpace(line[e - 1]))
        --e;
    const QStringView t = line.mid(b, e - b);
    r.language = HasCyrillic(t) ? UnitWords::Russian : UnitWords::English;
    if (t.isEmpty())
        return;

    // A bullet before the line: "- 200 г муки", "• Соль".
    qsizetype p = b;
    if (IsBullet(line[p]) && p + 1 < e && TextChars::IsSpace(line[p + 1])) {
        ++p;
        while (p < e && TextChars::IsSpace(line[p]))
            ++p;
    }

    AmountReader::Result first = AmountReader::At(line.left(e), p);
    if (first && IsMeasureOfSomethingElse(line.left(e), p + first.length))
        first = AmountReader::Result();
    if (!first || TextChars::Contains(t, u'=')) {
        if (!first && IsSectionLine(t)) {
            r.kind = IngredientLine::Section;
            Assign(r.item, TrimEdges(t));
            return;
        }
        if (IsNoteLine(t))
            return;
    }
    r.kind = IngredientLine::Ingredient;
    const QStringView body = line.left(e);

    if (first) {
        r.hasAmount = true;
        r.amount = first.amount;
        r.amountSpan = {p, p + first.length};
        qsizetype q = p + first.length;
        const bool joined = first.amount.notation == Amount::Words && q < e && TextChars::IsLetter(body[q]);
        while (q < e && TextChars::IsSpace(body[q]))
            ++q;
        // "1 (400 g) can tomatoes": a size between the amount and the unit.
        qsizetype afterSize = q;
        QStringView size;
        if (q < e && body[q] == u'(') {
            const qsizetype close = body.indexOf(u')', q);
            if (close > q) {
                size = body.mid(q + 1, close - q - 1);
                afterSize = close + 1;
                while (afterSize < e && TextChars::IsSpace(body[afterSize]))
                    ++afterSize;
            }
        }
        const qsizetype unitAt = size.isNull() ? q : afterSize;
        UnitWords::Match unit = UnitWords::At(body, joined ? p + first.length : unitAt, true, joined);
        // A code is a unit only as a word of its own before the item.
        if (unit.code && unitAt + unit.length < e && !TextChars::IsSpace(body[unitAt + unit.length])
            && body[unitAt + unit.length] != u'.')
            unit = UnitWords::Match();
        qsizetype restAt = q;
        if (unit) {
            const qsizetype at = joined ? p + first.length : unitAt;
            r.unit = unit.unit;
            r.unitSpan = {at, at + unit.length};
            restAt = at + unit.length;
            AppendComment(&r.comment, size);
        }
        SetItemAndComment(r, body.mid(restAt));
        // A line that is nothing but a number is not understood.
        r.understood = !HasStrayNumber(r.item) && !(r.item.isEmpty() && !r.unit);
    } else {
        // The amount after the item: the first number that a separator goes
        // before, a unit follows, or that ends the line. Where the line's
        // last word or number ends is found once, as a line may hold a great
        // many numbers.
        qsizetype lastWordEnd = e;
        while (lastWordEnd > p && IsEdgePunct(body[lastWordEnd - 1]))
            --lastWordEnd;
        int depth = 0;
        for (qsizetype i = p; i < e; ++i) {
            const QChar c = body[i];
            // Letters but "п" neither start an amount nor open a parenthesis.
            const char16_t u = c.unicode();
            if ((u >= 0x0400 && u <= 0x045F && (u | 0x20) != u'п') || ((u | 0x20) >= u'a' && (u | 0x20) <= u'z'))
                continue;
            if (c == u'(' || c == u'[') {
                ++depth;
                continue;
            }
            if ((c == u')' || c == u']') && depth > 0) {
                --depth;
                continue;
            }
            if (depth > 0)
                continue;
            if (!AmountReader::IsNumberChar(c)
                && !((c == u'п' || c == u'П') && i + 2 < e && body[i + 1] == u'о' && body[i + 2] == u'л'))
                continue;
            const AmountReader::Result found = AmountReader::At(body, i);
            if (!found || IsMeasureOfSomethingElse(body, i + found.length))
                continue;
            qsizetype k = i + found.length;
            const bool joined = found.amount.notation == Amount::Words && k < e && TextChars::IsLetter(body[k]);
            while (!joined && k < e && TextChars::IsSpace(body[k]))
                ++k;
            const UnitWords::Match unit = UnitWords::At(body, k, false, joined);
            qsizetype before = i - 1;
            while (before >= p && TextChars::IsSpace(body[before]))
                --before;
            const bool separated = before >= p && (IsDash(body[before]) || body[before] == u':' || body[before] == u',');
            const qsizetype after = unit ? k + unit.length : i + found.length;
            // Nothing but separators after it, or a comma, a parenthesis or
            // a semicolon next.
            qsizetype next = after;
            while (next < e && body[next].isSpace())
                ++next;
            const bool ends = after >= lastWordEnd
                || (next < e && (body[next] == u',' || body[next] == u'(' || body[next] == u';'));
            if (!(unit || (separated && found.amount.notation != Amount::Words) || (ends && found.amount.notation != Amount::Words)))
                continue;
            r.hasAmount = true;
            r.amount = found.amount;
            r.amountSpan = {i, i + found.length};
            if (unit) {
                r.unit = unit.unit;
                r.unitSpan = {k, k + unit.length};
            }
            SetItem(r, body.mid(p, i - p));
            const QStringView rest = body.mid(after);
            if (HasParenthesis(rest)) {
                QString outside;
                QString inside;
                SplitParentheses(rest, &outside, &inside);
                AppendComment(&r.comment, outside);
                AppendComment(&r.comment, inside);
                r.understood = !HasStrayNumber(r.item) && !HasStrayNumber(outside);
            } else {
                AppendComment(&r.comment, rest);
                r.understood = !HasStrayNumber(r.item) && !HasStrayNumber(rest);
            }
            break;
        }
        if (!r.hasAmount) {
            // No amount: "щепотка соли", "Соль — щепотка", "Соль по вкусу", "Зелень".
            // "a pinch of salt"
            if (TextChars::StartsWithFolded(body.mid(p), u"a ") && UnitWords::At(body, p + 2, false))
                p += 2;
            const UnitWords::Match lead = UnitWords::At(body, p, false);
            if (lead && lead.length < e - p && TextChars::IsSpace(body[p + lead.length])) {
                r.unit = lead.unit;
                r.unitSpan = {p, p + lead.length};
                SetItemAndComment(r, body.mid(p + lead.length));
            } else {
                qsizetype split = -1;
                for (qsizetype i = p; i < e && split < 0; ++i)
                    if ((IsDash(body[i]) && i > p && TextChars::IsSpace(body[i - 1])) || body[i] == u':')
                        split = i;
                for (qsizetype i = p + 1; i < e && split < 0; ++i)
                    if (TextChars::IsSpace(body[i - 1]) && SaysToTasteAt(body, i))
                        split = i - 1;
                if (split < 0) {
                    SetItem(r, body.mid(p));
                } else {
                    SetItem(r, body.mid(p, split - p));
                    qsizetype c = split + 1;
                    while (c < e && TextChars::IsSpace(body[c]))
                        ++c;
                    const UnitWords::Match unit = UnitWords::At(body, c, false);
                    if (unit) {
                        r.unit = unit.unit;
                        r.unitSpan = {c, c + unit.length};
                        c += unit.length;
                    }
                    AppendCommentParts(&r.comment, body.mid(c));
                }
            }
            r.understood = !HasStrayNumber(r.item) && !HasStrayNumber(r.comment);
            // A long sentence with no amount is a remark, not an ingredient.
            if (r.unitSpan.isEmpty() && WordCount(t) >= 5 && (t.endsWith(u'.') || t.endsWith(u'!')) && !SaysToTaste(t)) {
                Clear(r);
                r.language = HasCyrillic(t) ? UnitWords::Russian : UnitWords::English;
                return;
            }
        }
    }
    r.scalable = r.hasAmount && r.understood && !SaysToTaste(t);
}
