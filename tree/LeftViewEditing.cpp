// The tree pane's editing commands: add, modify, delete, move and sort,
// and the item operations they are made of.

#include "tree/LeftView.h"

#include "document/TarvelDoc.h"
#include "edit/RecipeSheet.h"
#include "find/RecipeTags.h"
#include "history/ChangeRecipeStep.h"
#include "history/DeleteStep.h"
#include "history/InsertStep.h"
#include "history/MoveStep.h"
#include "history/SortStep.h"
#include "model/RecipeLinks.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"
#include "document/CollectionModel.h"
#include "ui/MessageBox.h"
#include "ui/WaitCursor.h"

#include <QPointer>

namespace {

// Turns the tree pane's editing commands into history steps and brings the selection and expansion
// into line afterwards. Commands find the selected item, check that the action fits it, and build
// a step that goes through PushStep to the document; when it is refused, nothing is inserted.
// Steps name records rather than indexes, since rows shift as steps run, and the handlers look up
// the new index from the record or the computed row. Adding and modifying a recipe run a modal
// sheet first, so their targets are held as persistent indexes until it closes.
void ReadSheet(const CRecipeSheet& sheet, Recipe& recipe)
{
    recipe.m_strName = TrimLeft(sheet.m_pageName.m_strText);
    recipe.m_strIngredients = sheet.m_pageIngredients.m_strText;
    recipe.m_strMethod = sheet.m_pageMethod.m_strText;
    recipe.m_strNotes = sheet.m_pageNote.m_strText;
    // The sheet counts ratings from 0 while the record is centred on 0: index 2 is stored as 0 and
    // index 0 as -2. OnModifyRecipe adds the 2 back.
    recipe.m_nRating = qint16(sheet.m_pageNote.m_nRatingIndex - 2);
    recipe.SetExtras(sheet.GetExtras());
}

// One provider shared by all tree views, created empty on first use. While it is empty,
// SheetTagCandidates falls back to the document's own tags.
CLeftView::TagCandidates& AppTagCandidates()
{
    static CLeftView::TagCandidates candidates;
    return candidates;
}

QStringList SheetTagCandidates(CTarvelDoc* doc)
{
    // The first pair of brackets fetches the provider, the second calls it. The list is made once,
    // before the sheet opens, unlike the link candidates, which are looked up at each request.
    if (AppTagCandidates())
        return AppTagCandidates()();
    QStringList tags;
    if (doc) {
        for (const TagCount& count : CountTags(doc->m_books))
            tags << count.tag;
    }
    return tags;
}

CLeftView::LinkCandidates& AppLinkCandidates()
{
    static CLeftView::LinkCandidates candidates;
    return candidates;
}

CRecipeEdit::LinkCandidates SheetLinkCandidates(CollectionModel* collection)
{
    if (AppLinkCandidates())
        return AppLinkCandidates();
    // The sheet keeps this function while it is open. The guarded pointer turns null if the model
    // is destroyed meanwhile, and the lookup then gives an empty list.
    const QPointer<CollectionModel> model = collection;
    return [model](const QString& typed, int max) {
        return model ? RecipeLinks::Candidates(model->Edit().Root(), typed, max) : QStringList();
    };
}

} // namespace

// Takes ownership of the step whatever the outcome. False means there is no document or it did not
// take the step, so callers must not read the step afterwards.
bool CLeftView::PushStep(std::unique_ptr<HistoryStep> step)
{
    CTarvelDoc* doc = GetDocument();
    return doc && doc->PushStep(std::move(step));
}

// The common end of adding and pasting: row owns either a recipe or a branch, and a null parent
// means the top level. Returns the index of the new item, or an invalid one if nothing was
// inserted.
QModelIndex CLeftView::InsertRow(int kind, RcpBookNode* parent, TakenRow row)
{
    CollectionModel* collection = GetModel();
    if (!collection)
        return QModelIndex();
    auto step = std::make_unique<InsertStep>(collection->Edit(), InsertStep::Kind(kind), parent, -1, std::move(row));
    // Ownership passes on in the next call, so the address is kept here to ask the step what it
    // inserted. It is used only after the push succeeded.
    const InsertStep* added = step.get();
    if (!PushStep(std::move(step)))
        return QModelIndex();
    const HistoryStep::Item& item = added->Inserted();
    return item.recipe ? collection->IndexOfRecipe(item.recipe) : collection->IndexOfBook(item.book);
}

