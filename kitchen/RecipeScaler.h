#pragma once

#include "kitchen/IngredientLine.h"
#include "kitchen/ScaleOptions.h"
#include "kitchen/ShownText.h"

#include <QStringView>

// Shows ingredient lines and a method scaled and converted: each line as it
// was written with only its amount replaced (and, converting, its unit), the
// unit words agreeing with the new number ("2 стакана", "5 стаканов").
// Lines that do not scale or were not understood stay as they are, and so
// does "пол-лимона" where a number would need another form of the item
// ("1 лимон"), the factor shown after it ("пол-лимона ×2"). In the
// method only a number with a unit of measure changes ("200 г сахара"):
// times, temperatures, percentages and step numbers never do.
class RecipeScaler
{
public:
    explicit RecipeScaler(const ScaleOptions& options);

    // Appends the line as shown to out, its changes marked.
    void AppendLine(QStringView text, const IngredientLine& read, ShownText& out) const;
    ShownText Line(QStringView text, const IngredientLine& read) const;
    ShownText Method(QStringView method) const;

    // An amount in a unit, scaled and, for a metric display, converted; the
    // item tells a weight from a volume through the density table.
    struct Quantity {
        Amount amount;
        const Unit* unit = nullptr;
        bool converted = false; // the unit is another one now
    };
    Quantity Scale(const Amount& amount, const Unit* unit, QStringView item) const;

    const ScaleOptions& Options() const { return m_options; }

private:
    // A line whose amount is a word ("пол-лимона") that a number would not
    // agree with: it shows as written, with the factor after it.
    bool KeepsAmountWord(const IngredientLine& read) const;
    // Appends text[from, to) with the amount at amountSpan and the unit at
    // unitSpan shown for the quantity.
    void AppendQuantity(QStringView text, IngredientLine::Span amountSpan, IngredientLine::Span unitSpan,
                        const Amount& written, const Unit* unit, QStringView item, UnitWords::Language language,
                        ShownText& out) const;

    ScaleOptions m_options;
};
