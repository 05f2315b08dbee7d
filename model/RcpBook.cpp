#include "model/RcpBook.h"

#include "model/NameCollator.h"

#include <vector>

namespace {

// Appends copies of source's chapters and recipes to target, which must be a
// book outside source, at every depth without recursion: each book waits on
// a stack with the source it copies until its lists are filled.
void AppendCopies(RcpBook& target, const RcpBook& source)
{
    std::vector<std::pair<RcpBook*, const RcpBook*>> pending{{&target, &source}};
    while (!pending.empty()) {
        const auto [to, from] = pending.back();
        pending.pop_back();
        for (const RcpBookNode* chapter = from->m_chapters.m_pHead; chapter; chapter = chapter->m_pNext) {
            RcpBookNode* copy = to->m_chapters.InsertNew(nullptr, false);
            copy->m_strName = chapter->m_strName;
            copy->SetExtras(chapter->GetExtras());
            pending.emplace_back(copy, chapter);
        }
        for (const RecipeNode* recipe = from->m_recipes.m_pHead; recipe; recipe = recipe->m_pNext)
            to->m_recipes.InsertNew(nullptr, false)->CopyFrom(*recipe);
    }
}

} // namespace

void RcpBook::ClearContents()
{
    m_chapters.DeleteAll();
    m_recipes.DeleteAll();
}

void RcpBook::SortContents()
{
    m_chapters.SortByName();
    m_recipes.SortByName();
}

void RcpBook::CopyContentsFrom(const RcpBook& source)
{
    // Build the copy apart first: appending while walking the source would
    // never end when the source is this book or one that holds it.
    RcpBook copy;
    copy.m_strName = source.m_strName;
    copy.SetExtras(source.GetExtras());
    AppendCopies(copy, source);

    m_strName = copy.m_strName;
    m_pExtras = std::move(copy.m_pExtras);
    while (RcpBookNode* chapter = copy.m_chapters.m_pHead)
        m_chapters.MoveIn(chapter, nullptr, false);
    while (RecipeNode* recipe = copy.m_recipes.m_pHead)
        m_recipes.MoveIn(recipe, nullptr, false);
}

void RcpBook::SetExtras(const RcpBookExtras* extras)
{
    if (!extras || extras->IsEmpty())
        m_pExtras.reset();
    else if (m_pExtras)
        *m_pExtras = *extras;
    else
        m_pExtras = std::make_unique<RcpBookExtras>(*extras);
}

void RcpBook::SetExtras(RcpBookExtras&& extras)
{
    if (extras.IsEmpty())
        m_pExtras.reset();
    else
        m_pExtras = std::make_unique<RcpBookExtras>(std::move(extras));
}

RcpBook::~RcpBook()
{
    // Chapters nest to any depth: take them apart level by level here, so that
    // deleting a deep tree never recurses once per level. Each chapter deleted
    // below has no chapters left by then.
    RcpBookNode* pending = m_chapters.m_pHead;
    m_chapters.m_pHead = nullptr;
    m_chapters.m_nCount = 0;
    while (pending) {
        RcpBookNode* chapter = pending;
        pending = chapter->m_pNext;
        if (RcpBookNode* inner = chapter->m_chapters.m_pHead) {
            RcpBookNode* innerTail = inner->m_pPrev;
            innerTail->m_pNext = pending;
            pending = inner;
            chapter->m_chapters.m_pHead = nullptr;
            chapter->m_chapters.m_nCount = 0;
        }
        delete chapter;
    }
}

template <>
void RcpList<RcpBook>::SortByName()
{
    // Every list of the subtree is sorted on its own, so they are taken one
    // after another from a queue rather than by recursion.
    std::vector<RcpList<RcpBook>*> lists{this};
    for (size_t i = 0; i < lists.size(); ++i) {
        SortListByName(*lists[i], [](RcpBookNode&) {});
        for (RcpBookNode* book = lists[i]->m_pHead; book; book = book->m_pNext) {
            book->m_recipes.SortByName();
            if (book->m_chapters.m_pHead)
                lists.push_back(&book->m_chapters);
        }
    }
}
