/*
 * Holds one constant table of measuring units and hands out pointers into it. The id finds a row,
 * and the row gives the kind, the factor to that kind's base and the display style. As the table
 * is static and constant, a returned pointer stays valid for the whole run, and two lookups of one
 * id give the same address.
 */
#include "kitchen/Unit.h"

#include <QString>

namespace {

// The US customary cup, pint, quart and gallon; the fluid ounce to match.
constexpr Unit kUnits[] = {
    {"g", Unit::Mass, 1.0, Unit::Decimals, true},
    {"kg", Unit::Mass, 1000.0, Unit::Decimals, true},
    {"mg", Unit::Mass, 0.001, Unit::Decimals, true},
    {"oz", Unit::Mass, 28.349523125, Unit::Decimals, false},
    {"lb", Unit::Mass, 453.59237, Unit::Decimals, false},
    {"ml", Unit::Volume, 1.0, Unit::Decimals, true},
    {"l", Unit::Volume, 1000.0, Unit::Decimals, true},
    {"dl", Unit::Volume, 100.0, Unit::Decimals, true},
    {"tsp", Unit::Volume, 5.0, Unit::Fractions, false},
    {"tbsp", Unit::Volume, 15.0, Unit::Fractions, false},
    {"dsp", Unit::Volume, 10.0, Unit::Fractions, false},
    {"cup", Unit::Volume, 240.0, Unit::Fractions, false},
    {"glass", Unit::Volume, double(Unit::kGlassMillilitres), Unit::Fractions, false},
    {"fl_oz", Unit::Volume, 29.5735295625, Unit::Decimals, false},
    {"pt", Unit::Volume, 473.176473, Unit::Fractions, false},
    {"qt", Unit::Volume, 946.352946, Unit::Fractions, false},
    {"gal", Unit::Volume, 3785.411784, Unit::Fractions, false},
    {"piece", Unit::Count, 1.0, Unit::Fractions, false},
    {"clove", Unit::Count, 1.0, Unit::Fractions, false},
    {"bunch", Unit::Count, 1.0, Unit::Fractions, false},
    {"slice", Unit::Count, 1.0, Unit::Fractions, false},
    {"pinch", Unit::Count, 1.0, Unit::Fractions, false},
    {"dash", Unit::Count, 1.0, Unit::Fractions, false},
    {"drop", Unit::Count, 1.0, Unit::Fractions, false},
    {"can", Unit::Count, 1.0, Unit::Fractions, false},
    {"pack", Unit::Count, 1.0, Unit::Fractions, false},
    {"sprig", Unit::Count, 1.0, Unit::Fractions, false},
    {"head", Unit::Count, 1.0, Unit::Fractions, false},
};

} // namespace

// Compares ids exactly, case included, from the top of the table; an empty or unknown id gives
// null, so the caller has to test the result.
const Unit* Unit::ById(QStringView id)
{
    for (const Unit& unit : kUnits)
        if (id == QLatin1String(unit.id))
            return &unit;
    return nullptr;
}

// count is written unconditionally and must not be null. The pointer is to the first row of the
// table itself, not to a copy.
const Unit* Unit::All(int* count)
{
    *count = int(sizeof kUnits / sizeof kUnits[0]);
    return kUnits;
}