QModelIndex CLeftView::InsertBookItem(const QString& name)
{
    TakenRow row;
    row.branch = std::make_unique<RcpBookNode>();
    row.branch->m_strName = name;
    return InsertRow(InsertStep::addBook, nullptr, std::move(row));
}

QModelIndex CLeftView::InsertChapterItem(const QString& name, const QModelIndex& hParent)
{
    const QModelIndex parent = IsRecipeItem(hParent) ? hParent.parent() : hParent;
    RcpBookNode* book = GetBookRecord(parent);
    // This check matters: a null parent passed on to InsertRow would put the chapter among the
    // books.
    if (!book)
        return QModelIndex();
    TakenRow row;
    row.branch = std::make_unique<RcpBookNode>();
    row.branch->m_strName = name;
    return InsertRow(InsertStep::addChapter, book, std::move(row));
}

QModelIndex CLeftView::InsertRecipeItem(const Recipe& src, const QModelIndex& hParent)
{
    const QModelIndex parent = IsRecipeItem(hParent) ? hParent.parent() : hParent;
    RcpBookNode* book = GetBookRecord(parent);
    if (!book)
        return QModelIndex();
    TakenRow row;
    row.recipe = std::make_unique<RecipeNode>();
    row.recipe->CopyFrom(src);
    return InsertRow(InsertStep::addRecipe, book, std::move(row));
}

// Selecting the index that is already current sends no change, although a different record may now
// stand there. In that case the change is reported by hand.
void CLeftView::SelectMovedItem(const QModelIndex& h)
{
    const QModelIndex before = GetSelectedItem();
    SelectItem(h);
    // A new selection was reported as it was made.
    if (h.isValid() && GetSelectedItem() == before)
        OnSelChanged(before);
}

// Moves the selection off a branch about to be deleted: to the next sibling, else the previous
// one, else the parent. With three rows, deleting row 1 selects row 2, and deleting row 2 selects
// row 1. When the only book goes, the selection is cleared.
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

// Names an item by its record, which stays valid for a step when rows shift. At most one of the
// two pointers is set.
HistoryStep::Item CLeftView::StepItem(const QModelIndex& h)
{
    HistoryStep::Item item;
    item.recipe = GetRecipeRecord(h);
    item.book = item.recipe ? nullptr : GetBookRecord(h);
    return item;
}

void CLeftView::DeleteItem(const QModelIndex& h, bool cut)
{
    CollectionModel* collection = GetModel();
    if (!collection || !collection->ParentFolder(h))
        return;
    const HistoryStep::Item item = StepItem(h);
    // Done while the rows still exist, so the view need not choose a new current item itself
    // during the removal.
    MoveSelectionOutOf(h);
    PushStep(std::make_unique<DeleteStep>(collection->Edit(), item, cut));
}

void CLeftView::DeleteRecipeItem(const QModelIndex& h)
{
    if (IsRecipeItem(h))
        DeleteItem(h, false);
}

void CLeftView::DeleteBranch(const QModelIndex& h)
{
    if (IsBookItem(h) || IsChapterItem(h))
        DeleteItem(h, false);
}

