#pragma once

#include "storage/CollectionSink.h"
#include "model/RcpBook.h"
#include "search/RecipeMatcher.h"

#include <memory>

struct SearchCriteria;

// One search: walks books, chapters before a book's own recipes to any depth,
// and collects copies of the recipes that pass in a results book of its own,
// which belongs to no collection until it is taken. As a sink it searches a
// collection as it is read, in the same order.
class RecipeSearch : public CollectionSink
{
public:
    // Sets the criteria's found count to 0; each copy raises it by one.
    RecipeSearch(SearchCriteria& crit, const QString& resultsName);

    // Searches the book (or chapter) with everything under it.
    void SearchBook(const RcpBook& book);
    // Searches every book of a collection in list order.
    void SearchBooks(const RcpBookList& books);
    // Searches one recipe.
    void AddRecipe(const Recipe& recipe) override;
    void BeginBook(const RcpBook&, int) override {}
    void EndBook() override {}
    // Orders the results by name when the criteria ask for it (equal names
    // keep the order they were found in) and hands them over; null when
    // nothing was found.
    std::unique_ptr<RcpBookNode> TakeResults();

private:
    // The passing recipes of the book itself, not of its chapters.
    void SearchRecipes(const RcpBook& book);
    // A copy of the recipe in the results when it passes, else null.
    Recipe* Keep(const Recipe& recipe);

    SearchCriteria& m_crit;
    RecipeMatcher m_matcher;
    std::unique_ptr<RcpBookNode> m_pResults;
};
