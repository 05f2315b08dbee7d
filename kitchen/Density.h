#pragma once

#include <QStringView>

// Grams in a millilitre of the common ingredients a recipe measures by the
// spoon or the glass, found by the words of the item in any of their forms
// ("мука", "муки", "flour"). Liquids stay volumes in a metric display.
class Density
{
public:
    struct Entry {
        double gramsPerMl = 0;
        bool liquid = false;
        explicit operator bool() const { return gramsPerMl > 0; }
    };
    // The first ingredient of the table that the text names; none when unknown.
    static Entry Of(QStringView item);
};
