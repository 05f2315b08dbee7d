#pragma once

#include "kitchen/Unit.h"

// How a recipe is to be shown: its amounts times a factor, and in the units
// it was written in or in grams and millilitres.
struct ScaleOptions {
    double factor = 1;
    bool metric = false;
    int glassMillilitres = Unit::kGlassMillilitres;

    // Nothing to change: the recipe shows as it is stored.
    bool IsIdentity() const { return factor == 1 && !metric; }
};

// The factors offered for a recipe without servings, in the order shown;
// kScaleFactorOne is ×1.
struct ScaleFactor {
    const char16_t* text;
    double value;
};
inline constexpr ScaleFactor kScaleFactors[] = {
    {u"×¼", 0.25}, {u"×⅓", 1.0 / 3}, {u"×½", 0.5}, {u"×1", 1}, {u"×1½", 1.5},
    {u"×2", 2},    {u"×3", 3},       {u"×4", 4},
};
inline constexpr int kScaleFactorOne = 3;
