#include "shopping/RecipeTracker.h"

#include "document/CollectionModel.h"
#include "kitchen/RecipeServings.h"

#include <iterator>
#include <utility>
#include <vector>

RecipeTracker::RecipeTracker(ShoppingList& list, CollectionModel& model, const QString& collection, QObject* parent)
    : QObject(parent), m_list(list), m_pModel(&model), m_strCollection(collection)
{
    // Told while the rows are still there: a record let go of is never
    // looked at again, whenever it is freed.
    connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (m_pModel)
                    LetGo(m_pModel->Folder(parent), first, last);
            });
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_ties.clear(); });
    connect(&model, &QObject::destroyed, this, [this] { m_ties.clear(); });
    Follow();
}

void RecipeTracker::LetGo(const CollectionFolder* parent, int first, int last)
{
    if (!parent)
        return;
    for (auto it = m_ties.begin(); it != m_ties.end();) {
        bool gone = false;
        for (int row = first; row <= last && !gone; ++row)
            gone = CollectionEdit::RowHolds(*parent, row, *it);
        it = gone ? m_ties.erase(it) : std::next(it);
    }
}

QStringList RecipeTracker::PathOf(const RecipeNode* recipe) const
{
    CollectionFolder* folder = nullptr;
    m_pModel->Edit().RowOf(recipe, &folder);
    if (!folder)
        return {};
    QStringList path{recipe->m_strName.ToString()};
    for (const CollectionFolder* up = folder; up && !up->IsRoot(); up = up->m_pParent)
        path.prepend(up->m_pBook->m_strName.ToString());
    return path;
}

RecipeNode* RecipeTracker::At(const QStringList& path, const QSet<const RecipeNode*>& taken) const
{
    if (path.size() < 2)
        return nullptr;
    // Books and chapters may share a name: each of them is looked in, in
    // the tree's order, as a walk of the whole collection would.
    struct Pending {
        const CollectionFolder* folder;
        int depth; // names of path matched by the folders down to it
    };
    std::vector<Pending> stack{{&m_pModel->Edit().Root(), 0}};
    while (!stack.empty()) {
        const Pending top = stack.back();
        stack.pop_back();
        if (top.depth == path.size() - 1) {
            for (RecipeNode* recipe : top.folder->m_recipes)
                if (!taken.contains(recipe) && recipe->m_strName.ToString() == path.last())
                    return recipe;
            continue;
        }
        const QString& name = path[top.depth];
        for (auto it = top.folder->m_chapters.rbegin(); it != top.folder->m_chapters.rend(); ++it)
            if ((*it)->m_pBook->m_strName.ToString() == name)
                stack.push_back({it->get(), top.depth + 1});
    }
    return nullptr;
}

void RecipeTracker::Follow()
{
    if (!m_pModel)
        return;
    const std::vector<std::pair<quint64, QStringList>> entries = m_list.EntriesIn(m_strCollection);
    // Where the tied records are now.
    QHash<quint64, QStringList> moved;
    QHash<quint64, RecipeNode*> ties;
    QSet<const RecipeNode*> taken;
    for (const auto& [id, path] : entries) {
        RecipeNode* recipe = m_ties.value(id, nullptr);
        const QStringList now = recipe ? PathOf(recipe) : QStringList();
        if (now.isEmpty())
            continue;
        ties.insert(id, recipe);
        taken.insert(recipe);
        if (now != path) {
            moved.insert(id, now);
            // What the file calls it stays what it was before the first change.
            if (!m_filePaths.contains(id))
                m_filePaths.insert(id, path);
        }
    }
    m_list.Repath(moved);
    // The others tied to what their paths find now.
    for (const auto& [id, path] : entries) {
        if (ties.contains(id))
            continue;
        if (RecipeNode* recipe = At(path, taken)) {
            ties.insert(id, recipe);
            taken.insert(recipe);
        }
    }
    m_ties = std::move(ties);
}

void RecipeTracker::Discard()
{
    m_ties.clear();
    m_list.Repath(std::exchange(m_filePaths, {}));
}

std::optional<ShoppingList::RecipeData> RecipeTracker::Find(quint64 id) const
{
    RecipeNode* recipe = m_pModel ? m_ties.value(id, nullptr) : nullptr;
    if (!recipe)
        return std::nullopt;
    return ShoppingList::RecipeData{recipe->m_strIngredients.ToString(), RecipeServings::Of(*recipe)};
}
