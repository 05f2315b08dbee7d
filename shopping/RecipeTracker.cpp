#include "shopping/RecipeTracker.h"

#include "document/CollectionModel.h"
#include "kitchen/RecipeServings.h"

#include <iterator>
#include <utility>
#include <vector>

RecipeTracker::RecipeTracker(ShoppingList& list, CollectionModel& model, const QString& collection, CutRecipes& cuts,
                             QObject* parent)
    : QObject(parent), m_list(list), m_pModel(&model), m_strCollection(collection), m_cuts(cuts)
{
    // Told while the rows are still there: a record let go of is never
    // looked at again, whenever it is freed.
    connect(&model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (m_pModel)
                    LetGo(m_pModel->Folder(parent), first, last);
            });
    connect(&model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& parent, int first, int last) {
        if (m_pModel)
            Claim(m_pModel->Folder(parent), first, last);
    });
    // Read again: the entries are those of the file's paths, cut or not.
    connect(&model, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_ties.clear();
        m_claims.clear();
        m_cuts.DropIn(m_strCollection);
    });
    connect(&model, &QObject::destroyed, this, [this] {
        m_ties.clear();
        m_claims.clear();
    });
    Follow();
}

RecipeTracker::~RecipeTracker()
{
    // Closed: what was cut from it no longer comes back as its entries.
    m_cuts.DropIn(m_strCollection);
}

void RecipeTracker::LetGo(const CollectionFolder* parent, int first, int last)
{
    if (!parent)
        return;
    std::vector<std::pair<quint64, RecipeNode*>> gone;
    for (auto it = m_ties.begin(); it != m_ties.end();) {
        bool holds = false;
        for (int row = first; row <= last && !holds; ++row)
            holds = CollectionEdit::RowHolds(*parent, row, *it);
        if (holds) {
            gone.emplace_back(it.key(), *it);
            it = m_ties.erase(it);
        } else {
            ++it;
        }
    }
    if (gone.empty())
        return;
    std::vector<const Recipe*> recipes;
    for (const auto& tie : gone)
        recipes.push_back(tie.second);
    const std::vector<bool> cut = m_cuts.Held(recipes);
    for (size_t i = 0; i < gone.size(); ++i) {
        const auto& [id, recipe] = gone[i];
        ShoppingList::Place before{m_strCollection, PathOf(recipe)};
        ShoppingList::Place file = m_filePaths.value(id, before);
        // A recipe that came in while its entry waited goes again (the
        // paste undone, or cut once more): the entry goes back to where it
        // was before.
        if (const auto claim = m_claims.constFind(id); claim != m_claims.constEnd()) {
            before = claim->before;
            if (claim->before.collection != m_strCollection)
                file = claim->file;
            m_sendBack.insert(id, before);
            m_claims.erase(claim);
        }
        if (cut[i])
            m_cuts.Add({id, CutRecipes::IdentityOf(*recipe), before, file});
    }
}

