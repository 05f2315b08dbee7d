#pragma once

#include "model/RcpBook.h"

#include <type_traits>
#include <utility>
#include <vector>

// Calls onBook(n, book) and onRecipe(n, recipe) for every record below and
// with book in the order a collection file holds them: a book, then each of
// its chapters with everything in it, then the book's own recipes. n counts
// on from books and recipes, which are left past the last record. No
// recursion, however deep the chapters go. Book is RcpBook or const RcpBook.
template <class Book, class OnBook, class OnRecipe>
void WalkInFileOrder(Book& book, qint64& books, qint64& recipes, OnBook onBook, OnRecipe onRecipe)
{
    using BookNode = std::conditional_t<std::is_const_v<Book>, const RcpBookNode, RcpBookNode>;
    using RecipeRecord = std::conditional_t<std::is_const_v<Book>, const RecipeNode, RecipeNode>;
    std::vector<std::pair<Book*, BookNode*>> open;
    onBook(books++, book);
    open.emplace_back(&book, book.m_chapters.m_pHead);
    while (!open.empty()) {
        if (BookNode* chapter = open.back().second) {
            open.back().second = chapter->m_pNext;
            onBook(books++, *chapter);
            open.emplace_back(chapter, chapter->m_chapters.m_pHead);
            continue;
        }
        Book* done = open.back().first;
        open.pop_back();
        for (RecipeRecord* recipe = done->m_recipes.m_pHead; recipe; recipe = recipe->m_pNext)
            onRecipe(recipes++, *recipe);
    }
}
