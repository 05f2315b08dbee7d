#pragma once

#include "model/RcpBook.h"
#include "model/Recipe.h"

// The item last copied or cut in a tree pane: a recipe, a chapter or a book,
// held as a copy that shares nothing with any collection, so it can be
// pasted any number of times into any open collection.
class RcpClipboard
{
public:
    enum Kind { kindRecipe = 1, kindChapter = 2, kindBook = 3 };

    RcpClipboard() = default;
    virtual ~RcpClipboard();
    RcpClipboard(const RcpClipboard&) = delete;
    RcpClipboard& operator=(const RcpClipboard&) = delete;

    bool IsEmpty() const { return m_bEmpty; }
    // What is held; meaningful only while not empty.
    int GetKind() const { return m_nKind; }
    const Recipe& GetRecipe() const { return m_recipe; }
    const RcpBook& GetBook() const { return m_book; }

    void SetRecipe(const Recipe& source);
    // kind is kindBook or kindChapter, as the caller copied it.
    void SetBook(const RcpBook& source, int kind);
    // Copies the held recipe into target; false when nothing is held.
    bool PasteRecipeInto(Recipe& target) const;
    // Gives target the held name and appends copies of the held chapters and
    // recipes; false when no book or chapter is held.
    bool PasteBookInto(RcpBook& target) const;
    void Clear();

private:
    RcpBook m_book;
    Recipe m_recipe;
    bool m_bEmpty = true;
    int m_nKind = kindRecipe;
};

// The one item clipboard of the program, shared by all open collections.
RcpClipboard& GetRcpClipboard();
