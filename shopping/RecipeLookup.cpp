/*
 * Looks up recipes by path in a collection that is pushed through a sink. Find gives the source a
 * walk that records the first recipe at each wanted path and throws Stop when nothing is left to
 * find; the other two functions supply books or a file as the source.
 */
#include "shopping/RecipeLookup.h"

#include "shopping/RecipeWalk.h"
#include "storage/CollectionFile.h"
#include "storage/CollectionSink.h"

#include <QSet>

QHash<QString, ShoppingList::RecipeData> RecipeLookup::Find(const Source& source, const QList<QStringList>& paths)
{
    QSet<QString> wanted;
    // Repeated paths collapse here, so the size comparison below counts distinct paths.
    for (const QStringList& path : paths)
        wanted.insert(Key(path));
    QHash<QString, ShoppingList::RecipeData> found;
    if (wanted.isEmpty())
        return found;
    RecipeWalk walk([&](const QStringList& path, const Recipe& recipe) {
        const QString key = Key(path);
        if (!wanted.contains(key) || found.contains(key))
            return;
        found.insert(key, {recipe.m_strIngredients.ToString(), RecipeServings::Of(recipe)});
        if (found.size() == wanted.size())
            throw CollectionSink::Stop();
    });
    try {
        source(walk);
    } catch (const CollectionSink::Stop&) {
    }
    return found;
}

QHash<QString, ShoppingList::RecipeData> RecipeLookup::InBooks(const RcpBookList& books,
                                                               const QList<QStringList>& paths)
{
    return Find([&books](CollectionSink& sink) { SendCollection(books, sink); }, paths);
}

QHash<QString, ShoppingList::RecipeData> RecipeLookup::InFile(const QString& file, const QList<QStringList>& paths)
{
    return Find(
        [&file](CollectionSink& sink) {
            // A Stop that gets this far is swallowed too; Find then returns normally, with its
            // results already stored.
            try {
                ReadCollectionFile(file, sink);
            } catch (...) {
                // Gone, unreadable or damaged: what was not found by then is missing.
            }
        },
        paths);
}
