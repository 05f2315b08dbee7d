#include "storage/CollectionBuilder.h"

#include "storage/Archive.h"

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
    if (!m_open.empty())
        record = m_open.back()->m_chapters.InsertNew(nullptr, false);
    else if (m_pBooks)
        record = m_pBooks->InsertNew(nullptr, false);
    else
        record = m_pBook;
    Q_ASSERT(depth == int(m_open.size()));
    record->m_strName = book.m_strName;
    m_open.push_back(record);
}

void CollectionBuilder::AddRecipe(const Recipe& recipe)
{
    m_open.back()->m_recipes.InsertNew(nullptr, false)->CopyFrom(recipe);
}

void CollectionBuilder::EndBook()
{
    m_open.pop_back();
}
