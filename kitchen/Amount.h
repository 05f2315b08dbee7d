#pragma once

#include <QChar>

// How much of something a line asks for: one number (min == max) or a range
// ("2-3"), and how it was written, so that a scaled amount reads like the
// original ("1 1/2" stays with slashes, "1,5" keeps its comma).
struct Amount {
    enum Notation { Digits, Decimals, Slashes, Glyphs, Words };

    double min = 0;
    double max = 0;
    Notation notation = Digits;
    QChar point = u','; // the decimal point a decimal amount was written with

    bool IsRange() const { return max != min; }
};
