#include "kitchen/MethodTimes.h"

#include "kitchen/AmountReader.h"
#include "kitchen/TextChars.h"

#include <vector>

namespace {

struct Word {
    const char16_t* text;
    double value;
};

// Longer forms before their beginnings; matched whole-word, ignoring case.
constexpr Word kUnits[] = {
    {u"часов", 3600}, {u"часа", 3600}, {u"час", 3600}, {u"ч", 3600},
    {u"hours", 3600}, {u"hour", 3600}, {u"hrs", 3600}, {u"hr", 3600}, {u"h", 3600},
    {u"минутки", 60}, {u"минуток", 60}, {u"минутку", 60}, {u"минуты", 60}, {u"минуту", 60}, {u"минута", 60},
    {u"минут", 60}, {u"мин", 60},
    {u"minutes", 60}, {u"minute", 60}, {u"mins", 60}, {u"min", 60},
    {u"секунды", 1}, {u"секунду", 1}, {u"секунда", 1}, {u"секунд", 1}, {u"сек", 1},
    {u"seconds", 1}, {u"second", 1}, {u"secs", 1}, {u"sec", 1},
};

// Amounts a method writes out in words.
constexpr Word kNumberWords[] = {
    {u"одну", 1}, {u"одна", 1}, {u"один", 1}, {u"две", 2}, {u"два", 2}, {u"пару", 2}, {u"три", 3},
    {u"четыре", 4}, {u"пять", 5}, {u"шесть", 6}, {u"семь", 7}, {u"восемь", 8}, {u"девять", 9},
    {u"десять", 10}, {u"пятнадцать", 15}, {u"двадцать", 20}, {u"тридцать", 30}, {u"сорок", 40},
    {u"пятьдесят", 50},
    {u"one", 1}, {u"two", 2}, {u"three", 3}, {u"four", 4}, {u"five", 5}, {u"six", 6}, {u"seven", 7},
    {u"eight", 8}, {u"nine", 9}, {u"ten", 10}, {u"fifteen", 15}, {u"twenty", 20}, {u"thirty", 30},
    {u"forty", 40}, {u"fifty", 50},
    {u"an", 1}, {u"a", 1},
};

// Words after which a bare "час" is one hour: "тушить ещё час", "на час".
constexpr const char16_t* kBeforeBareHour[] = {u"на", u"ещё", u"еще", u"около", u"примерно", u"целый", u"течение",
                                               u"через"};

// A small letter for the checks of a word's first letter: Latin and
// Cyrillic without a call, the rest as Qt lowers it.
char16_t Lower(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'A' && u <= u'Z')
        return char16_t(u + 0x20);
    if (u < 0x80 || (u >= 0x0430 && u <= 0x045F))
        return u;
    if (u >= 0x0410 && u <= 0x042F)
        return char16_t(u + 0x20);
    if (u >= 0x0400 && u <= 0x040F)
        return char16_t(u + 0x50);
    return c.toLower().unicode();
}

bool WordEnds(QStringView text, qsizetype end)
{
    return end >= text.size() || !TextChars::IsLetterOrNumber(text[end]);
}

bool WordStarts(QStringView text, qsizetype pos)
{
    return pos == 0 || !TextChars::IsLetterOrNumber(text[pos - 1]);
}

