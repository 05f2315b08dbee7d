#pragma once

#include "model/RcpBook.h"
#include "tree/LeftView.h"

#include <QStringList>
#include <QTreeWidgetItem>

#include <functional>

inline RcpBookNode* AddBook(RcpBookList& list, const QString& name)
{
    RcpBookNode* book = list.InsertNew(nullptr, false);
    book->m_strName = name;
    return book;
}

inline RecipeNode* AddRecipe(RcpBook& book, const QString& name, int rating = 0)
{
    RecipeNode* recipe = book.m_recipes.InsertNew(nullptr, false);
    recipe->m_strName = name;
    recipe->m_nRating = qint16(rating);
    return recipe;
}

inline QString Address(const void* p)
{
    return QStringLiteral("@%1").arg(quintptr(p), 0, 16);
}

// One line per item in tree order: depth, kind, label and the record it
// points at. Equal to RecordLines() exactly when the tree mirrors the records.
inline QStringList ItemLines(const QTreeWidget& tree)
{
    QStringList lines;
    std::function<void(const QTreeWidgetItem*, int)> walk = [&](const QTreeWidgetItem* item, int depth) {
        const char* kind = CLeftView::IsBookItem(item) ? "B" : CLeftView::IsChapterItem(item) ? "C" : "R";
        lines << QStringLiteral("%1%2 %3 %4")
                     .arg(QString(depth * 2, ' '), QLatin1String(kind), item->text(0),
                          Address(item->data(0, RecordRole).value<void*>()));
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        walk(tree.topLevelItem(i), 0);
    return lines;
}

inline QStringList RecordLines(const RcpBookList& books, bool withAddress = true)
{
    QStringList lines;
    std::function<void(const RcpBookNode*, int, const char*)> walk = [&](const RcpBookNode* book, int depth,
                                                                          const char* kind) {
        lines << QStringLiteral("%1%2 %3 %4")
                     .arg(QString(depth * 2, ' '), QLatin1String(kind), LabelFromName(book->m_strName),
                          withAddress ? Address(book) : QString());
        for (const RcpBookNode* c = book->m_chapters.m_pHead; c; c = c->m_pNext)
            walk(c, depth + 1, "C");
        for (const RecipeNode* r = book->m_recipes.m_pHead; r; r = r->m_pNext)
            lines << QStringLiteral("%1R %2 %3")
                         .arg(QString((depth + 1) * 2, ' '), LabelFromName(r->m_strName),
                              withAddress ? Address(r) : QString());
    };
    for (const RcpBookNode* b = books.m_pHead; b; b = b->m_pNext)
        walk(b, 0, "B");
    return lines;
}

inline QTreeWidgetItem* FindItem(const QTreeWidget& tree, const QString& label)
{
    const QList<QTreeWidgetItem*> found = tree.findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

inline QStringList ChildLabels(const QTreeWidget& tree, const QTreeWidgetItem* parent)
{
    QStringList labels;
    const int n = parent ? parent->childCount() : tree.topLevelItemCount();
    for (int i = 0; i < n; ++i)
        labels << (parent ? parent->child(i) : tree.topLevelItem(i))->text(0);
    return labels;
}
