#pragma once

#include "find/RecipeDuplicates.h"
#include "storage/Archive.h"

#include <QStringList>

#include <optional>
#include <vector>

struct CollectionFolder;

// The near-duplicates over several open collections: every recipe of each
// collection (as its tree shows it) goes to one RecipeDuplicates, and the
// groups it finds come back as the records they stand for, each with its
// collection and the books and chapters above it.
class CollectionDuplicates
{
public:
    explicit CollectionDuplicates(double threshold = RecipeDuplicates::kDefaultThreshold);

    struct Place {
        int collection = -1;          // in the order added
        RecipeNode* recipe = nullptr;
        QStringList book;             // book, chapter, ...
    };
    struct Group {
        double similarity = 0;
        std::vector<Place> recipes;
    };

    // Hears of the work done while the collections are added and compared,
    // and stops it by answering false (RecipeDuplicates::SetProgress).
    void SetProgress(const ProgressHook& progress);
    // Stops the work as soon as it can; safe from any thread.
    void Cancel() { m_duplicates.Cancel(); }

    // The collection's recipes, numbered after those added before.
    void AddCollection(const CollectionFolder& root);
    qsizetype Count() const { return qsizetype(m_places.size()); }
    // The groups, most alike first (then in the order added); none at all
    // when the work was cancelled. Ends the adding.
    std::optional<std::vector<Group>> Groups();

    // True when the record is still one of the recipes below root. Looks
    // only at the pointers, so a record since deleted is safe to ask about.
    static bool Holds(const CollectionFolder& root, const RecipeNode* recipe);

private:
    struct Source {
        int collection;
        const CollectionFolder* folder;
        RecipeNode* recipe;
    };
    RecipeDuplicates m_duplicates;
    ProgressHook m_progress;
    std::vector<Source> m_places;
    int m_nCollections = 0;
};
