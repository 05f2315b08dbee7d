/*
 * Hands out recipe lists by category, making a chapter on first request and remembering its node
 * for later ones.
 */
#include "formats/ChapterIndex.h"

RecipeList& ChapterIndex::RecipesFor(const QString& category)
{
    if (category.isEmpty())
        return m_book.m_recipes;
    RcpBookNode*& chapter = m_chapters[category];
    if (!chapter) {
        chapter = m_book.m_chapters.InsertNew(nullptr, false);
        chapter->m_strName = category;
    }
    return chapter->m_recipes;
}
