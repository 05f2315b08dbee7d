/*
 * Collects copies of the recipes that answer a query as a collection is read, then sorts them into
 * one book. AddRecipe tries a recipe without typos first, and with typos only while no exact match
 * is known, so at most one of the two book-and-list pairs holds results. The lists point at nodes
 * their book owns, so the two are filled and dropped together.
 */
#include "find/RecipeFind.h"

#include <algorithm>

// Parsing uses m_stemmer and the finder refers to m_query, so the fields must stay declared as
// stemmer, query, finder.
RecipeFind::RecipeFind(const QString& query, const QString& resultsName)
    : m_query(FindQuery::Parse(query, m_stemmer))
    , m_finder(m_query, RecipeFinder::Scope::AllTexts, m_stemmer)
    , m_resultsName(resultsName)
{
}

void RecipeFind::AddRecipe(const Recipe& recipe)
{
    const qsizetype order = m_nRead++;
    if (const RecipeFinder::Hit hit = m_finder.Match(recipe, false)) {
        if (m_exact.empty()) {
            // Nothing read earlier needs another look: each of those recipes has already failed
            // the exact match.
            m_pNear.reset();
            m_near.clear();
        }
        Keep(recipe, hit, m_pExact, m_exact);
        m_exact.back().order = order;
        return;
    }
    if (!m_exact.empty())
        return;
    if (const RecipeFinder::Hit hit = m_finder.Match(recipe, true)) {
        Keep(recipe, hit, m_pNear, m_near);
        m_near.back().order = order;
    }
}

void RecipeFind::Keep(const Recipe& recipe, RecipeFinder::Hit hit, std::unique_ptr<RcpBookNode>& book,
                      std::vector<Found>& found)
{
    if (!book)
        book = std::make_unique<RcpBookNode>();
    RecipeNode* kept = book->m_recipes.InsertNew(nullptr, false);
    kept->CopyFrom(recipe);
    // A recipe read from a file lies in the reader's blocks, which are
    // filled again: a copy kept takes its own bytes.
    kept->DetachTexts();
    // The order of 0 is provisional; AddRecipe sets it right after.
    found.push_back({kept, hit, 0});
}

void RecipeFind::FindIn(const RcpBookList& books)
{
    SendCollection(books, *this);
}

qsizetype RecipeFind::Count() const
{
    return qsizetype(m_exact.empty() ? m_near.size() : m_exact.size());
}

std::unique_ptr<RcpBookNode> RecipeFind::TakeResults()
{
    const bool exact = !m_exact.empty();
    std::vector<Found>& found = exact ? m_exact : m_near;
    std::unique_ptr<RcpBookNode> book = std::move(exact ? m_pExact : m_pNear);
    if (found.empty() || !book)
        return nullptr;
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.hit != b.hit)
            return a.hit > b.hit;
        if (a.recipe->m_nRating != b.recipe->m_nRating)
            return a.recipe->m_nRating > b.recipe->m_nRating;
        return a.order < b.order;
    });
    // The nodes are moved within their own book, so the sorted pointers stay the only guide to the
    // order.
    for (const Found& f : found)
        book->m_recipes.MoveIn(f.recipe, nullptr, false);
    book->m_strName = m_resultsName;
    found.clear();
    return book;
}
