/*
 * Puts the recipes of several folder trees into one RecipeDuplicates and turns the index groups it
 * finds back into records with their collection number and book path. The link is m_places, filled
 * in step with m_duplicates, so that index i of a group means m_places[i]; the collections
 * therefore have to be added before Groups is called. A cancel, by flag or by the progress hook,
 * ends in nullopt with the places dropped.
 */
#include "search/CollectionDuplicates.h"

#include "model/CollectionFolder.h"

#include <algorithm>

namespace {

// How many recipes are placed between two looks for a cancel.
constexpr qsizetype kCheckEvery = 4096;

template <class Visit>
void ForEachRecipe(const CollectionFolder& folder, const Visit& visit)
{
    for (const auto& chapter : folder.m_chapters)
        ForEachRecipe(*chapter, visit);
    for (RecipeNode* recipe : folder.m_recipes)
        visit(folder, recipe);
}

QStringList BookPath(const CollectionFolder* folder)
{
    // Climbs until a folder has no book; a recipe lying directly in such a folder gets an empty
    // path. Prepending puts the outermost book first.
    QStringList path;
    for (; folder && folder->m_pBook; folder = folder->m_pParent)
        path.prepend(folder->m_pBook->m_strName.ToString());
    return path;
}

} // namespace

CollectionDuplicates::CollectionDuplicates(double threshold) : m_duplicates(threshold) {}

void CollectionDuplicates::SetProgress(const ProgressHook& progress)
{
    m_progress = progress;
    m_duplicates.SetProgress(progress);
}

void CollectionDuplicates::AddCollection(const CollectionFolder& root)
{
    const int collection = m_nCollections++;
    ForEachRecipe(root, [&](const CollectionFolder& folder, RecipeNode* recipe) {
        // The walk cannot be broken off from here, so after a cancel it runs on to its end without
        // adding anything.
        if (m_duplicates.IsCancelled())
            return;
        m_places.push_back({collection, &folder, recipe});
        m_duplicates.Add(*recipe);
    });
}

std::optional<std::vector<CollectionDuplicates::Group>> CollectionDuplicates::Groups()
{
    std::optional<std::vector<RecipeDuplicates::Group>> groupsFound = m_duplicates.Groups();
    if (!groupsFound) {
        m_places = {};
        return std::nullopt;
    }
    std::vector<RecipeDuplicates::Group>& found = *groupsFound;
    // Stable, so groups of equal similarity keep the order they were found in.
    std::stable_sort(found.begin(), found.end(), [](const RecipeDuplicates::Group& a, const RecipeDuplicates::Group& b) {
        return a.similarity > b.similarity;
    });
    std::vector<Group> groups;
    groups.reserve(found.size());
    qsizetype placed = 0;
    for (const RecipeDuplicates::Group& g : found) {
        // The books above a million recipes take a moment too.
        placed += qsizetype(g.recipes.size());
        // Counts recipes, not groups: with groups of 50 the first look comes at the 82nd, at 4100
        // recipes.
        if (placed >= kCheckEvery) {
            placed = 0;
            if (m_duplicates.IsCancelled() || (m_progress && !m_progress(Count(), Count()))) {
                m_places = {};
                return std::nullopt;
            }
        }
        Group group;
        group.similarity = g.similarity;
        for (qsizetype index : g.recipes) {
            // An index with no place is skipped, which may leave fewer than the two recipes a
            // group needs; such a group is left out below.
            if (index < 0 || index >= Count())
                continue;
            const Source& source = m_places[size_t(index)];
            group.recipes.push_back({source.collection, source.recipe, BookPath(source.folder)});
        }
        if (group.recipes.size() >= 2)
            groups.push_back(std::move(group));
    }
    return groups;
}

bool CollectionDuplicates::Holds(const CollectionFolder& root, const RecipeNode* recipe)
{
    if (!recipe)
        return false;
    // Compares addresses without following recipe; the chapters are searched only when the
    // folder's own list lacks it.
    if (std::find(root.m_recipes.begin(), root.m_recipes.end(), recipe) != root.m_recipes.end())
        return true;
    return std::any_of(root.m_chapters.begin(), root.m_chapters.end(),
                       [recipe](const std::unique_ptr<CollectionFolder>& chapter) { return Holds(*chapter, recipe); });
}
