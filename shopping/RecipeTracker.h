#pragma once

#include "model/Recipe.h"
#include "shopping/CutRecipes.h"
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
// looked for again by name, unless it was cut: then it waits (CutRecipes)
// for the same recipe to be pasted into this or another open collection,
// follows it there, and goes back to where it was when the paste is undone.
// The places the recipes have in the files are remembered too, for a
// collection closed without its changes saved.
class RecipeTracker : public QObject
{
    Q_OBJECT

public:
    // collection: the collection's file as the list names it; cuts: shared
    // by the trackers of all open collections.
    RecipeTracker(ShoppingList& list, CollectionModel& model, const QString& collection, CutRecipes& cuts,
                  QObject* parent = nullptr);
    ~RecipeTracker() override;

    const QString& Collection() const { return m_strCollection; }

    // Once a change of the records is over: the list's recipes of the
    // collection take the places their records have now (a recipe pasted
    // here from another collection, this one), and every path on the list
    // is tied to the record at it. Returns the other collections whose
    // recipes on the list changed (one sent back there).
    QSet<QString> Follow();
    // The records are those of the file (opened, saved, read again).
    void MarkSaved() { m_filePaths.clear(); }
    // The collection goes without its changes saved: the list's recipes
    // take back the places they have in the files. The records are not
    // looked at; they may be gone already. Returns the collections whose
    // recipes on the list changed.
    QSet<QString> Discard();

    // What the list's entry finds now (as of the last Follow).
    std::optional<ShoppingList::RecipeData> Find(quint64 id) const;

private:
    QStringList PathOf(const RecipeNode* recipe) const;
    // The first recipe at a path in the tree's order not in taken, or null.
    RecipeNode* At(const QStringList& path, const QSet<const RecipeNode*>& taken) const;
    void LetGo(const CollectionFolder* parent, int first, int last);
    // Rows came in: the entries waiting for their recipes take them.
    void Claim(const CollectionFolder* parent, int first, int last);

    ShoppingList& m_list;
    QPointer<CollectionModel> m_pModel;
    QString m_strCollection;
    // By the list's entry; every record here is in the collection.
    QHash<quint64, RecipeNode*> m_ties;
    CutRecipes& m_cuts;
    // Entries whose places changed since the records were last those of the
    // file: the place in a file (this one's, or that of the collection a
    // recipe was cut from).
    QHash<quint64, ShoppingList::Place> m_filePaths;
    // Entries tied to a recipe that came in while they waited: where they
    // were before, for when it goes again.
    struct Claimed {
        ShoppingList::Place before;
        ShoppingList::Place file;
    };
    QHash<quint64, Claimed> m_claims;
    // Entries whose claimed recipe went: where they go back to on Follow.
    QHash<quint64, ShoppingList::Place> m_sendBack;
};
