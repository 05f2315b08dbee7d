#pragma once

#include <QStringView>

// A unit an amount is given in, by its canonical id ("g", "tbsp", "glass").
// Units of one kind convert through a base: grams for mass, millilitres for
// volume; a count ("piece", "clove", "can") is its own base and never
// converts. The glass is the one unit whose size is a setting (200 ml, or
// 250); its factor here is the default.
struct Unit {
    enum Kind { Mass, Volume, Count };
    // How an amount in the unit reads best: spoons, cups and pieces in
    // halves, thirds and quarters; weights and measures with decimals.
    enum Style { Decimals, Fractions };

    const char* id;
    Kind kind;
    double toBase; // grams or millilitres in one unit; 1 for a count
    Style style;
    bool metric;   // g, kg, mg, ml, l, dl: what a metric display keeps

    static const Unit* ById(QStringView id);
    // Every unit, in the order of the canonical list.
    static const Unit* All(int* count);
    static constexpr int kGlassMillilitres = 200;
};
