#pragma once

#include "kitchen/RecipeServings.h"
#include "kitchen/ShoppingMerge.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

// The shopping list of the program: the recipes on it, from any collection,
// each for its servings, and which of the merged items are bought. A recipe
// is remembered by its collection's path and its own path in it; what it
// asks for is looked up there again (Resolve), and a recipe that is gone
// stays on the list, shown as missing and adding nothing. Every change can
// be undone.
class ShoppingList : public QObject
{
    Q_OBJECT

public:
    // What the list needs of a recipe.
    struct RecipeData {
        QString ingredients;
        RecipeServings servings;
    };
    // Where the list finds a recipe.
    struct Place {
        QString collection;
        QStringList path;
        bool operator==(const Place& other) const { return collection == other.collection && path == other.path; }
        bool operator!=(const Place& other) const { return !(*this == other); }
    };
    struct Entry {
        QString collection; // the file; empty for a collection never saved
        QStringList path;   // its books and chapters, then the recipe's name
        // For how many the recipe is bought when its servings are known;
        // else the factor of its amounts.
        double servings = 0;
        double factor = 1;
        bool found = false;
        RecipeData data;
        // Which entry it is while the program runs, the same in the steps to
        // undo and redo; given by the list.
        quint64 id = 0;

        // The factor its amounts are taken times.
        double Factor() const;
        QString Name() const { return path.isEmpty() ? QString() : path.last(); }
    };
    // The recipe an entry names (its path in its collection), or none when
    // it is not there.
    using Resolver = std::function<std::optional<RecipeData>(const Entry& entry)>;

    explicit ShoppingList(QObject* parent = nullptr);

    const std::vector<Entry>& Entries() const { return m_state.entries; }
    const QSet<QString>& Bought() const { return m_state.bought; }
    bool IsBought(const QString& key) const { return m_state.bought.contains(key); }

    // Puts a found recipe on the list, for the servings given (those of the
    // recipe when 0) or times factor when its servings are unknown.
    // A recipe already on the list (the same path of the same collection)
    // stays as it is, once; the names of those are returned.
    QStringList Add(const QString& collection, const QStringList& path, const RecipeData& data, double servings,
                    double factor = 1);
    // Several at once, one step to undo.
    QStringList AddAll(const std::vector<Entry>& entries);
    bool Contains(const QString& collection, const QStringList& path) const;
    void Remove(int index);
    // Servings, or the factor for a recipe without them.
    void SetServings(int index, double servings);
    void SetBought(const QString& key, bool bought);
    void Clear();

    // Looks each remembered recipe up again (those of one collection when
    // it is given); nothing to undo.
    void Resolve(const Resolver& resolver, const QString& onlyCollection = QString());
    // The list as loaded: undo starts afresh.
    void Reset(std::vector<Entry> entries, QSet<QString> bought);

    // One collection's recipes on the list now or in the steps Undo and
    // Redo go to, each entry once: its id and path.
    std::vector<std::pair<quint64, QStringList>> EntriesIn(const QString& collection) const;
    // Where an entry is now, else in the steps Undo and Redo go to; none
    // when the list no longer has it anywhere.
    std::optional<Place> PlaceOf(quint64 id) const;
    // Recipes renamed or moved, in their collection or into another one:
    // each entry of moved (by id) takes its new place, now and in the steps
    // to undo and redo; nothing to undo.
    void Relocate(const QHash<quint64, Place>& moved);

    // The merged list of the found recipes, in the recipes' units or metric ones.
    std::vector<ShoppingMerge::Group> Merged(int glassMillilitres, bool metric = false) const;

    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    void Undo();
    void Redo();

signals:
    // Anything shown changed: the recipes, their servings, what they ask
    // for or what is bought.
    void Changed();

private:
    struct State {
        std::vector<Entry> entries;
        QSet<QString> bought;
    };
    // Keeps the state before a change for Undo.
    void Remember();

    State m_state;
    quint64 m_nLastId = 0;
    std::vector<State> m_undo;
    std::vector<State> m_redo;
};
