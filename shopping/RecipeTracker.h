#pragma once

#include "model/Recipe.h"
#include "shopping/ShoppingList.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class CollectionModel;
struct CollectionFolder;

// The shopping list's recipes of one open collection, kept on their
// records: a recipe renamed or moved, or in a book or chapter renamed or
// moved, keeps its place on the list under its new path (and takes the old
// one back when that is undone). Each entry of the list is tied to the
// record found at its path, one entry to a record; a record whose rows go
// (deleted, cut, the records read again) lets go of it, and its path is
// looked for again by name. The paths the recipes have in the file are
// remembered too, for a collection closed without its changes saved.
class RecipeTracker : public QObject
{
    Q_OBJECT

public:
    // collection: the collection's file as the list names it.
    RecipeTracker(ShoppingList& list, CollectionModel& model, const QString& collection, QObject* parent = nullptr);

    const QString& Collection() const { return m_strCollection; }

    // Once a change of the records is over: the list's recipes of the
    // collection take the paths their records have now, and every path on
    // the list is tied to the record at it.
    void Follow();
    // The records are those of the file (opened, saved, read again).
    void MarkSaved() { m_filePaths.clear(); }
    // The collection goes without its changes saved: the list's recipes
    // take back the paths they have in the file. The records are not looked
    // at; they may be gone already.
    void Discard();

    // What the list's entry finds now (as of the last Follow).
    std::optional<ShoppingList::RecipeData> Find(quint64 id) const;

private:
    QStringList PathOf(const RecipeNode* recipe) const;
    // The first recipe at a path in the tree's order not in taken, or null.
    RecipeNode* At(const QStringList& path, const QSet<const RecipeNode*>& taken) const;
    void LetGo(const CollectionFolder* parent, int first, int last);

    ShoppingList& m_list;
    QPointer<CollectionModel> m_pModel;
    QString m_strCollection;
    // By the list's entry; every record here is in the collection.
    QHash<quint64, RecipeNode*> m_ties;
    // Entries whose paths changed since the records were last those of the
    // file: the path in the file.
    QHash<quint64, QStringList> m_filePaths;
};
