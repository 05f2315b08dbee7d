/*
 * Holds the book tree and a list of views it does not own, and passes changes on to those views.
 * Two broadcasts do this, OnUpdate and OnRecordsChanged, and both skip the sender. RecordsChanged
 * checks the current recipe against the tree as it stands, so call it after the records were
 * changed, not before.
 */
#include "app/TarvelDoc.h"

#include "app/View.h"
#include "model/CollectionFile.h"

#include <algorithm>

CTarvelDoc::CTarvelDoc() = default;

void CTarvelDoc::Serialize(Archive& ar)
{
    SerializeCollection(ar, m_books);
}

// Views may outlive the document, so they are not deleted here and only lose their back pointer.
CTarvelDoc::~CTarvelDoc()
{
    m_pCurRecipe = nullptr;
    for (CView* view : m_views)
        view->m_pDocument = nullptr;
}

bool CTarvelDoc::OnNewDocument()
{
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

void CTarvelDoc::SetModifiedFlag(bool bModified)
{
    // Setting the same value twice emits one signal.
    if (m_bModified == bModified)
        return;
    m_bModified = bModified;
    emit ModifiedChanged(bModified);
}

void CTarvelDoc::AddView(CView* pView)
{
    if (std::find(m_views.begin(), m_views.end(), pView) == m_views.end())
        m_views.push_back(pView);
    pView->m_pDocument = this;
}

void CTarvelDoc::RemoveView(CView* pView)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), pView), m_views.end());
    // A view that another document's AddView has already taken over keeps its new pointer.
    if (pView->m_pDocument == this)
        pView->m_pDocument = nullptr;
}

void CTarvelDoc::UpdateAllViews(CView* pSender)
{
    // A pane may close another while updating; walk a copy.
    const std::vector<CView*> views = m_views;
    // The copy may hold a view that an earlier OnUpdate removed, so each one is looked up again
    // before it is called.
    for (CView* view : views)
        if (view != pSender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(pSender);
}

// Compares addresses without reading pRecipe, so a recipe already deleted can be looked for.
// Chapters are searched recursively.
static bool BookContainsRecipe(const RcpBook& book, const RecipeNode* pRecipe)
{
    for (const RecipeNode* r = book.m_recipes.m_pHead; r; r = r->m_pNext)
        if (r == pRecipe)
            return true;
    for (const RcpBookNode* c = book.m_chapters.m_pHead; c; c = c->m_pNext)
        if (BookContainsRecipe(*c, pRecipe))
            return true;
    return false;
}

bool CTarvelDoc::ContainsRecipe(const RecipeNode* pRecipe) const
{
    if (!pRecipe)
        return false;
    for (const RcpBookNode* b = m_books.m_pHead; b; b = b->m_pNext)
        if (BookContainsRecipe(*b, pRecipe))
            return true;
    return false;
}

void CTarvelDoc::RecordsChanged(CView* pSender)
{
    // Cleared before the views rebuild, so none of them follows a pointer to a removed recipe.
    const bool lostCurrent = m_pCurRecipe && !ContainsRecipe(m_pCurRecipe);
    if (lostCurrent)
        m_pCurRecipe = nullptr;
    const std::vector<CView*> views = m_views;
    for (CView* view : views)
        if (view != pSender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnRecordsChanged(pSender);
    if (lostCurrent)
        UpdateAllViews(pSender);
}
