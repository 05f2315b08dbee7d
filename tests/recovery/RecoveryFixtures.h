#pragma once

#include "model/RcpBook.h"

#include <QString>
#include <QStringList>

#include <vector>

// Everything a collection holds, one line per book, chapter and recipe
// (names, texts and rating), in order: equal exactly when the collections are.
inline QString Dump(const RcpBookList& books)
{
    QStringList lines;
    struct Open { const RcpBook* book; int depth; };
    std::vector<Open> pending;
    std::vector<const RcpBook*> top;
    for (const RcpBookNode* b = books.m_pHead; b; b = b->m_pNext)
        top.push_back(b);
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        pending.push_back({*it, 0});
    while (!pending.empty()) {
        const Open open = pending.back();
        pending.pop_back();
        const QString indent(open.depth * 2, QLatin1Char(' '));
        lines << indent + QStringLiteral("B ") + open.book->m_strName;
        for (const RecipeNode* r = open.book->m_recipes.m_pHead; r; r = r->m_pNext)
            lines << indent + QStringLiteral("  R %1|%2|%3|%4|%5")
                                  .arg(r->m_strName, r->m_strIngredients, r->m_strMethod, r->m_strNotes)
                                  .arg(r->m_nRating);
        std::vector<const RcpBook*> chapters;
        for (const RcpBookNode* c = open.book->m_chapters.m_pHead; c; c = c->m_pNext)
            chapters.push_back(c);
        for (auto it = chapters.rbegin(); it != chapters.rend(); ++it)
            pending.push_back({*it, open.depth + 1});
    }
    return lines.join(QLatin1Char('\n'));
}
