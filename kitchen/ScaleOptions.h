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
