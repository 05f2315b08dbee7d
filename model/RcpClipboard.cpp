#include "model/RcpClipboard.h"

#include <vector>

namespace {

// What the clipboard holds takes bytes of its own: a copy sharing the block
// of a large collection would keep all of it in memory after the collection
// is closed, and so would everything pasted from it.
void DetachTexts(RcpBook& book)
{
    std::vector<RcpBook*> pending{&book};
    while (!pending.empty()) {
        RcpBook* folder = pending.back();
        pending.pop_back();
        RcpText::Detach({&folder->m_strName});
        for (RecipeNode* recipe = folder->m_recipes.m_pHead; recipe; recipe = recipe->m_pNext)
            recipe->DetachTexts();
        for (RcpBookNode* chapter = folder->m_chapters.m_pHead; chapter; chapter = chapter->m_pNext)
            pending.push_back(chapter);
    }
}

} // namespace

RcpClipboard::~RcpClipboard()
{
    Clear();
}

void RcpClipboard::Clear()
{
    if (m_bEmpty)
        return;
    if (m_nKind == kindChapter || m_nKind == kindBook)
        m_book.ClearContents();
    m_bEmpty = true;
}

void RcpClipboard::SetRecipe(const Recipe& source)
{
    Clear();
    m_recipe.CopyFrom(source);
    m_recipe.DetachTexts();
    m_nKind = kindRecipe;
    m_bEmpty = false;
}

void RcpClipboard::SetBook(const RcpBook& source, int kind)
{
    Q_ASSERT(kind == kindChapter || kind == kindBook);
    // Copy before letting go of the held item: the source may be part of it,
    // and a copy that fails keeps the holder as it was.
    RcpBook copy;
    copy.CopyContentsFrom(source);
    DetachTexts(copy);
    Clear();
    m_book.m_strName = copy.m_strName;
    m_book.m_pExtras = std::move(copy.m_pExtras);
    while (RcpBookNode* chapter = copy.m_chapters.m_pHead)
        m_book.m_chapters.MoveIn(chapter, nullptr, false);
    while (RecipeNode* recipe = copy.m_recipes.m_pHead)
        m_book.m_recipes.MoveIn(recipe, nullptr, false);
    m_nKind = kind == kindChapter ? kindChapter : kindBook;
    m_bEmpty = false;
}

bool RcpClipboard::PasteRecipeInto(Recipe& target) const
{
    if (m_bEmpty)
        return false;
    target.CopyFrom(m_recipe);
    return true;
}

bool RcpClipboard::PasteBookInto(RcpBook& target) const
{
    if (m_bEmpty || (m_nKind != kindChapter && m_nKind != kindBook))
        return false;
    target.CopyContentsFrom(m_book);
    return true;
}

RcpClipboard& GetRcpClipboard()
{
    static RcpClipboard clipboard;
    return clipboard;
}
