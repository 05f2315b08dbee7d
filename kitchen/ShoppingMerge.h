#pragma once

#include "kitchen/ItemWords.h"
#include "kitchen/Unit.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// One shopping list from the ingredients of many recipes. The lines of one
// item (ItemWords) are added up where their units are of one kind: 200 г
// and 0,3 кг are 500 г, 1 ст. л. and 1 ч. л. are 4 ч. л. (the largest unit
// used in which the total is whole, else grams and millilitres where the
// lines used them, else the smallest), 2 шт. and 3 are 5 шт. (a count in
// whole pieces, rounded up: half an egg is not sold); a count adds
// only to the same count ("зубчик" to "зубчик"). Units of other kinds stay
// apart ("мука: 300 г + 2 стакана") unless the density table turns the
// volume into a weight (or, for a liquid, the weight into a volume). Lines
// without an amount ("соль по вкусу", "зелень", "масло для жарки") give
// one part without an amount, which keeps what they said it is for. Ranges add up at both ends. Lines the reader was not sure of are
// listed as written, each on its own.
class ShoppingMerge
{
public:
    // Where a part of the list came from: the recipe's path and the line.
    struct Source {
        QString recipe;
        QString line;
    };
    // What is to be bought of an item in one unit, or without an amount.
    struct Part {
        bool hasAmount = false;
        double min = 0;
        double max = 0;
        const Unit* unit = nullptr; // null: pieces without a unit ("3 яйца")
        bool toTaste = false;       // without an amount, and some line said "по вкусу"
        QStringList uses;           // without an amount: what the lines said it is for ("для жарки"), each once
        std::vector<Source> from;
    };
    struct Item {
        QString key;   // what the item is merged by; also what its check mark is kept under
        QString name;  // as the list shows it
        bool russian = true; // the language its unit words are shown in
        std::vector<Part> parts;
    };
    struct Group {
        ItemWords::Group group;
        std::vector<Item> items; // by name
    };

    // glassMillilitres: what a "стакан" holds, as the settings say; metric:
    // every weight and volume in grams and millilitres first, as the recipe
    // pane shows them in metric units (a spoon or glass of what the density
    // table knows, not a liquid, as a weight).
    explicit ShoppingMerge(int glassMillilitres = Unit::kGlassMillilitres, bool metric = false);

    // Adds the ingredient lines of a recipe, their amounts times factor
    // (those that scale; "для жарки" counts as written); recipe names it.
    void AddRecipe(const QString& recipe, QStringView ingredients, double factor = 1);

    // The list as it stands: the groups that have items, in their order.
    std::vector<Group> Groups() const;

private:
    struct Line {
        Source source;
        bool hasAmount = false;
        double min = 0;
        double max = 0;
        const Unit* unit = nullptr;
        bool toTaste = false;
        QString use; // "для жарки"
    };
    struct Gathered {
        QString key;
        QString name;
        QString written; // the item as the first line wrote it, for the density table
        ItemWords::Group group = ItemWords::Other;
        bool russian = true;
        bool nominative = false; // the name is from a line that wrote the item first
        std::vector<Line> lines;
    };

    Gathered& ItemFor(const QString& key, const QString& name, const QString& written, ItemWords::Group group,
                      bool russian);
    Item Merged(const Gathered& gathered) const;
    double ToBase(const Unit* unit) const;

    int m_nGlassMillilitres;
    bool m_bMetric;
    std::vector<Gathered> m_items;
    QHash<QString, size_t> m_byKey;
    QHash<QString, ItemWords::Item> m_words; // each item text folded once
};
