#include "search/RecipeSearch.h"

#include "search/SearchCriteria.h"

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
    for (const RcpBookNode* chapter = book.m_chapters.m_pHead; chapter; chapter = chapter->m_pNext)
        SearchBook(*chapter);
    for (const RecipeNode* recipe = book.m_recipes.m_pHead; recipe; recipe = recipe->m_pNext) {
        if (!m_matcher.Passes(*recipe))
            continue;
        m_pResults->m_recipes.InsertNew(nullptr, false)->CopyFrom(*recipe);
        ++m_crit.m_nFound;
    }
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
