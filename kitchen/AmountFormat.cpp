/*
 * Turns a number into the text of an amount, as a whole part with a kitchen fraction or as a
 * decimal, depending on the unit's style and on how the amount was first written. Format and
 * Rounded take their numbers from the same two helpers, NearestFraction and RoundDecimal, so a
 * shown text and its value agree. FormatAtLeast has its own arithmetic, because it may only round
 * up, and it pays no heed to the original notation. Nothing is kept between calls.
 */
#include "kitchen/AmountFormat.h"

#include "kitchen/Unit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The table of these runs upwards from 0 to 1, and the searches below rely on places in it: index
// 1 is the eighth, index 7 the one that carries into the whole part. A row added or moved means
// changing those numbers too.
struct Fraction {
    double value;
    const char16_t* glyph;
    const char* slashes;
};

// What a kitchen measures in: eighths only for the smallest amounts.
constexpr Fraction kFractions[] = {
    {0.0, u"", ""},           {1.0 / 8, u"⅛", "1/8"},  {1.0 / 4, u"¼", "1/4"},
    {1.0 / 3, u"⅓", "1/3"},   {1.0 / 2, u"½", "1/2"},  {2.0 / 3, u"⅔", "2/3"},
    {3.0 / 4, u"¾", "3/4"},   {1.0, u"", ""},
};

bool InFractions(const Unit* unit, const Amount& written)
{
    if (written.notation == Amount::Slashes || written.notation == Amount::Glyphs)
        return true;
    // Without a unit even a decimal goes to fractions: 1,5 comes out as 1½.
    return !unit || unit->style == Unit::Fractions;
}

// The decimals a unit deserves at a size.
int Decimals(double value, const Unit* unit)
{
    const QLatin1String id(unit ? unit->id : "");
    if (id == QLatin1String("g") || id == QLatin1String("ml") || id == QLatin1String("mg"))
        return value < 2 ? 1 : 0;
    if (id == QLatin1String("kg") || id == QLatin1String("l"))
        return value < 10 ? 2 : 1;
    if (id == QLatin1String("dl"))
        return 1;
    return value < 1 ? 2 : value < 10 ? 1 : 0;
}

double RoundTo(double value, int decimals)
{
    double scale = 1;
    for (int i = 0; i < decimals; ++i)
        scale *= 10;
    return std::round(value * scale) / scale;
}

double RoundDecimal(double value, const Unit* unit)
{
    const QLatin1String id(unit ? unit->id : "");
    const bool small = id == QLatin1String("g") || id == QLatin1String("ml") || id == QLatin1String("mg");
    // From a thousand up these units go in tens: 1234 gives 123,4, then 123, then 1230.
    if (small && value >= 1000)
        return std::round(value / 10) * 10;
    // 0,03 g is 0 at its one decimal, so it is tried with two more and stays 0,03; if that is zero
    // as well, the value is returned unrounded.
    const double rounded = RoundTo(value, Decimals(value, unit));
    // A small amount never rounds away to nothing.
    if (rounded <= 0 && value > 0)
        return RoundTo(value, Decimals(value, unit) + 2) > 0 ? RoundTo(value, Decimals(value, unit) + 2) : value;
    return rounded;
}

// The whole part and the nearest fraction a kitchen measures in.
void NearestFraction(double value, long long* whole, int* fraction)
{
    // From ten up the fraction is dropped: 10,4 becomes 10.
    if (value >= 10) {
        *whole = (long long)std::llround(value);
        *fraction = 0;
        return;
    }
    long long w = (long long)std::floor(value);
    const double rest = value - double(w);
    int best = 0;
    double distance = 2;
    for (int i = 0; i < int(sizeof kFractions / sizeof kFractions[0]); ++i) {
        if (i == 1 && w > 0)
            continue; // "2⅛" reads as false precision
        const double d = std::fabs(rest - kFractions[i].value);
        // The margin gives a tie to the earlier, smaller fraction: 2,125 lies midway between 2 and
        // 2¼ and becomes 2.
        if (d < distance - 1e-12) {
            distance = d;
            best = i;
        }
    }
    // The nearest entry was the full 1, so it carries: 2,9 becomes 3, not 2 and a fraction.
    if (best == 7) {
        ++w;
        best = 0;
    }
    // Something is never nothing.
    if (w == 0 && best == 0 && value > 0)
        best = 1;
    *whole = w;
    *fraction = best;
}

QString DecimalText(double value, int decimals, QChar point)
{
    QString text = QString::number(value, 'f', decimals);
    // Zeros are cut only after a decimal point; without this test 100 would shrink to 1.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    text.replace(u'.', point);
    return text;
}

} // namespace

