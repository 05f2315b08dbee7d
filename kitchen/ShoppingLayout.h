#pragma once

#include "kitchen/ShoppingMerge.h"

#include <QSet>
#include <QString>

#include <functional>
#include <vector>

class ExportBuffer;

// A merged shopping list as people read it: an item's parts as "500 г",
// "4 ч. л.", "1½ стакана", "5 шт.", "по вкусу", joined by " + "; the list
// as text (a group's name, then a line per item), as Markdown check boxes,
// and as JSON for other programs.
class ShoppingLayout
{
public:
    using Groups = std::vector<ShoppingMerge::Group>;

    // "500 г", "2-3 шт.", "по вкусу", "для жарки"; empty for a part
    // without an amount that nobody said was to taste or what it is for.
    // An amount is never shown less than it is.
    static QString PartText(const ShoppingMerge::Part& part, bool russian);
    // "мука: 300 г + 2 стакана", "зелень".
    static QString ItemText(const ShoppingMerge::Item& item);

    // A group's name, its items on the lines after it, a blank line between
    // groups; bought: the keys of the items ticked off, which Markdown marks.
    static QString Text(const Groups& groups);
    static QString Markdown(const Groups& groups, const QSet<QString>& bought = {});

    // {"groups":[{"name":…,"items":[{"item":…,"amount":{"min":…,"max":…} or
    // null,"unit":"g" or null,"for":"для жарки" where a part without an
    // amount says what it is for,"from":[{"recipe":…,"line":…}]}]}]}: an item
    // whose amounts could not all be added has one entry per part.
    static void Json(ExportBuffer& out, const Groups& groups);
};