void RecipeTracker::Claim(const CollectionFolder* parent, int first, int last)
{
    if (!parent || m_cuts.IsEmpty())
        return;
    // The recipes that came in, in the tree's order; no recursion, as
    // chapters nest to any depth.
    const auto take = [this](RecipeNode* recipe) {
        if (std::optional<CutRecipes::Waiting> waiting = m_cuts.Take(*recipe)) {
            m_ties.insert(waiting->id, recipe);
            m_claims.insert(waiting->id, {waiting->before, waiting->file});
            m_sendBack.remove(waiting->id);
        }
    };
    for (int row = first; row <= last && !m_cuts.IsEmpty(); ++row) {
        if (RecipeNode* recipe = parent->RecipeAt(row)) {
            take(recipe);
            continue;
        }
        std::vector<const CollectionFolder*> pending{parent->ChapterAt(row)};
        while (!pending.empty() && pending.back() && !m_cuts.IsEmpty()) {
            const CollectionFolder* folder = pending.back();
            pending.pop_back();
            for (RecipeNode* recipe : folder->m_recipes)
                take(recipe);
            for (auto it = folder->m_chapters.rbegin(); it != folder->m_chapters.rend(); ++it)
                pending.push_back(it->get());
        }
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

QSet<QString> RecipeTracker::Follow()
{
    QSet<QString> elsewhere;
    if (!m_pModel)
        return elsewhere;
    // Entries whose claimed recipes went are back where they were.
    const QHash<quint64, ShoppingList::Place> back = std::exchange(m_sendBack, {});
    for (auto it = back.begin(); it != back.end(); ++it) {
        if (it->collection != m_strCollection) {
            elsewhere.insert(it->collection);
            m_filePaths.remove(it.key());
        }
    }
    m_list.Relocate(back);
    std::vector<std::pair<quint64, QStringList>> entries = m_list.EntriesIn(m_strCollection);
    const size_t own = entries.size();
    // Entries of other collections whose cut recipes were pasted here.
    QSet<quint64> here;
    for (const auto& entry : entries)
        here.insert(entry.first);
    QSet<quint64> arriving;
    for (auto it = m_claims.begin(); it != m_claims.end(); ++it) {
        if (!here.contains(it.key()) && m_ties.contains(it.key()) && m_list.PlaceOf(it.key())) {
            arriving.insert(it.key());
            entries.emplace_back(it.key(), QStringList());
        }
    }
    // Where the tied records are now.
    QHash<quint64, ShoppingList::Place> moved;
    QHash<quint64, RecipeNode*> ties;
    QSet<const RecipeNode*> taken;
    for (const auto& [id, path] : entries) {
        RecipeNode* recipe = m_ties.value(id, nullptr);
        const QStringList now = recipe ? PathOf(recipe) : QStringList();
        if (now.isEmpty() || taken.contains(recipe))
            continue;
        ties.insert(id, recipe);
        taken.insert(recipe);
        // Back where it was (the cut undone): nowhere to go back to.
        if (const auto claim = m_claims.constFind(id);
            claim != m_claims.constEnd() && claim->before == ShoppingList::Place{m_strCollection, now})
            m_claims.erase(claim);
        if (arriving.contains(id)) {
            moved.insert(id, {m_strCollection, now});
            if (!m_filePaths.contains(id))
                m_filePaths.insert(id, m_claims.value(id).file);
        } else if (now != path) {
            moved.insert(id, {m_strCollection, now});
            // What the file calls it stays what it was before the first change.
            if (!m_filePaths.contains(id))
                m_filePaths.insert(id, {m_strCollection, path});
        }
    }
    m_list.Relocate(moved);
    // The others tied to what their paths find now; a cut one waits for
    // its own recipe.
    for (size_t i = 0; i < own; ++i) {
        const auto& [id, path] = entries[i];
        if (ties.contains(id) || m_cuts.IsWaiting(id))
            continue;
        if (RecipeNode* recipe = At(path, taken)) {
            ties.insert(id, recipe);
            taken.insert(recipe);
        }
    }
    m_ties = std::move(ties);
    for (auto it = m_claims.begin(); it != m_claims.end();)
        it = m_ties.contains(it.key()) ? std::next(it) : m_claims.erase(it);
    return elsewhere;
}

QSet<QString> RecipeTracker::Discard()
{
    m_ties.clear();
    m_claims.clear();
    QSet<QString> touched;
    // Only those still here: one pasted into another collection follows
    // its recipe there.
    QSet<quint64> here;
    for (const auto& entry : m_list.EntriesIn(m_strCollection))
        here.insert(entry.first);
    QHash<quint64, ShoppingList::Place> back;
    for (auto it = m_filePaths.begin(); it != m_filePaths.end(); ++it) {
        if (here.contains(it.key())) {
            back.insert(it.key(), *it);
            touched.insert(it->collection);
        }
    }
    m_filePaths.clear();
    m_list.Relocate(back);
    return touched;
}

std::optional<ShoppingList::RecipeData> RecipeTracker::Find(quint64 id) const
{
    RecipeNode* recipe = m_pModel ? m_ties.value(id, nullptr) : nullptr;
    if (!recipe)
        return std::nullopt;
    return ShoppingList::RecipeData{recipe->m_strIngredients.ToString(), RecipeServings::Of(*recipe)};
}
