/*
 * Finds the amount that begins at a given position of a text and tells how many characters it
 * takes up. At tries ReadNumber for digits and glyphs first and falls back on ReadWords for the
 * Russian words for a half and one and a half. Only after a number does it look for a dash or "to"
 * and call ReadNumber again for the upper end. A length of 0 means nothing was found, at each of
 * these levels, and whatever can't be joined to the first number is left outside the length.
 */
#include "kitchen/AmountReader.h"

#include "kitchen/UnitWords.h"
#include "kitchen/TextChars.h"

namespace {

// Only length tells whether a number was found; ReadWords sets the notation even when it finds
// none. The length counts from the position asked for, inner spaces included.
struct Number {
    double value = 0;
    qsizetype length = 0;
    Amount::Notation notation = Amount::Digits;
    QChar point = u',';
};

bool IsDigit(QStringView text, qsizetype i)
{
    // Takes an index outside the text, so callers may look ahead freely. Only 0 to 9 count, not
    // the digits of other scripts.
    return i >= 0 && i < text.size() && text[i].unicode() >= u'0' && text[i].unicode() <= u'9';
}

// Returns how many digits were read, 0 for none. The sum is a double, so a long run can't overflow
// an integer; callers limit the count themselves.
qsizetype Digits(QStringView text, qsizetype i, double* value)
{
    const qsizetype start = i;
    double v = 0;
    while (IsDigit(text, i)) {
        v = v * 10 + (text[i].unicode() - u'0');
        ++i;
    }
    *value = v;
    return i - start;
}

bool IsSlash(QChar c)
{
    return c == u'/' || c == QChar(0x2044);
}

bool IsDash(QChar c)
{
    return c == u'-' || c == QChar(0x2013) || c == QChar(0x2014) || c == QChar(0x2012) || c == QChar(0x2212);
}

// One number in digits or glyphs at pos.
Number ReadNumber(QStringView text, qsizetype pos)
{
    Number n;
    const qsizetype size = text.size();
    if (pos >= size)
        return n;
    // GlyphValue gives 0 for other characters, so the value is also the test.
    if (const double g = AmountReader::GlyphValue(text[pos])) {
        n.value = g;
        n.length = 1;
        n.notation = Amount::Glyphs;
        return n;
    }
    double whole = 0;
    const qsizetype digits = Digits(text, pos, &whole);
    if (digits == 0 || digits > 9)
        return n;
    qsizetype i = pos + digits;
    n.value = whole;
    n.length = digits;
    if (i + 1 < size && IsSlash(text[i]) && IsDigit(text, i + 1)) {
        double denominator = 0;
        const qsizetype d = Digits(text, i + 1, &denominator);
        // The whole number is refused, not only its fraction: "1/0" must not be read as 1.
        if (d > 9 || denominator == 0)
            return Number();
        n.value = whole / denominator;
        n.length = digits + 1 + d;
        n.notation = Amount::Slashes;
        return n;
    }
    // A digit has to follow, so in "2, sifted" the comma stays out of the number.
    if (i + 1 < size && (text[i] == u',' || text[i] == u'.') && IsDigit(text, i + 1)) {
        double fraction = 0;
        const qsizetype d = Digits(text, i + 1, &fraction);
        if (d > 9)
            return Number();
        double scale = 1;
        for (qsizetype k = 0; k < d; ++k)
            scale *= 10;
        // For "1,25" the fraction reads as 25 and the scale is 100, giving 1,25. The scale counts
        // digits, so the zero in "1,05" keeps its place.
        n.value = whole + fraction / scale;
        n.length = digits + 1 + d;
        n.notation = Amount::Decimals;
        n.point = text[i];
        return n;
    }
    if (i < size) {
        if (const double g = AmountReader::GlyphValue(text[i])) {
            n.value = whole + g;
            n.length = digits + 1;
            n.notation = Amount::Glyphs;
            return n;
        }
    }
    // "1 1/2" and "1 ½": a whole number and a fraction below one.
    qsizetype j = i;
    while (j < size && text[j] == u' ')
        ++j;
    if (j > i && j < size) {
        if (const double g = AmountReader::GlyphValue(text[j])) {
            n.value = whole + g;
            n.length = j + 1 - pos;
            n.notation = Amount::Glyphs;
            return n;
        }
        double top = 0;
        const qsizetype t = Digits(text, j, &top);
        if (t > 0 && t < 4 && j + t + 1 < size && IsSlash(text[j + t]) && IsDigit(text, j + t + 1)) {
            double bottom = 0;
            const qsizetype b = Digits(text, j + t + 1, &bottom);
            // Only a proper fraction joins the whole number: "1 1/2" is 1,5, but "2 3/2" falls
            // through and is read as 2 alone.
            if (b < 4 && bottom > top && top > 0) {
                n.value = whole + top / bottom;
                n.length = j + t + 1 + b - pos;
                n.notation = Amount::Slashes;
                return n;
            }
        }
    }
    return n;
}

// word in lower case.
bool StartsWithWord(QStringView text, qsizetype pos, QStringView word, qsizetype* end)
{
    if (!TextChars::StartsWithFolded(text.mid(pos), word))
        return false;
    *end = pos + word.size();
    return true;
}

// "полтора", "половина", "пол стакана", "полстакана", "пол-литра".
Number ReadWords(QStringView text, qsizetype pos)
{
    Number n;
    n.notation = Amount::Words;
    // Every word starts with "пол"; most text does not.
    if (pos + 3 > text.size() || TextChars::Fold(text[pos]) != u'п' || TextChars::Fold(text[pos + 1]) != u'о'
        || TextChars::Fold(text[pos + 2]) != u'л')
        return n;
    // A match must end where the word ends, so "половина" is not found inside a longer word, and
    // the order of the lists below doesn't matter.
    const auto wordEnds = [&](qsizetype end) { return end >= text.size() || !TextChars::IsLetter(text[end]); };
    qsizetype end = 0;
    for (const QStringView word : {QStringView(u"полтора"), QStringView(u"полторы")}) {
        if (StartsWithWord(text, pos, word, &end) && wordEnds(end)) {
            n.value = 1.5;
            n.length = end - pos;
            return n;
        }
    }
    for (const QStringView word : {QStringView(u"половина"), QStringView(u"половинка"), QStringView(u"половину"),
                                   QStringView(u"половинку")}) {
        if (StartsWithWord(text, pos, word, &end) && wordEnds(end)) {
            n.value = 0.5;
            n.length = end - pos;
            return n;
        }
    }
    if (!StartsWithWord(text, pos, u"пол", &end))
        return n;
    // Joined to a unit word ("полстакана"), or a word of its own before a
    // noun ("пол луковицы", "пол-лимона").
    if (end < text.size() && TextChars::IsLetter(text[end])) {
        // Letters right after "пол" make it a half only if a unit word starts there; otherwise
        // many ordinary words would be read as amounts.
        if (!UnitWords::At(text, end, false, true))
            return n;
        n.value = 0.5;
        // Covers "пол" alone, which leaves the unit word after it to be read as the unit.
        n.length = 3;
        return n;
    }
    qsizetype next = end;
    if (next < text.size() && (text[next] == u'-' || text[next] == u' '))
        ++next;
    if (next == end || next >= text.size() || !TextChars::IsLetter(text[next]))
        return n;
    n.value = 0.5;
    // The hyphen or space belongs to the amount: 4 characters in "пол-лимона".
    n.length = next - pos;
    return n;
}

} // namespace

