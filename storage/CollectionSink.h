#pragma once

#include "model/RcpBook.h"
#include "storage/CollectionExtension.h"

// What takes a collection as it is read, record by record, in the file's
// order: a book's name, then each of its chapters (each begun, filled and
// ended in turn, to any depth), then the book's own recipes, then its end.
// That is the tree's order, with a book's chapters before its recipes.
class CollectionSink
{
public:
    // Thrown by a sink that has seen enough; the read then ends quietly.
    struct Stop {};

    virtual ~CollectionSink() = default;

    // The number of books the collection holds, before the first. The
    // counts here are for a sink that writes the collection format, which
    // gives each count before what it counts.
    virtual void BeginCollection(qint32 books) { Q_UNUSED(books); }
    // A book (depth 0) or a chapter (depth 1 inside a book, 2 inside a
    // chapter, ...) begins. Only the book's name and extras are to be looked
    // at: the record may be reused for the next one, and may hold nothing
    // else.
    virtual void BeginBook(const RcpBook& book, int depth) = 0;
    // The number of chapters of the book just begun, and, once they are
    // ended, the number of its own recipes.
    virtual void ChapterCount(qint32 chapters) { Q_UNUSED(chapters); }
    virtual void RecipeCount(qint32 recipes) { Q_UNUSED(recipes); }
    // A recipe of the innermost book begun and not yet ended. The record is
    // reused for the next recipe: a sink copies what it keeps.
    virtual void AddRecipe(const Recipe& recipe) = 0;
    // The same from a reader that makes each recipe's extras anew: a sink
    // that keeps the recipe may take them instead of copying them.
    virtual void TakeRecipe(Recipe& recipe) { AddRecipe(recipe); }
    // The innermost open book has no more chapters or recipes.
    virtual void EndBook() = 0;
    // The extras of a record handed on already: the file's extension was
    // found only after its last book, its end being damaged. number counts
    // the book records (books and chapters together), or the recipe records,
    // from 0 in the order they came.
    virtual void LateBookExtras(qint64 number, const RcpBookExtras& extras) { Q_UNUSED(number); Q_UNUSED(extras); }
    virtual void LateRecipeExtras(qint64 number, const RcpRecipeExtras& extras)
    {
        Q_UNUSED(number);
        Q_UNUSED(extras);
    }
    // After the last record; origin is the file read, for a sink that
    // writes it again (no source for records sent from memory).
    // The extras given with the records so far came from bytes that proved
    // to lie within the records: a sink that keeps records drops them.
    virtual void ExtrasWithdrawn() {}
    virtual void EndCollection(const CollectionExtension::Origin& origin) { Q_UNUSED(origin); }
};

// Hands an existing book, or every book of a list, to a sink in the order a
// read would. Stop thrown by the sink ends it quietly.
void SendBook(const RcpBook& book, CollectionSink& sink);
void SendCollection(const RcpBookList& books, CollectionSink& sink);
