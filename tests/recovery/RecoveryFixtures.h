/*
 * Turns collections into text that tests can compare, and builds a fixed sample collection plus a
 * journal recorded on it. Dump walks the whole tree and takes the extras and picture parts of its
 * text from ExtrasDump and PicturesDump. LeftoverJournal builds its own BuildBase collection, so
 * its journal fits a base file written from BuildBase too.
 */
#pragma once

#include "model/CollectionEdit.h"
#include "model/RcpBook.h"
#include "recovery/JournalEncoder.h"

#include <QCryptographicHash>
#include <QString>
#include <QStringList>

#include <vector>

inline QString PicturesDump(const std::vector<RcpPicture>& pictures)
{
    QStringList out;
    // Eight hex digits of the SHA-1 stand in for the picture's bytes: a changed image changes the
    // text, and the dump stays short.
    for (const RcpPicture& p : pictures)
        out << p.m_strType + ' ' + p.m_strCaption + ' '
                + QCryptographicHash::hash(p.Bytes(), QCryptographicHash::Sha1).toHex().left(8);
    return out.join(QLatin1Char(','));
}

inline QString ExtrasDump(const RcpRecipeExtras* e)
{
    // Null extras give an empty string, while extras with nothing filled in still print their
    // braces, so a dump tells the two apart.
    if (!e)
        return QString();
    return QStringLiteral(" {%1|%2 %3|%4|%5/%6/%7|%8}")
        .arg(e->m_tags.join(QLatin1Char(';')))
        .arg(e->m_dServings)
        .arg(e->m_strServingsUnit, e->m_strSource)
        .arg(e->m_nPrepMinutes)
        .arg(e->m_nCookMinutes)
        .arg(e->m_nTotalMinutes)
        .arg(PicturesDump(e->m_pictures));
}

inline QString ExtrasDump(const RcpBookExtras* e)
{
    return e ? QStringLiteral(" {%1|%2}").arg(e->m_strDescription, PicturesDump(e->m_pictures)) : QString();
}

// Everything a collection holds, one line per book, chapter and recipe
// (names, texts, rating and extras), in order: equal exactly when the
// collections are.
inline QString Dump(const RcpBookList& books)
{
    QStringList lines;
    struct Open { const RcpBook* book; int depth; };
    std::vector<Open> pending;
    std::vector<const RcpBook*> top;
    for (const RcpBookNode* b = books.m_pHead; b; b = b->m_pNext)
        top.push_back(b);
    // Pushed backwards because pending is popped from its end: the first book must lie on top to
    // be printed first.
    for (auto it = top.rbegin(); it != top.rend(); ++it)
        pending.push_back({*it, 0});
    while (!pending.empty()) {
        const Open open = pending.back();
        pending.pop_back();
        // Two spaces per level: at depth 2 a chapter's line starts after 4 spaces and its recipes
        // after 6.
        const QString indent(open.depth * 2, QLatin1Char(' '));
        lines << indent + QStringLiteral("B ") + open.book->m_strName + ExtrasDump(open.book->GetExtras());
        for (const RecipeNode* r = open.book->m_recipes.m_pHead; r; r = r->m_pNext)
            lines << indent + QStringLiteral("  R %1|%2|%3|%4|%5")
                                  .arg(r->m_strName, r->m_strIngredients, r->m_strMethod, r->m_strNotes)
                                  .arg(r->m_nRating)
                         + ExtrasDump(r->GetExtras());
        std::vector<const RcpBook*> chapters;
        for (const RcpBookNode* c = open.book->m_chapters.m_pHead; c; c = c->m_pNext)
            chapters.push_back(c);
        // These land above the siblings still waiting, so a book's whole subtree is printed before
        // the next book.
        for (auto it = chapters.rbegin(); it != chapters.rend(); ++it)
            pending.push_back({*it, open.depth + 1});
    }
    return lines.join(QLatin1Char('\n'));
}

// A collection with books, nested chapters, recipes with every text and
// names out of order (for the sorts).
inline void BuildBase(RcpBookList& books)
{
    int n = 0;
    // n is captured by reference and runs on through all three books, 39 recipes in all, so the
    // ingredients and method differ in each.
    const auto recipes = [&n](RcpBook& book, int count) {
        for (int i = 0; i < count; ++i) {
            RecipeNode* r = book.m_recipes.InsertNew(nullptr, false);
            // Gives 0, 7, 14, 21, 5 and so on, out of order; from n = 23 the names repeat.
            r->m_strName = QStringLiteral("Рецепт %1").arg((n * 7) % 23);
            r->m_strIngredients = QStringLiteral("мука %1\nсоль").arg(n);
            r->m_strMethod = QStringLiteral("Смешать %1 раз").arg(n);
            r->m_strNotes = n % 3 ? QString() : QStringLiteral("note \u2603 %1").arg(n);
            // Ratings cycle from -2 to 2, so negative ones are covered too.
            r->m_nRating = qint16(n % 5 - 2);
            if (n % 4 == 1) {
                RcpRecipeExtras extras;
                extras.m_tags << QStringLiteral("постное");
                extras.m_nCookMinutes = n;
                // The length follows n, 2 bytes for n = 1 and 6 for n = 5, so no two pictures hash
                // alike.
                extras.m_pictures.push_back(RcpPicture::FromBytes(QStringLiteral("image/png"), QByteArray(n + 1, 'p')));
                r->SetExtras(&extras);
            }
            ++n;
        }
    };
    for (int b = 0; b < 3; ++b) {
        RcpBookNode* book = books.InsertNew(nullptr, false);
        book->m_strName = QStringLiteral("Книга %1").arg(3 - b);
        recipes(*book, 3);
        RcpBook* parent = book;
        // The books get one, two and three levels of chapters, two chapters to a level.
        for (int depth = 0; depth < b + 1; ++depth) {
            for (int c = 0; c < 2; ++c) {
                RcpBookNode* chapter = parent->m_chapters.InsertNew(nullptr, false);
                chapter->m_strName = QStringLiteral("Глава %1.%2").arg(depth).arg(2 - c);
                recipes(*chapter, 2 + c);
            }
            // Only the head chapter of each level is nested further.
            parent = parent->m_chapters.m_pHead;
        }
    }
}

// A journal as a session leaves it: the header, then one group of a rename
// of the first book made on BuildBase, closed with modified and time.
inline QByteArray LeftoverJournal(const JournalEncoder::Header& header, bool modified = true, qint64 time = 1000)
{
    RcpBookList books;
    BuildBase(books);
    CollectionEdit edit(books);
    edit.Reset();
    JournalEncoder encoder;
    // Attached before the rename, or the encoder would have no change to put in the group.
    edit.SetRecorder(&encoder);
    edit.Rename(edit.Root(), 0, QStringLiteral("Переименована"));
    encoder.Commit(modified, time);
    return JournalEncoder::EncodeHeader(header) + encoder.TakeCommitted().Flatten();
}
