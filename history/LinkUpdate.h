#pragma once

#include "model/CollectionEdit.h"
#include "model/Recipe.h"
#include "model/RecipeLinks.h"

#include <QString>

#include <memory>
#include <vector>

// Keeps the links of a collection finding their recipes across a rename or
// a move: before the change it notes which recipe every link finds; after
// it, a link that finds another recipe, or none, is written anew to name the
// recipe it found before. The rewritten texts then go with the step that
// made the change, done and undone with it.
class LinkUpdate
{
public:
    // Before the change, the first time it is made: row of parent is what
    // is renamed (to newName) or moved. Only the links in the collection's
    // link holders that name a recipe of that row are looked at, so a
    // change costs what the links it may touch cost.
    void Note(const CollectionEdit& edit, const CollectionFolder& parent, int row, const QString& newName = QString());
    // After it: rewrites the links that lost their recipe; returns how many.
    int Follow(CollectionEdit& edit);
    // Again, on a redo (after the change) or an undo (before the change is
    // taken back).
    void Redo(CollectionEdit& edit) { Set(edit, false); }
    void Undo(CollectionEdit& edit) { Set(edit, true); }
    int Count() const { return m_nLinks; }

    // "переименование «X»" with the number of links it changed, if any.
    static QString StepText(const QString& text, int links);

private:
    struct Changed {
        RecipeNode* holder;
        Recipe before;
        Recipe after;
    };
    void Set(CollectionEdit& edit, bool before);

    std::vector<RecipeLinks::Found> m_links;
    std::vector<RecipeNode*> m_targets;
    std::vector<std::unique_ptr<Changed>> m_changed;
    int m_nLinks = 0;
};
