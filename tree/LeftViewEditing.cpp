// The tree pane's editing commands: add, modify, delete, move and sort,
// and the item operations they are made of.

#include "tree/LeftView.h"

#include "document/TarvelDoc.h"
#include "edit/RecipeSheet.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"
#include "tree/CollectionModel.h"
#include "ui/MessageBox.h"
#include "ui/WaitCursor.h"

namespace {

void ReadSheet(const CRecipeSheet& sheet, Recipe& recipe)
{
    recipe.m_strName = TrimLeft(sheet.m_pageName.m_strText);
    recipe.m_strIngredients = sheet.m_pageIngredients.m_strText;
    recipe.m_strMethod = sheet.m_pageMethod.m_strText;
    recipe.m_strNotes = sheet.m_pageNote.m_strText;
    recipe.m_nRating = qint16(sheet.m_pageNote.m_nRatingIndex - 2);
}

} // namespace

void CLeftView::SetModified()
{
    if (CTarvelDoc* doc = GetDocument())
        doc->SetModifiedFlag(true);
}

QModelIndex CLeftView::InsertBookItem(const QString& name)
{
    CTarvelDoc* doc = GetDocument();
    CollectionModel* collection = GetModel();
    if (!doc || !collection)
        return QModelIndex();
    return collection->IndexOfBook(collection->Edit().AddBook(name));
}

QModelIndex CLeftView::InsertChapterItem(const QString& name, const QModelIndex& hParent)
{
    const QModelIndex parent = IsRecipeItem(hParent) ? hParent.parent() : hParent;
    CollectionModel* collection = GetModel();
    CollectionFolder* folder = collection && parent.isValid() ? collection->Folder(parent) : nullptr;
    if (!folder)
        return QModelIndex();
    return collection->IndexOfBook(collection->Edit().AddChapter(*folder, name));
}

QModelIndex CLeftView::InsertRecipeItem(const Recipe& src, const QModelIndex& hParent)
{
    const QModelIndex parent = IsRecipeItem(hParent) ? hParent.parent() : hParent;
    CollectionModel* collection = GetModel();
    CollectionFolder* folder = collection && parent.isValid() ? collection->Folder(parent) : nullptr;
    if (!folder || !collection->Edit().AddRecipe(*folder, src))
        return QModelIndex();
    return collection->IndexAt(*folder, folder->RowCount() - 1);
}

void CLeftView::SelectMovedItem(const QModelIndex& h)
{
    const QModelIndex before = GetSelectedItem();
    SelectItem(h);
    // A new selection was reported as it was made.
    if (h.isValid() && GetSelectedItem() == before)
        OnSelChanged(before);
}

void CLeftView::MoveSelectionOutOf(const QModelIndex& h)
{
    if (!IsInBranch(GetSelectedItem(), h))
        return;
    QModelIndex next = h.siblingAtRow(h.row() + 1);
    if (!next.isValid())
        next = h.siblingAtRow(h.row() - 1);
    if (!next.isValid())
        next = h.parent();
    if (next.isValid())
        setCurrentIndex(next);
    else
        selectionModel()->clear();
}

void CLeftView::DeleteItem(const QModelIndex& h)
{
    CollectionModel* collection = GetModel();
    CollectionFolder* parent = collection ? collection->ParentFolder(h) : nullptr;
    if (!parent)
        return;
    const int row = h.row();
    MoveSelectionOutOf(h);
    collection->Edit().Delete(*parent, row);
}

void CLeftView::DeleteRecipeItem(const QModelIndex& h)
{
    if (IsRecipeItem(h))
        DeleteItem(h);
}

void CLeftView::DeleteBranch(const QModelIndex& h)
{
    if (IsBookItem(h) || IsChapterItem(h))
        DeleteItem(h);
}

