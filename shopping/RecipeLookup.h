#pragma once

#include "model/RcpBook.h"
#include "shopping/ShoppingList.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>

class CollectionSink;
class QString;

// Finds the recipes of a shopping list in a collection by their paths: the
// first recipe in the tree's order at each path. The collection comes as a
// read or as books sent to a sink; the walk stops once every path is found.
class RecipeLookup
{
public:
    using Source = std::function<void(CollectionSink& sink)>;

    // What was found, by Key(path).
    static QHash<QString, ShoppingList::RecipeData> Find(const Source& source, const QList<QStringList>& paths);
    static QHash<QString, ShoppingList::RecipeData> InBooks(const RcpBookList& books, const QList<QStringList>& paths);
    // Read as a stream; a file that cannot be read (gone, damaged) has none of them.
    static QHash<QString, ShoppingList::RecipeData> InFile(const QString& file, const QList<QStringList>& paths);

    static QString Key(const QStringList& path) { return path.join(QChar(0)); }
};
