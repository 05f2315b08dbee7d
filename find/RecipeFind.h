#pragma once

#include "model/RcpBook.h"
#include "find/FindQuery.h"
#include "find/RecipeFinder.h"
#include "find/WordStemmer.h"
#include "storage/CollectionSink.h"

#include <memory>
#include <vector>

// One find over whole collections, as the command line runs it: every
// recipe is matched as it is read, in all four texts and the tags, and the
// copies of those found are kept. A word one letter away counts only when
// nothing at all is found without typos. The results come best first: name
// matches before text matches, then by rating, then in the order read.
class RecipeFind : public CollectionSink
{
public:
    RecipeFind(const QString& query, const QString& resultsName);

    bool IsEmptyQuery() const { return m_query.IsEmpty(); }

    void AddRecipe(const Recipe& recipe) override;
    void BeginBook(const RcpBook&, int) override {}
    void EndBook() override {}
    // Searches the books of a collection held in memory.
    void FindIn(const RcpBookList& books);

    qsizetype Count() const;
    // The found copies in their order, in one book; null when none.
    std::unique_ptr<RcpBookNode> TakeResults();

private:
    struct Found {
        RecipeNode* recipe;
        RecipeFinder::Hit hit;
        qsizetype order;
    };
    void Keep(const Recipe& recipe, RecipeFinder::Hit hit, std::unique_ptr<RcpBookNode>& book,
              std::vector<Found>& found);

    WordStemmer m_stemmer;
    FindQuery m_query;
    RecipeFinder m_finder;
    QString m_resultsName;
    std::unique_ptr<RcpBookNode> m_pExact;
    std::vector<Found> m_exact;
    // Kept only while nothing is found exactly.
    std::unique_ptr<RcpBookNode> m_pNear;
    std::vector<Found> m_near;
    qsizetype m_nRead = 0;
};
