#pragma once

#include "kitchen/Amount.h"

#include <QStringView>

// Reads the amount that starts at a position of a line: "2", "1,5", "1.5",
// "1/2", "1 1/2", "½", "1½", "1 ½", a range of any of them ("2-3", "2–3",
// "2 - 3", "1/2-1", "2 to 3"), and the words "пол", "половина", "полтора".
// "1-1/2", an integer dashed to a fraction, is a mixed number, as old
// Meal-Master files write it.
class AmountReader
{
public:
    struct Result {
        Amount amount;
        qsizetype length = 0; // 0: no amount starts there
        explicit operator bool() const { return length > 0; }
    };

    static Result At(QStringView text, qsizetype pos);
    // A digit or a fraction glyph: where an amount may start.
    static bool IsNumberChar(QChar c)
    {
        const char16_t u = c.unicode();
        if (u < 0x80)
            return u >= u'0' && u <= u'9';
        return (u >= 0x00BC && u <= 0x00BE) || (u >= 0x2150 && u <= 0x215E);
    }
    // 0 for anything but a fraction glyph.
    static double GlyphValue(QChar c)
    {
        const char16_t u = c.unicode();
        return (u >= 0x00BC && u <= 0x00BE) || (u >= 0x2153 && u <= 0x215E) ? FractionGlyphValue(u) : 0;
    }

private:
    static double FractionGlyphValue(char16_t u);
};
