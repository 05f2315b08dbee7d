#pragma once

#include "model/RcpClipboard.h"
#include "shopping/ShoppingList.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The shopping list's entries whose recipes were cut from an open
// collection, shared by the trackers of all of them: each waits, with what
// its recipe was (its name and texts), for the same recipe to come into an
// open collection (pasted, or the cut undone) and is tied to it there, one
// entry to the first such recipe. A recipe is cut when the item clipboard
// holds a copy of it as its rows go.
class CutRecipes
{
public:
    // The name and the four texts as a copy of them reads the same: a link
    // written with its recipe's full place for the copy
    // ([[Супы/Горячие/Щи]] for [[Щи]]) reads as the name it finds by.
    using Identity = QStringList;
    static Identity IdentityOf(const Recipe& recipe);

    struct Waiting {
        quint64 id = 0;
        Identity identity;
        ShoppingList::Place before; // where the entry is while it waits
        ShoppingList::Place file;   // where the file saved last has its recipe
    };

    explicit CutRecipes(const RcpClipboard& clipboard = GetRcpClipboard()) : m_clipboard(clipboard) {}

    // For each of the recipes whose rows go, whether the clipboard holds a
    // copy of it (itself or below the book or chapter held).
    std::vector<bool> Held(const std::vector<const Recipe*>& leaving) const;

    bool IsEmpty() const { return m_waiting.empty(); }
    bool IsWaiting(quint64 id) const;
    // An entry that waits already is put after the others with its new
    // identity and places.
    void Add(Waiting waiting);
    // The first entry waiting for recipe, taken out.
    std::optional<Waiting> Take(const Recipe& recipe);
    // A collection closed or read again: its entries wait no more.
    void DropIn(const QString& collection);

private:
    const RcpClipboard& m_clipboard;
    std::vector<Waiting> m_waiting;
};