QModelIndex CLeftView::MoveBranch(const QModelIndex& hItem, const QModelIndex& hTarget)
{
    CollectionModel* collection = GetModel();
    const bool isRecipe = IsRecipeItem(hItem);
    if (!collection || !hTarget.isValid() || IsInBranch(hTarget, hItem) || (!isRecipe && !IsChapterItem(hItem)))
        return QModelIndex();
    CollectionFolder* from = collection->ParentFolder(hItem);
    const int row = hItem.row();
    CollectionFolder* to = nullptr;
    int destination = 0;
    if (isRecipe && IsRecipeItem(hTarget) && hTarget.parent() == hItem.parent()) {
        to = from;
        destination = hTarget.row();
    } else {
        to = collection->Folder(IsRecipeItem(hTarget) ? hTarget.parent() : hTarget);
        if (!to || to->IsRoot())
            return QModelIndex();
        destination = isRecipe ? to->RowCount() : to->ChapterCount();
    }
    if (!isRecipe) {
        RcpBookNode* chapter = GetBookRecord(hItem);
        collection->Edit().MoveRow(*from, row, *to, destination);
        return collection->IndexOfBook(chapter);
    }
    // A move that leaves the recipe where it is changes nothing.
    if (!collection->Edit().MoveRow(*from, row, *to, destination))
        return hItem;
    return collection->IndexAt(*to, (to == from && destination > row) ? destination - 1 : destination);
}

void CLeftView::OnAddBook()
{
    const QModelIndex item = InsertBookItem(QStringLiteral("Book"));
    if (!item.isValid())
        return;
    SelectItem(item);
    SetModified();
    EditLabel(item);
}

void CLeftView::OnAddChapter()
{
    const QModelIndex item = InsertChapterItem(QStringLiteral("Chapter"), GetAddTarget());
    if (!item.isValid())
        return;
    SelectItem(item);
    SetModified();
    EditLabel(item);
}

void CLeftView::OnAddRecipe()
{
    const QPersistentModelIndex target = GetAddTarget();
    if (!target.isValid())
        return;
    CRecipeSheet sheet(IDS_NEW_RECIPE, window());
    sheet.m_pageNote.m_nRatingIndex = 2;
    if (sheet.DoModal() != IDOK)
        return;
    // The sheet is modal but the target may have gone meanwhile.
    Recipe recipe;
    ReadSheet(sheet, recipe);
    const QModelIndex item = InsertRecipeItem(recipe, target);
    if (!item.isValid())
        return;
    SelectItem(item);
    SetModified();
    EditLabel(item);
}

void CLeftView::OnModifyRecipe()
{
    const QPersistentModelIndex item = GetSelectedItem();
    const RecipeNode* recipe = GetRecipeRecord(item);
    if (!recipe)
        return;
    CRecipeSheet sheet(IDS_MODIFY_RECIPE, window());
    sheet.m_pageName.m_strText = recipe->m_strName;
    sheet.m_pageIngredients.m_strText = recipe->m_strIngredients;
    sheet.m_pageMethod.m_strText = recipe->m_strMethod;
    sheet.m_pageNote.m_strText = recipe->m_strNotes;
    sheet.m_pageNote.m_nRatingIndex = recipe->m_nRating + 2;
    if (sheet.DoModal() != IDOK || !item.isValid())
        return;
    CollectionModel* collection = GetModel();
    Recipe values;
    ReadSheet(sheet, values);
    collection->Edit().ChangeRecipe(*collection->ParentFolder(item), item.row(), values);
    if (CTarvelDoc* doc = GetDocument())
        doc->UpdateAllViews(this);
    SetModified();
}

void CLeftView::OnDeleteItem()
{
    const QModelIndex item = GetSelectedItem();
    if (!item.isValid())
        return;
    const QPersistentModelIndex parent = item.parent();
    bool deleted = false;
    if (IsRecipeItem(item)) {
        if (AfxMessageBox(LoadString(IDS_ASK_DELETE_RECIPE), MB_OKCANCEL, window()) == IDOK) {
            DeleteRecipeItem(item);
            deleted = true;
        }
    } else if (IsBookItem(item) || IsChapterItem(item)) {
        if (AfxMessageBox(LoadString(IDS_ASK_DELETE_ITEM), MB_OKCANCEL, window()) == IDOK) {
            DeleteBranch(item);
            deleted = true;
        }
    }
    ResetFolderImage(parent);
    if (deleted)
        SetModified();
}