// The destination is a row counted before the item is taken out, so moving down by one place means
// the item's row plus 2. hSelected may differ from hMoved, as when a neighbour is moved past the
// selected item.
bool CLeftView::PushMove(const QModelIndex& hMoved, CollectionFolder& to, int destination, const QModelIndex& hSelected)
{
    CollectionModel* collection = GetModel();
    return collection
        && PushStep(std::make_unique<MoveStep>(collection->Edit(), StepItem(hMoved), to.m_pBook, destination,
                                               StepItem(hSelected)));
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
    // Only a recipe dropped on a recipe of the same folder takes a place among its siblings; other
    // moves go to the end of the target's folder.
    if (isRecipe && IsRecipeItem(hTarget) && hTarget.parent() == hItem.parent()) {
        to = from;
        destination = hTarget.row();
    } else {
        to = collection->Folder(IsRecipeItem(hTarget) ? hTarget.parent() : hTarget);
        // The top level holds only books, so neither a recipe nor a chapter may be moved there.
        if (!to || to->IsRoot())
            return QModelIndex();
        // Chapters stand before recipes in a folder: a recipe goes after all rows, a chapter after
        // the last chapter.
        destination = isRecipe ? to->RowCount() : to->ChapterCount();
    }
    if (!isRecipe) {
        RcpBookNode* chapter = GetBookRecord(hItem);
        PushMove(hItem, *to, destination, hItem);
        // Found by record, so the index is right whether or not the move took place.
        return collection->IndexOfBook(chapter);
    }
    // A move that leaves the recipe where it is changes nothing.
    if (!PushMove(hItem, *to, destination, hItem))
        return hItem;
    // Taking the recipe out shifts the later rows of its folder up by one. Row 1 dropped on row 3
    // has destination 3 and ends at row 2, just above the target; row 3 dropped on row 1 ends at
    // row 1.
    return collection->IndexAt(*to, (to == from && destination > row) ? destination - 1 : destination);
}

void CLeftView::OnAddBook()
{
    const QModelIndex item = InsertBookItem(QStringLiteral("Book"));
    if (item.isValid())
        NameNewItem(item);
}

void CLeftView::OnAddChapter()
{
    const QModelIndex item = InsertChapterItem(QStringLiteral("Chapter"), GetAddTarget());
    if (item.isValid())
        NameNewItem(item);
}

// Replaces the provider for every tree view; passing an empty one restores the lookup in the
// collection.
void CLeftView::SetLinkCandidates(LinkCandidates candidates)
{
    AppLinkCandidates() = std::move(candidates);
}

void CLeftView::SetTagCandidates(TagCandidates candidates)
{
    AppTagCandidates() = std::move(candidates);
}

void CLeftView::OnAddRecipe()
{
    const QPersistentModelIndex target = GetAddTarget();
    if (!target.isValid())
        return;
    CRecipeSheet sheet(IDS_NEW_RECIPE, window());
    sheet.SetLinkCandidates(SheetLinkCandidates(GetModel()));
    sheet.SetTagCandidates(SheetTagCandidates(GetDocument()));
    // Index 2 is rating 0, so a new recipe starts in the middle.
    sheet.m_pageNote.m_nRatingIndex = 2;
    if (sheet.DoModal() != IDOK)
        return;
    // The sheet is modal but the target may have gone meanwhile.
    Recipe recipe;
    ReadSheet(sheet, recipe);
    const QModelIndex item = InsertRecipeItem(recipe, target);
    if (item.isValid())
        NameNewItem(item);
}

void CLeftView::OnModifyRecipe()
{
    const QPersistentModelIndex item = GetSelectedItem();
    const RecipeNode* recipe = GetRecipeRecord(item);
    if (!recipe)
        return;
    CRecipeSheet sheet(IDS_MODIFY_RECIPE, window());
    sheet.SetLinkCandidates(SheetLinkCandidates(GetModel()));
    sheet.SetTagCandidates(SheetTagCandidates(GetDocument()));
    sheet.SetExtras(recipe->GetExtras());
    sheet.m_pageName.m_strText = recipe->m_strName;
    sheet.m_pageIngredients.m_strText = recipe->m_strIngredients;
    sheet.m_pageMethod.m_strText = recipe->m_strMethod;
    sheet.m_pageNote.m_strText = recipe->m_strNotes;
    // Reverses the shift in ReadSheet: a rating of -2 shows as index 0.
    sheet.m_pageNote.m_nRatingIndex = recipe->m_nRating + 2;
    // Past this point the earlier record pointer is not used; the record is fetched again from the
    // persistent index.
    if (sheet.DoModal() != IDOK || !item.isValid())
        return;
    CollectionModel* collection = GetModel();
    Recipe values;
    ReadSheet(sheet, values);
    // The texts and the extras the sheet confirmed are one step.
    if (!PushStep(std::make_unique<ChangeRecipeStep>(collection->Edit(), GetRecipeRecord(item), values,
                                                     ChangeRecipeStep::takeExtras)))
        return;
    if (CTarvelDoc* doc = GetDocument())
        doc->UpdateAllViews(this);
}

