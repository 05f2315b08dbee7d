#pragma once

#include "kitchen/Amount.h"

#include <QString>

struct Unit;

// A scaled or converted amount as a recipe writes it: the Russian decimal
// comma (or the dot the line itself used), spoons, cups, glasses and pieces
// in halves, thirds and quarters ("1½", or "1 1/2" where the line wrote
// slashes), and no more digits than the unit deserves: "3 г", not
// "3,3333 г"; "1,25 кг"; never "1 0/1".
class AmountFormat
{
public:
    // written: how the original amount was written, for its notation and point.
    static QString Format(double value, const Unit* unit, const Amount& written);
    static QString FormatRange(const Amount& amount, const Unit* unit, const Amount& written);
    // The value as the text shows it, rounded as Format rounds it.
    static double Rounded(double value, const Unit* unit, const Amount& written);

    // What is to be bought: never less than value. Halves, thirds and
    // quarters at any size ("18⅓ ст. л."), or decimals with a comma, always
    // rounded up; the value shown is given in *shown.
    static QString FormatAtLeast(double value, const Unit* unit, double* shown = nullptr);
};