void CLeftView::OnMoveRecipeUp()
{
    const QModelIndex cur = GetSelectedItem();
    const QModelIndex prev = cur.siblingAtRow(cur.row() - 1);
    CollectionModel* collection = GetModel();
    if (!IsRecipeItem(cur) || !IsRecipeItem(prev))
        return;
    CollectionFolder* parent = collection->ParentFolder(cur);
    RecipeNode* moved = GetRecipeRecord(cur);
    if (!collection->Edit().MoveRow(*parent, prev.row(), *parent, cur.row() + 1))
        return;
    SelectMovedItem(collection->IndexOfRecipe(moved));
    SetModified();
}

void CLeftView::OnMoveRecipeDown()
{
    const QModelIndex cur = GetSelectedItem();
    const QModelIndex next = cur.siblingAtRow(cur.row() + 1);
    CollectionModel* collection = GetModel();
    if (!IsRecipeItem(cur) || !IsRecipeItem(next))
        return;
    // A label being typed (a menu command leaves the editor open) reaches
    // the record first.
    EndLabelEdit();
    CollectionFolder* parent = collection->ParentFolder(cur);
    const int row = cur.row();
    if (!collection->Edit().MoveRow(*parent, row, *parent, row + 2))
        return;
    SelectMovedItem(collection->IndexAt(*parent, row + 1));
    SetModified();
}

void CLeftView::OnMoveChapterUp()
{
    const QModelIndex cur = GetSelectedItem();
    const QModelIndex prev = cur.siblingAtRow(cur.row() - 1);
    // A book's neighbour is a book, which never qualifies.
    if (!IsChapterItem(cur) || !IsChapterItem(prev))
        return;
    CollectionModel* collection = GetModel();
    CollectionFolder* parent = collection->ParentFolder(cur);
    RcpBookNode* moved = GetBookRecord(prev);
    RcpBookNode* selected = GetBookRecord(cur);
    if (!collection->Edit().MoveRow(*parent, prev.row(), *parent, cur.row() + 1))
        return;
    // The chapter that changed places shows closed, as does all below it.
    CollapseBranch(collection->IndexOfBook(moved));
    SelectMovedItem(collection->IndexOfBook(selected));
    SetModified();
}

void CLeftView::OnMoveChapterDown()
{
    const QModelIndex cur = GetSelectedItem();
    const QModelIndex next = cur.siblingAtRow(cur.row() + 1);
    if (!IsChapterItem(cur) || !IsChapterItem(next))
        return;
    EndLabelEdit();
    CollectionModel* collection = GetModel();
    CollectionFolder* parent = collection->ParentFolder(cur);
    RcpBookNode* moved = GetBookRecord(cur);
    if (!collection->Edit().MoveRow(*parent, cur.row(), *parent, next.row() + 1))
        return;
    const QModelIndex item = collection->IndexOfBook(moved);
    CollapseBranch(item);
    SelectMovedItem(item);
    SetModified();
}

void CLeftView::OnMoveUp()
{
    if (IsRecipeItem(GetSelectedItem()))
        OnMoveRecipeUp();
    else
        OnMoveChapterUp();
}

void CLeftView::OnMoveDown()
{
    if (IsRecipeItem(GetSelectedItem()))
        OnMoveRecipeDown();
    else
        OnMoveChapterDown();
}

void CLeftView::OnSort()
{
    CWaitCursor wait;
    const QModelIndex item = GetSelectedItem();
    CollectionModel* collection = GetModel();
    CollectionFolder* folder = collection && (IsBookItem(item) || IsChapterItem(item)) ? collection->Folder(item) : nullptr;
    if (!folder)
        return;
    collection->Edit().Sort(*folder);
    // The item keeps its state; everything below it shows closed.
    for (const auto& chapter : folder->m_chapters)
        CollapseBranch(collection->IndexOf(*chapter));
    SetModified();
}

void CLeftView::OnUpdateNeedSelection(CCmdUI& ui) const
{
    ui.Enable(HasSelection());
}

void CLeftView::OnUpdateSort(CCmdUI& ui) const
{
    const QModelIndex item = GetSelectedItem();
    ui.Enable((IsBookItem(item) || IsChapterItem(item)) && model()->hasChildren(item));
}
