#include "search/RecipeSearch.h"

#include "search/SearchCriteria.h"

#include <vector>

RecipeSearch::RecipeSearch(SearchCriteria& crit, const QString& resultsName)
    : m_crit(crit)
    , m_matcher(crit)
    , m_pResults(std::make_unique<RcpBookNode>())
{
    m_crit.m_nFound = 0;
    m_pResults->m_strName = resultsName;
}

void RecipeSearch::SearchBook(const RcpBook& book)
{
    // Chapters nest as deep as a file holds them, so the walk keeps its own
    // stack: each entry is a book and the next of its chapters to search; a
    // book's own recipes come when all its chapters are done.
    struct Level {
        const RcpBook* book;
        const RcpBookNode* nextChapter;
    };
    std::vector<Level> stack{{&book, book.m_chapters.m_pHead}};
    while (!stack.empty()) {
        Level& top = stack.back();
        if (const RcpBookNode* chapter = top.nextChapter) {
            top.nextChapter = chapter->m_pNext;
            stack.push_back({chapter, chapter->m_chapters.m_pHead});
            continue;
        }
        SearchRecipes(*top.book);
        stack.pop_back();
    }
}

void RecipeSearch::SearchRecipes(const RcpBook& book)
{
    for (const RecipeNode* recipe = book.m_recipes.m_pHead; recipe; recipe = recipe->m_pNext)
        Keep(*recipe);
}

void RecipeSearch::AddRecipe(const Recipe& recipe)
{
    // A recipe read from a file lies in the reader's text blocks, which are
    // filled again once no text holds them: a copy kept takes its own bytes.
    if (Recipe* kept = Keep(recipe))
        kept->DetachTexts();
}

Recipe* RecipeSearch::Keep(const Recipe& recipe)
{
    if (!m_matcher.Passes(recipe))
        return nullptr;
    RecipeNode* kept = m_pResults->m_recipes.InsertNew(nullptr, false);
    kept->CopyFrom(recipe);
    ++m_crit.m_nFound;
    return kept;
}

void RecipeSearch::SearchBooks(const RcpBookList& books)
{
    for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
        SearchBook(*book);
}

std::unique_ptr<RcpBookNode> RecipeSearch::TakeResults()
{
    if (!m_pResults || !m_pResults->m_recipes.m_pHead)
        return nullptr;
    if (m_crit.m_bSortResults)
        m_pResults->SortContents();
    return std::move(m_pResults);
}
