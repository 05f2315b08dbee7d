/*
 * Keeps a stack of names: a book's stays until its end, a recipe's only during its visit.
 */
#include "shopping/RecipeWalk.h"

void RecipeWalk::BeginBook(const RcpBook& book, int)
{
    m_path.append(book.m_strName.ToString());
}

void RecipeWalk::AddRecipe(const Recipe& recipe)
{
    m_path.append(recipe.m_strName.ToString());
    m_visit(m_path, recipe);
    m_path.removeLast();
}

void RecipeWalk::EndBook()
{
    if (!m_path.isEmpty())
        m_path.removeLast();
}
