/*
 * Replays books held in memory as the calls a file read would make, keeping the open books on an
 * explicit stack so that deep nesting cannot exhaust the call stack.
 */
#include "storage/CollectionSink.h"

#include <vector>

namespace {

void Send(const RcpBook& book, CollectionSink& sink)
{
    // Each open book with the next of its chapters still to send.
    std::vector<std::pair<const RcpBook*, const RcpBookNode*>> open;
    sink.BeginBook(book, 0);
    sink.ChapterCount(book.m_chapters.m_nCount);
    open.emplace_back(&book, book.m_chapters.m_pHead);
    while (!open.empty()) {
        if (const RcpBookNode* chapter = open.back().second) {
            // Moved on before the descent, so that the parent resumes at the next sibling once
            // this chapter has ended.
            open.back().second = chapter->m_pNext;
            // The size before the push is the depth: 1 while only the top book is open.
            sink.BeginBook(*chapter, int(open.size()));
            sink.ChapterCount(chapter->m_chapters.m_nCount);
            open.emplace_back(chapter, chapter->m_chapters.m_pHead);
            continue;
        }
        const RcpBook* done = open.back().first;
        open.pop_back();
        sink.RecipeCount(done->m_recipes.m_nCount);
        for (const RecipeNode* recipe = done->m_recipes.m_pHead; recipe; recipe = recipe->m_pNext)
            sink.AddRecipe(*recipe);
        sink.EndBook();
    }
}

} // namespace

void SendBook(const RcpBook& book, CollectionSink& sink)
{
    try {
        Send(book, sink);
    } catch (const CollectionSink::Stop&) {
    }
}

void SendCollection(const RcpBookList& books, CollectionSink& sink)
{
    // One try spans the whole list, so Stop in any book also skips the later books and
    // EndCollection.
    try {
        sink.BeginCollection(books.m_nCount);
        for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
            Send(*book, sink);
        sink.EndCollection({});
    } catch (const CollectionSink::Stop&) {
    }
}