double AmountFormat::Rounded(double value, const Unit* unit, const Amount& written)
{
    if (InFractions(unit, written)) {
        long long whole = 0;
        int fraction = 0;
        NearestFraction(value, &whole, &fraction);
        return double(whole) + kFractions[fraction].value;
    }
    return RoundDecimal(value, unit);
}

QString AmountFormat::Format(double value, const Unit* unit, const Amount& written)
{
    // Negative, infinite and NaN values are written as 0. This has to come first, since
    // NearestFraction converts to long long, which can't hold infinity or NaN.
    if (!std::isfinite(value) || value < 0)
        value = 0;
    if (InFractions(unit, written)) {
        long long whole = 0;
        int fraction = 0;
        NearestFraction(value, &whole, &fraction);
        // A zero whole part is left out before a fraction, so 0,5 is "½", but a plain 0 is still
        // written.
        QString text = whole > 0 || fraction == 0 ? QString::number(whole) : QString();
        if (fraction == 0)
            return text;
        if (written.notation == Amount::Slashes) {
            if (!text.isEmpty())
                text += u' ';
            return text + QLatin1String(kFractions[fraction].slashes);
        }
        return text + QString::fromUtf16(kFractions[fraction].glyph);
    }
    const double rounded = RoundDecimal(value, unit);
    int decimals = Decimals(value, unit);
    // Finds out whether RoundDecimal had to use its two extra decimals: 0,03 g would print as 0
    // with one, so three are asked for and DecimalText trims the spare zero.
    if (rounded != RoundTo(rounded, decimals))
        decimals += 2;
    const QChar point = written.notation == Amount::Decimals ? written.point : QChar(u',');
    return DecimalText(rounded, decimals, point);
}

QString AmountFormat::FormatAtLeast(double value, const Unit* unit, double* shown)
{
    if (!std::isfinite(value) || value < 0)
        value = 0;
    // The noise of the sums is no need: 3,0000001 is 3.
    constexpr double kNoise = 1e-6;
    double result = 0;
    QString text;
    if (!unit || unit->style == Unit::Fractions) {
        // 1e15 and more has no fractions left to show.
        double whole = std::floor(value + kNoise);
        // The floor above may land just over the value: 2,9999999 gives 3, and the rest would be
        // negative without the max.
        const double rest = std::max(0.0, value - whole);
        int best = 0;
        if (rest > kNoise && whole < 1e15) {
            // Index 7 stands unless a fraction reaches the rest. The table rises, so the first
            // that does is the smallest: 2,3 becomes 2⅓, while 2,8 finds none and becomes 3.
            best = 7;
            for (int i = 1; i < 7; ++i) {
                if (i == 1 && whole > 0)
                    continue;
                if (kFractions[i].value >= rest - kNoise) {
                    best = i;
                    break;
                }
            }
        }
        if (best == 7) {
            whole += 1;
            best = 0;
        }
        result = whole + kFractions[best].value;
        text = whole > 0 || best == 0 ? QString::number(whole, 'f', 0) : QString();
        text += QString::fromUtf16(kFractions[best].glyph);
    } else {
        const QLatin1String id(unit->id);
        const bool small = id == QLatin1String("g") || id == QLatin1String("ml") || id == QLatin1String("mg");
        int decimals = Decimals(value, unit);
        double scale = 1;
        for (int i = 0; i < decimals; ++i)
            scale *= 10;
        if (small && value >= 1000) {
            // Rounds up to the next ten: 1234 gives 123,4, then 124, then 1240.
            scale = 0.1;
            decimals = 0;
        }
        result = std::ceil(value * scale - kNoise) / scale;
        // A small amount never rounds away to nothing.
        while (result <= 0 && value > 0 && decimals < 6) {
            // Needed only where the noise allowance swallowed the whole value: 0,00000005 g gives
            // 0 at one decimal and 0,01 at two.
            scale *= 10;
            ++decimals;
            result = std::ceil(value * scale - kNoise) / scale;
        }
        if (result <= 0 && value > 0)
            result = value;
        text = DecimalText(result, decimals, u',');
    }
    if (shown)
        *shown = result;
    return text;
}

QString AmountFormat::FormatRange(const Amount& amount, const Unit* unit, const Amount& written)
{
    const QString low = Format(amount.min, unit, written);
    if (!amount.IsRange())
        return low;
    const QString high = Format(amount.max, unit, written);
    // Ends that differ may still read the same once rounded: 10,1 to 10,3 pieces is just "10".
    if (low == high)
        return low;
    return low + u'-' + high;
}
