#pragma once

#include "model/RcpBook.h"

#include <QHash>
#include <QString>

// The chapters of one book by name, made at its end as they are first asked
// for: where an import puts a recipe by its first category.
class ChapterIndex
{
public:
    explicit ChapterIndex(RcpBook& book) : m_book(book) {}

    // The book's own recipes for an empty category.
    RecipeList& RecipesFor(const QString& category);

private:
    RcpBook& m_book;
    QHash<QString, RcpBookNode*> m_chapters;
};
