#pragma once

#include "shopping/ShoppingList.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <vector>

// Where the shopping list lives between runs: shopping-list.json in the
// program's own folder of $XDG_DATA_HOME/tarvel (by default under
// ~/.local/share), written whole or not at all (OutputFile). It keeps each
// recipe's collection, path and servings, and the items bought; what the
// recipes ask for is looked up again after loading. A file that is damaged,
// too large, a link or someone else's loads as an empty list, and says why.
class ShoppingListFile
{
public:
    static constexpr qint64 kMaxBytes = qint64(8) << 20;
    static constexpr int kMaxRecipes = 10000;

    struct Loaded {
        std::vector<ShoppingList::Entry> entries; // none found yet
        QSet<QString> bought;
        QString problem; // why nothing could be read; empty when it was, or there was no file
    };

    // base: the folder the program's own goes below; $XDG_DATA_HOME (or
    // ~/.local/share) when empty.
    static Loaded Load(const QString& base = QString());
    // Empty when saved, else why not.
    static QString Save(const ShoppingList& list, const QString& base = QString());

    static QByteArray ToJson(const ShoppingList& list);
    static Loaded FromJson(const QByteArray& json);
};