// Each glyph that GlyphValue lets through has a case here. If its ranges grow, the new glyphs need
// cases too, or they count as no fraction.
double AmountReader::FractionGlyphValue(char16_t u)
{
    switch (u) {
    case 0x00BD: return 1.0 / 2;
    case 0x00BC: return 1.0 / 4;
    case 0x00BE: return 3.0 / 4;
    case 0x2153: return 1.0 / 3;
    case 0x2154: return 2.0 / 3;
    case 0x2155: return 1.0 / 5;
    case 0x2156: return 2.0 / 5;
    case 0x2157: return 3.0 / 5;
    case 0x2158: return 4.0 / 5;
    case 0x2159: return 1.0 / 6;
    case 0x215A: return 5.0 / 6;
    case 0x215B: return 1.0 / 8;
    case 0x215C: return 3.0 / 8;
    case 0x215D: return 5.0 / 8;
    case 0x215E: return 7.0 / 8;
    default: return 0;
    }
}

AmountReader::Result AmountReader::At(QStringView text, qsizetype pos)
{
    Result r;
    if (pos < 0 || pos >= text.size())
        return r;
    // Never the tail of a word or a number: "Т-34", "x2".
    if (pos > 0 && (TextChars::IsLetterOrNumber(text[pos - 1]) || text[pos - 1] == u'.' || text[pos - 1] == u','))
        return r;
    Number first = ReadNumber(text, pos);
    if (!first.length) {
        const Number words = ReadWords(text, pos);
        if (!words.length)
            return r;
        r.amount.min = r.amount.max = words.value;
        r.amount.notation = Amount::Words;
        r.length = words.length;
        return r;
    }
    // The first number is a complete answer from here on, and the early returns below hand it back
    // when no range follows.
    r.amount.min = r.amount.max = first.value;
    r.amount.notation = first.notation;
    r.amount.point = first.point;
    r.length = first.length;

    // A range: a dash or "to" and a second number.
    qsizetype i = pos + first.length;
    qsizetype j = i;
    while (j < text.size() && text[j] == u' ')
        ++j;
    bool joined = false;
    if (j < text.size() && IsDash(text[j])) {
        // Remembers that no space stood before the dash, which the mixed number below requires.
        joined = j == i;
        ++j;
    } else if (j > i && j + 2 < text.size() && text.mid(j, 2) == u"to" && text[j + 2] == u' ') {
        // Spaces are needed on both sides of "to", so "2 tomatoes" stays a plain 2.
        j += 2;
    } else {
        return r;
    }
    while (j < text.size() && text[j] == u' ')
        ++j;
    const Number second = ReadNumber(text, j);
    // A dash with no number after it is not part of the amount: "2 - salt" gives 2 with length 1.
    if (!second.length)
        return r;
    if (second.value < first.value) {
        // "1-1/2": one and a half.
        if (joined && first.notation == Amount::Digits && second.notation == Amount::Slashes && second.value < 1) {
            // For "1-1/2" this is 1 + 0,5 = 1,5 over all five characters. Other falling pairs keep
            // only the first number: "3-2" is 3 with length 1.
            r.amount.min = r.amount.max = first.value + second.value;
            r.amount.notation = Amount::Slashes;
            r.length = j + second.length - pos;
        }
        return r;
    }
    r.amount.max = second.value;
    // A plain first number shows no style, so the second one decides: "1-1½" is marked Glyphs,
    // while "1/2-1" keeps Slashes.
    if (r.amount.notation == Amount::Digits)
        r.amount.notation = second.notation;
    if (second.notation == Amount::Decimals)
        r.amount.point = second.point;
    r.length = j + second.length - pos;
    return r;
}
