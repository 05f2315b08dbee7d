#pragma once

#include "storage/CollectionSink.h"
#include "model/RcpBook.h"

#include <vector>

// The sink that builds records: the books it is given are appended to a list,
// or the one book read fills a given record. A node joins its list as soon as
// its record begins, so a read that fails part way leaves a partial tree for
// the caller to throw away.
class CollectionBuilder : public CollectionSink
{
public:
    explicit CollectionBuilder(RcpBookList& books);
    explicit CollectionBuilder(RcpBook& book);

    void BeginBook(const RcpBook& book, int depth) override;
    void AddRecipe(const Recipe& recipe) override;
    void TakeRecipe(Recipe& recipe) override;
    void EndBook() override;
    void LateBookExtras(qint64 number, const RcpBookExtras& extras) override;
    void LateRecipeExtras(qint64 number, const RcpRecipeExtras& extras) override;
    void ExtrasWithdrawn() override;
    void EndCollection(const CollectionExtension::Origin& origin) override;

    // What a built book or recipe takes in memory; a book with its places in
    // the reader's and the builder's lists of open books.
    static const qint64 kBookCost;
    static const qint64 kRecipeCost;

private:
    RcpBookList* m_pBooks = nullptr;
    RcpBook* m_pBook = nullptr;
    std::vector<RcpBook*> m_open;
    // Extras that came after their records, placed at the end.
    std::vector<std::pair<qint64, RcpBookExtras>> m_lateBooks;
    std::vector<std::pair<qint64, RcpRecipeExtras>> m_lateRecipes;
    bool m_bWithdrawn = false;
};
