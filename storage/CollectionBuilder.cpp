/*
 * Turns a reader's calls into a tree of records. m_open is the stack of books begun and not yet
 * ended: BeginBook pushes, EndBook pops, and chapters and recipes go to its last entry, so a
 * recipe needs an open book. Late extras are only stored when they come. EndCollection places them
 * by walking the finished tree, because their numbers count records in file order.
 */
#include "storage/CollectionBuilder.h"

#include "storage/Archive.h"
#include "storage/FileOrder.h"

#include <algorithm>

const qint64 CollectionBuilder::kBookCost = Archive::HeapCost(sizeof(RcpBookNode)) + 2 * qint64(sizeof(void*));
const qint64 CollectionBuilder::kRecipeCost = Archive::HeapCost(sizeof(RecipeNode));

CollectionBuilder::CollectionBuilder(RcpBookList& books) : m_pBooks(&books)
{
}

CollectionBuilder::CollectionBuilder(RcpBook& book) : m_pBook(&book)
{
}

void CollectionBuilder::BeginBook(const RcpBook& book, int depth)
{
    RcpBook* record = nullptr;
    // Only a book with no other open goes to the list or the given record; a deeper one becomes a
    // chapter.
    if (!m_open.empty())
        record = m_open.back()->m_chapters.InsertNew(nullptr, false);
    else if (m_pBooks)
        record = m_pBooks->InsertNew(nullptr, false);
    else
        record = m_pBook;
    Q_ASSERT(depth == int(m_open.size()));
    record->m_strName = book.m_strName;
    record->SetExtras(book.GetExtras());
    m_open.push_back(record);
}

void CollectionBuilder::AddRecipe(const Recipe& recipe)
{
    m_open.back()->m_recipes.InsertNew(nullptr, false)->CopyFrom(recipe);
}

void CollectionBuilder::TakeRecipe(Recipe& recipe)
{
    // Taken out first, so CopyFrom finds no extras to copy and the new node gets the caller's own
    // object.
    std::unique_ptr<RcpRecipeExtras> extras = std::move(recipe.m_pExtras);
    RecipeNode* node = m_open.back()->m_recipes.InsertNew(nullptr, false);
    node->CopyFrom(recipe);
    node->m_pExtras = std::move(extras);
}

void CollectionBuilder::EndBook()
{
    m_open.pop_back();
}

void CollectionBuilder::LateBookExtras(qint64 number, const RcpBookExtras& extras)
{
    m_lateBooks.emplace_back(number, extras);
}

void CollectionBuilder::LateRecipeExtras(qint64 number, const RcpRecipeExtras& extras)
{
    m_lateRecipes.emplace_back(number, extras);
}

void CollectionBuilder::ExtrasWithdrawn()
{
    m_bWithdrawn = true;
}

void CollectionBuilder::EndCollection(const CollectionExtension::Origin&)
{
    // Goes before the placing below, which would otherwise have its extras wiped too.
    if (m_bWithdrawn) {
        qint64 books = 0;
        qint64 recipes = 0;
        const auto drop = [&](RcpBook& book) {
            WalkInFileOrder(
                book, books, recipes, [](qint64, RcpBook& b) { b.SetExtras(nullptr); },
                [](qint64, Recipe& r) { r.SetExtras(nullptr); });
        };
        if (m_pBooks) {
            for (RcpBookNode* book = m_pBooks->m_pHead; book; book = book->m_pNext)
                drop(*book);
        } else if (m_pBook) {
            drop(*m_pBook);
        }
        m_bWithdrawn = false;
    }
    if ((m_lateBooks.empty() && m_lateRecipes.empty()) || !m_pBooks)
        return;
    const auto byNumber = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Stable, so extras with the same number stay in the order they came and the last is set last.
    std::stable_sort(m_lateBooks.begin(), m_lateBooks.end(), byNumber);
    std::stable_sort(m_lateRecipes.begin(), m_lateRecipes.end(), byNumber);
    auto nextBook = m_lateBooks.begin();
    auto nextRecipe = m_lateRecipes.begin();
    // The counts run on across all top-level books from the list's head, so they match the file's
    // numbers only if the list was empty before the read.
    qint64 books = 0;
    qint64 recipes = 0;
    for (RcpBookNode* book = m_pBooks->m_pHead; book; book = book->m_pNext) {
        WalkInFileOrder(
            *book, books, recipes,
            [&](qint64 n, RcpBook& b) {
                // A number already passed is skipped, or it would block those after it. With 2, 2,
                // 5 waiting, book 2 is given both in turn and 5 stays for its own book.
                for (; nextBook != m_lateBooks.end() && nextBook->first <= n; ++nextBook)
                    if (nextBook->first == n)
                        b.SetExtras(std::move(nextBook->second));
            },
            [&](qint64 n, Recipe& r) {
                for (; nextRecipe != m_lateRecipes.end() && nextRecipe->first <= n; ++nextRecipe)
                    if (nextRecipe->first == n)
                        r.SetExtras(std::move(nextRecipe->second));
            });
    }
    m_lateBooks.clear();
    m_lateRecipes.clear();
}