// The length of word at pos when it stands there as a whole word, else 0.
qsizetype WordAt(QStringView text, qsizetype pos, QStringView word)
{
    if (text.size() - pos < word.size() || text.mid(pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
        return 0;
    return WordEnds(text, pos + word.size()) ? word.size() : 0;
}

qsizetype SkipSpaces(QStringView text, qsizetype i)
{
    while (i < text.size() && TextChars::IsSpace(text[i]))
        ++i;
    return i;
}

// The time unit word at pos: seconds in one, and its length.
double UnitAt(QStringView text, qsizetype pos, qsizetype* length)
{
    if (pos >= text.size())
        return 0;
    const char16_t first = Lower(text[pos]);
    for (const Word& unit : kUnits) {
        if (unit.text[0] != first)
            continue;
        const qsizetype n = WordAt(text, pos, unit.text);
        if (!n)
            continue;
        // "1 ч. л." is a teaspoon, not an hour.
        if (unit.text[0] == u'ч' && unit.text[1] == 0) {
            qsizetype k = pos + n;
            if (k < text.size() && text[k] == u'.')
                ++k;
            k = SkipSpaces(text, k);
            if (k < text.size() && (text[k] == u'л' || text[k] == u'Л') && WordEnds(text, k + 1))
                return 0;
        }
        *length = n;
        return unit.value;
    }
    return 0;
}

struct Quantity {
    double min = 0;
    double max = 0;
    qsizetype length = 0;
};

Quantity NumberWordAt(QStringView text, qsizetype pos)
{
    Quantity q;
    if (pos >= text.size())
        return q;
    const char16_t first = Lower(text[pos]);
    for (const Word& word : kNumberWords) {
        if (word.text[0] != first)
            continue;
        const qsizetype n = WordAt(text, pos, word.text);
        if (!n)
            continue;
        q.min = q.max = word.value;
        q.length = n;
        // "двадцать пять", "twenty five"
        if (word.value >= 20 && word.value < 100) {
            const qsizetype next = SkipSpaces(text, pos + n);
            if (next > pos + n) {
                const char16_t second = next < text.size() ? Lower(text[next]) : 0;
                for (const Word& unit : kNumberWords) {
                    const qsizetype m = unit.value < 10 && unit.text[0] != u'a' && unit.text[0] == second
                        ? WordAt(text, next, unit.text)
                        : 0;
                    if (m) {
                        q.min = q.max = word.value + unit.value;
                        q.length = next + m - pos;
                        break;
                    }
                }
            }
        }
        return q;
    }
    return q;
}

// An amount at pos: digits, fractions and ranges as the ingredient lines
// write them, "от 5 до 7" or "5 до 7", and number words.
Quantity AmountAt(QStringView text, qsizetype pos)
{
    Quantity q;
    const AmountReader::Result read = AmountReader::At(text, pos);
    if (read) {
        q.min = read.amount.min;
        q.max = read.amount.max;
        q.length = read.length;
        if (!read.amount.IsRange()) {
            const qsizetype to = SkipSpaces(text, pos + read.length);
            const qsizetype n = WordAt(text, to, u"до");
            if (n && to > pos + read.length) {
                const qsizetype second = SkipSpaces(text, to + n);
                const AmountReader::Result upper = AmountReader::At(text, second);
                if (upper && !upper.amount.IsRange() && upper.amount.min > q.min) {
                    q.max = upper.amount.min;
                    q.length = second + upper.length - pos;
                }
            }
        }
        return q;
    }
    return NumberWordAt(text, pos);
}

struct Piece {
    double min = 0;
    double max = 0;
    double unit = 0; // seconds in the piece's unit
    qsizetype end = 0;
};

// An amount and a time unit at pos.
Piece PieceAt(QStringView text, qsizetype pos)
{
    Piece piece;
    if (!WordStarts(text, pos))
        return piece;
    const char16_t first = Lower(text[pos]);
    // "полчаса", "полминуты" in one word.
    if (first == u'п' && text.size() - pos > 3 && text.mid(pos, 3).compare(u"пол", Qt::CaseInsensitive) == 0
        && TextChars::IsLetter(text[pos + 3])) {
        qsizetype n = 0;
        const double unit = UnitAt(text, pos + 3, &n);
        if (unit > 1 && n > 2) {
            piece.min = piece.max = unit / 2;
            piece.unit = unit;
            piece.end = pos + 3 + n;
            return piece;
        }
    }
    // "half an hour"
    if (const qsizetype half = first == u'h' ? WordAt(text, pos, u"half") : 0) {
        const qsizetype an = SkipSpaces(text, pos + half);
        const qsizetype n = an > pos + half ? WordAt(text, an, u"an") : 0;
        const qsizetype at = SkipSpaces(text, an + n);
        qsizetype length = 0;
        if (n && at > an + n && UnitAt(text, at, &length) == 3600) {
            piece.min = piece.max = 1800;
            piece.unit = 3600;
            piece.end = at + length;
        }
        return piece;
    }
    const Quantity amount = AmountAt(text, pos);
    if (!amount.length)
        return piece;
    // Digits may touch their unit ("20мин", "1h"); words are apart from it.
    const qsizetype at = SkipSpaces(text, pos + amount.length);
    if (at == pos + amount.length && TextChars::IsLetter(text[at - 1]))
        return piece;
    qsizetype length = 0;
    const double unit = UnitAt(text, at, &length);
    if (!unit)
        return piece;
    piece.min = amount.min * unit;
    piece.max = amount.max * unit;
    piece.unit = unit;
    piece.end = at + length;
    return piece;
}

// A bare "час" after a word that makes it one hour.
Piece BareHourAt(QStringView text, qsizetype pos)
{
    Piece piece;
    if (!WordStarts(text, pos))
        return piece;
    const qsizetype n = WordAt(text, pos, u"час");
    if (!n)
        return piece;
    qsizetype wordEnd = pos;
    while (wordEnd > 0 && TextChars::IsSpace(text[wordEnd - 1]))
        --wordEnd;
    if (wordEnd == pos)
        return piece;
    qsizetype wordStart = wordEnd;
    while (wordStart > 0 && TextChars::IsLetter(text[wordStart - 1]))
        --wordStart;
    const QStringView before = text.mid(wordStart, wordEnd - wordStart);
    for (const char16_t* word : kBeforeBareHour) {
        if (before.compare(QStringView(word), Qt::CaseInsensitive) == 0) {
            piece.min = piece.max = piece.unit = 3600;
            piece.end = pos + n;
            return piece;
        }
    }
    return piece;
}

// Where a smaller unit may follow a larger one: past a dot, a comma, "и" or "and".
qsizetype AfterJoin(QStringView text, qsizetype i)
{
    if (i < text.size() && (text[i] == u'.' || text[i] == u','))
        ++i;
    i = SkipSpaces(text, i);
    for (const QStringView join : {QStringView(u"и"), QStringView(u"and")}) {
        if (const qsizetype n = WordAt(text, i, join))
            return SkipSpaces(text, i + n);
    }
    return i;
}

// Whether a word beginning with c may begin a time: a number word, "пол...",
// "half" or a bare "час". Most words of a method are passed over by this
// alone, without a look at the tables.
bool MayStartTime(QStringView word)
{
    const char16_t first = Lower(word[0]);
    if (first == u'п' && word.size() >= 3)
        return true; // "полчаса", "пол часа", "полтора"
    static const std::vector<QStringView> words = [] {
        std::vector<QStringView> all;
        for (const Word& w : kNumberWords)
            all.emplace_back(w.text);
        all.emplace_back(u"half");
        all.emplace_back(u"час");
        return all;
    }();
    for (const QStringView w : words) {
        if (w.size() == word.size() && Lower(w[0]) == first && w.compare(word, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

std::vector<MethodTime> MethodTimes::Find(QStringView text)
{
    std::vector<MethodTime> times;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!TextChars::IsLetterOrNumber(c) && !AmountReader::IsNumberChar(c))
            continue;
        if (TextChars::IsLetter(c)) {
            qsizetype end = i + 1;
            while (end < n && TextChars::IsLetterOrNumber(text[end]))
                ++end;
            if (!MayStartTime(text.mid(i, end - i))) {
                i = end - 1;
                continue;
            }
        }
        Piece piece = PieceAt(text, i);
        if (!piece.unit)
            piece = BareHourAt(text, i);
        if (!piece.unit) {
            // On to the next word or number.
            while (i + 1 < n && TextChars::IsLetterOrNumber(text[i + 1]))
                ++i;
            continue;
        }
        MethodTime time{i, piece.end, piece.min, piece.max};
        for (;;) {
            const qsizetype next = AfterJoin(text, time.end);
            if (next >= n)
                break;
            const Piece smaller = PieceAt(text, next);
            if (!smaller.unit || smaller.unit >= piece.unit)
                break;
            time.minSeconds += smaller.min;
            time.maxSeconds += smaller.max;
            time.end = smaller.end;
            piece.unit = smaller.unit;
        }
        if (time.maxSeconds > 0 && time.maxSeconds <= kLongestSeconds)
            times.push_back(time);
        i = time.end - 1;
    }
    return times;
}
