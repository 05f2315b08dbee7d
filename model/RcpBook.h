#pragma once

#include "model/Recipe.h"
#include "model/RcpList.h"

#include <QString>

#include <memory>

// A book, or a chapter when it sits in another book's m_chapters; with, when
// it has any, a picture and a description.
class RcpBook
{
public:
    RcpBook() = default;
    RcpBook(const RcpBook&) = delete;
    RcpBook& operator=(const RcpBook&) = delete;
    virtual ~RcpBook();

    void ClearContents();
    void SortContents();
    // Takes the source's name and extras and appends deep copies of its
    // chapters and recipes. The source may be this book or contain it; a copy that fails
    // (out of memory) leaves this book as it was.
    void CopyContentsFrom(const RcpBook& source);

    RcpText m_strName;
    RcpList<RcpBook> m_chapters;
    RcpList<Recipe> m_recipes;
    // Null while the book has no extras.
    std::unique_ptr<RcpBookExtras> m_pExtras;

    const RcpBookExtras* GetExtras() const { return m_pExtras.get(); }
    // Takes a copy of extras; empty ones (or null) leave the book without.
    void SetExtras(const RcpBookExtras* extras);
    void SetExtras(RcpBookExtras&& extras);
};

using RcpBookNode = RcpNode<RcpBook>;
using RcpBookList = RcpList<RcpBook>;

template <> void RcpList<RcpBook>::SortByName();
