#pragma once

#include "model/Recipe.h"
#include "model/RcpList.h"

#include <QString>

// A book, or a chapter when it sits in another book's m_chapters.
class RcpBook
{
public:
    RcpBook() = default;
    RcpBook(const RcpBook&) = delete;
    RcpBook& operator=(const RcpBook&) = delete;
    virtual ~RcpBook();

    void ClearContents();
    void SortContents();
    // Takes the source's name and appends deep copies of its chapters and
    // recipes. The source may be this book or contain it; a copy that fails
    // (out of memory) leaves this book as it was.
    void CopyContentsFrom(const RcpBook& source);

    RcpText m_strName;
    RcpList<RcpBook> m_chapters;
    RcpList<Recipe> m_recipes;
};

using RcpBookNode = RcpNode<RcpBook>;
using RcpBookList = RcpList<RcpBook>;

template <> void RcpList<RcpBook>::SortByName();