void CLeftView::OnDeleteItem()
{
    // Kept across the question: rows may come and go before it is answered,
    // and then the item deleted is the one asked about, or none.
    const QPersistentModelIndex item = GetSelectedItem();
    if (!item.isValid())
        return;
    const QPersistentModelIndex parent = item.parent();
    if (IsRecipeItem(item)) {
        if (AfxMessageBox(LoadString(IDS_ASK_DELETE_RECIPE), MB_OKCANCEL, window()) == IDOK && item.isValid())
            DeleteRecipeItem(item);
    } else if (IsBookItem(item) || IsChapterItem(item)) {
        if (AfxMessageBox(LoadString(IDS_ASK_DELETE_ITEM), MB_OKCANCEL, window()) == IDOK && item.isValid())
            DeleteBranch(item);
    }
    ResetFolderImage(parent);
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
    // The recipe above is moved down past the selected one, with the same result. With the
    // selection at row 3, row 2 goes to destination 4 and ends at row 3, leaving the selected
    // recipe at row 2.
    if (!PushMove(prev, *parent, cur.row() + 1, cur))
        return;
    SelectMovedItem(collection->IndexOfRecipe(moved));
}

void CLeftView::OnMoveRecipeDown()
{
    const QModelIndex cur = GetSelectedItem();
    const QModelIndex next = cur.siblingAtRow(cur.row() + 1);
    CollectionModel* collection = GetModel();
    // Chapters precede recipes, so this stops the move at the folder's end and, in the upward
    // command, at the first recipe below the chapters.
    if (!IsRecipeItem(cur) || !IsRecipeItem(next))
        return;
    // A label being typed (a menu command leaves the editor open) reaches
    // the record first.
    EndLabelEdit();
    CollectionFolder* parent = collection->ParentFolder(cur);
    const int row = cur.row();
    // From row 2 the destination is 4, and once the recipe is taken out it stands at row 3, the
    // row selected below.
    if (!PushMove(cur, *parent, row + 2, cur))
        return;
    SelectMovedItem(collection->IndexAt(*parent, row + 1));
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
    // Both records are taken before the step, since the two indexes name each other's rows after
    // it.
    RcpBookNode* moved = GetBookRecord(prev);
    RcpBookNode* selected = GetBookRecord(cur);
    if (!PushMove(prev, *parent, cur.row() + 1, cur))
        return;
    // The chapter that changed places shows closed, as does all below it.
    CollapseBranch(collection->IndexOfBook(moved));
    SelectMovedItem(collection->IndexOfBook(selected));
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
    // Here the selected chapter itself is moved, so it is the one that closes; moving up closes
    // the neighbour instead.
    if (!PushMove(cur, *parent, next.row() + 1, cur))
        return;
    const QModelIndex item = collection->IndexOfBook(moved);
    CollapseBranch(item);
    SelectMovedItem(item);
}

void CLeftView::OnMoveUp()
{
    // With nothing selected the chapter command is called, and its own check turns it away.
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
    if (!PushStep(std::make_unique<SortStep>(collection->Edit(), folder->m_pBook)))
        return;
    // The item keeps its state; everything below it shows closed.
    for (const auto& chapter : folder->m_chapters)
        CollapseBranch(collection->IndexOf(*chapter));
}

void CLeftView::OnUpdateNeedSelection(CCmdUI& ui) const
{
    ui.Enable(HasSelection());
}

void CLeftView::OnUpdateSort(CCmdUI& ui) const
{
    const QModelIndex item = GetSelectedItem();
    // Sorting is offered only for a book or chapter that has rows below it.
    ui.Enable((IsBookItem(item) || IsChapterItem(item)) && model()->hasChildren(item));
}
