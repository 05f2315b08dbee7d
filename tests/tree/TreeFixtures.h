/*
 * Builds small collections of books, chapters and recipes for tests, and writes both the records
 * and an item model out as lists of text. A test fills a list through the add helpers, then
 * compares the model's lines with the lines made from the records, so a difference in order,
 * depth, kind, label or record address shows up as readable text. The other helpers find a row by
 * its label or list the labels directly under a row.
 */
#pragma once

#include "model/RcpBook.h"
#include "document/ItemRules.h"

#include <QAbstractItemModel>
#include <QStringList>

#include <functional>

inline RcpBookNode* AddBook(RcpBookList& list, const QString& name)
{
    // A null position with false appends, so siblings keep the order of the calls; the expected
    // lists in the tests rely on that.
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

// The address tells apart two records of the same name, so a row bound to the wrong one makes its
// line differ.
inline QString Address(const void* p)
{
    return QStringLiteral("@%1").arg(quintptr(p), 0, 16);
}

// One line per row in tree order: depth, kind, label and the record it
// stands for. Equal to RecordLines() exactly when the rows mirror the records.
inline QStringList ModelLines(const QAbstractItemModel& model)
{
    QStringList lines;
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            const int kind = index.data(KindRole).toInt();
            const char* letter = kind == itemBook ? "B" : kind == itemChapter ? "C" : kind == itemRecipe ? "R" : "?";
            lines << QStringLiteral("%1%2 %3 %4")
                         .arg(QString(depth * 2, ' '), QLatin1String(letter), index.data().toString(),
                              Address(index.data(RecordRole).value<void*>()));
            // A wrong parent() adds a line that the records never produce, so the comparison fails
            // with this text in it.
            if (index.parent() != parent)
                lines << QStringLiteral("parent of %1 is wrong").arg(index.data().toString());
            walk(index, depth + 1);
        }
    };
    walk(QModelIndex(), 0);
    return lines;
}

inline QStringList RecordLines(const RcpBookList& books, bool withAddress = true)
{
    QStringList lines;
    std::function<void(const RcpBookNode*, int, const char*)> walk = [&](const RcpBookNode* book, int depth,
                                                                          const char* kind) {
        // Without addresses the last field is empty but the blank before it stays: "B Книга " ends
        // in a space, which callers have to strip or match.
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

inline QModelIndex FindItem(const QAbstractItemModel& model, const QString& label)
{
    // Stops at the first hit in tree order, so a label used twice finds the upper row. The match
    // is on the label shown, not on the record's full name.
    const QModelIndexList found
        = model.match(model.index(0, 0), Qt::DisplayRole, label, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.first();
}

inline QStringList ChildLabels(const QAbstractItemModel& model, const QModelIndex& parent)
{
    QStringList labels;
    for (int row = 0; row < model.rowCount(parent); ++row)
        labels << model.index(row, 0, parent).data().toString();
    return labels;
}
