// The tree pane's clipboard commands: copy, cut, paste and Save As Text.

#include "tree/LeftView.h"

#include "document/TarvelDoc.h"
#include "document/TextFileExport.h"
#include "formats/TextExport.h"
#include "history/InsertStep.h"
#include "model/RcpClipboard.h"
#include "model/RecipeLinks.h"
#include "model/CollectionEdit.h"
#include "document/CollectionModel.h"

#include <optional>

// Carries chapters, recipes and books between the tree and the application's clipboard holder, and
// writes the selected item to a text file. Copying works on a detached duplicate where links have
// to be rewritten, so the collection itself is not altered. Cutting is a copy followed by a delete
// step. Pasting chooses a handler by the kind held, builds a fresh record from the holder and
// hands it to InsertRow, so it enters the collection as a history step. The update handlers enable
// the commands by selection and clipboard content.
void CLeftView::OnUpdateCutCopy(CCmdUI& ui) const
{
    ui.Enable(HasSelection());
}

void CLeftView::OnUpdatePaste(CCmdUI& ui) const
{
    const RcpClipboard& held = GetRcpClipboard();
    // A recipe or chapter needs an item to go into; a book goes to the top level, so it can be
    // pasted with nothing selected.
    ui.Enable(!held.IsEmpty() && (HasSelection() || held.GetKind() == RcpClipboard::kindBook));
}

void CLeftView::OnUpdateCopyRecipe(CCmdUI& ui) const
{
    ui.Enable(IsRecipeItem(GetSelectedItem()));
}

namespace {

// Walks depth first, a book's chapters before its own recipes. The pointers gathered lead into the
// book passed in, so they hold only while it lives and its lists stay unchanged.
void CollectRecipes(RcpBook& book, std::vector<Recipe*>& recipes)
{
    for (RcpBookNode* chapter = book.m_chapters.m_pHead; chapter; chapter = chapter->m_pNext)
        CollectRecipes(*chapter, recipes);
    for (RecipeNode* recipe = book.m_recipes.m_pHead; recipe; recipe = recipe->m_pNext)
        recipes.push_back(recipe);
}

} // namespace

void CLeftView::CopyToClipboard(const QModelIndex& item)
{
    CollectionModel* collection = GetModel();
    RecipeNode* recipe = GetRecipeRecord(item);
    RcpBookNode* book = recipe ? nullptr : GetBookRecord(item);
    if (!recipe && !book)
        return;
    // The copy may be pasted into another collection: its links to the
    // rest of this one name their recipes' full places there.
    const CollectionFolder* root = collection ? &collection->Edit().Root() : nullptr;
    if (recipe) {
        // Without links to rewrite, or a collection to resolve them in, the record goes to the
        // holder directly and the extra copy is spared.
        if (!root || !RecipeLinks::MayHoldLinks(*recipe)) {
            GetRcpClipboard().SetRecipe(*recipe);
            return;
        }
        Recipe copy;
        copy.CopyFrom(*recipe);
        // The test marks targets that travel with the copy. Targets are records of the collection,
        // so a recipe's link to itself is recognised by the original's address, not by that of the
        // copy.
        RecipeLinks::WriteOutwardInFull({&copy}, *root, [recipe](const RecipeNode* target) { return target == recipe; });
        GetRcpClipboard().SetRecipe(copy);
        return;
    }
    const int kind = IsBookItem(item) ? RcpClipboard::kindBook : RcpClipboard::kindChapter;
    const CollectionEdit* edit = collection ? &collection->Edit() : nullptr;
    const CollectionFolder* folder = edit ? edit->FolderOf(book) : nullptr;
    RcpBook copy;
    copy.CopyContentsFrom(*book);
    std::vector<Recipe*> recipes;
    CollectRecipes(copy, recipes);
    if (folder) {
        // For a branch, a link counts as inward when the folder holding its target lies in the
        // copied one. A target with no row leaves the folder null and counts as outward.
        RecipeLinks::WriteOutwardInFull(recipes, *root, [edit, folder](const RecipeNode* target) {
            CollectionFolder* at = nullptr;
            edit->RowOf(target, &at);
            return at && at->IsIn(folder);
        });
    }
    GetRcpClipboard().SetBook(copy, kind);
}

void CLeftView::OnCopy()
{
    CopyToClipboard(GetSelectedItem());
}

void CLeftView::OnCopyRecipe()
{
    const QModelIndex item = GetSelectedItem();
    if (IsRecipeItem(item))
        CopyToClipboard(item);
}

void CLeftView::OnCut()
{
    const QModelIndex item = GetSelectedItem();
    if (!item.isValid())
        return;
    // A label being typed reaches the record before it is copied.
    EndLabelEdit();
    // Persistent, because the deletion below removes rows and a plain index must not be kept
    // across that.
    const QPersistentModelIndex parent = item.parent();
    // The copy is taken first: the holder keeps the whole item.
    OnCopy();
    DeleteItem(item, true);
    ResetFolderImage(parent);
}

void CLeftView::OnPaste()
{
    const RcpClipboard& held = GetRcpClipboard();
    if (held.IsEmpty())
        return;
    switch (held.GetKind()) {
    case RcpClipboard::kindRecipe: OnPasteRecipe(); break;
    case RcpClipboard::kindChapter: OnPasteChapter(); break;
    case RcpClipboard::kindBook: OnPasteBook(); break;
    default: break;
    }
}

void CLeftView::OnPasteRecipe()
{
    const QModelIndex target = GetAddTarget();
    if (!target.isValid())
        return;
    TakenRow row;
    row.recipe = std::make_unique<RecipeNode>();
    if (!GetRcpClipboard().PasteRecipeInto(*row.recipe))
        return;
    // A recipe cannot hold another, so with a recipe as target the paste goes into the chapter or
    // book around it.
    const QModelIndex item = InsertRow(InsertStep::paste, GetBookRecord(IsRecipeItem(target) ? target.parent() : target),
                                       std::move(row));
    if (!item.isValid())
        return;
    SelectItem(item);
}

void CLeftView::OnPasteChapter()
{
    const QModelIndex target = GetAddTarget();
    CollectionModel* collection = GetModel();
    CollectionFolder* folder = collection && target.isValid() ? collection->Folder(target) : nullptr;
    if (!folder)
        return;
    // The copy is made from the held item, never from the target, so a
    // chapter pasted into itself holds what it held when it was copied.
    TakenRow row;
    row.branch = std::make_unique<RcpBookNode>();
    if (!GetRcpClipboard().PasteBookInto(*row.branch))
        return;
    const QModelIndex item = InsertRow(InsertStep::paste, folder->m_pBook, std::move(row));
    if (!item.isValid())
        return;
    SelectItem(item);
}

void CLeftView::OnPasteBook()
{
    CollectionModel* collection = GetModel();
    if (!collection)
        return;
    TakenRow row;
    row.branch = std::make_unique<RcpBookNode>();
    if (!GetRcpClipboard().PasteBookInto(*row.branch))
        return;
    // A null parent puts the branch at the top level, which is why no target is asked for here.
    const QModelIndex item = InsertRow(InsertStep::paste, nullptr, std::move(row));
    if (!item.isValid())
        return;
    SelectItem(item);
}

void CLeftView::OnSaveAsText()
{
    const QPersistentModelIndex item = GetSelectedItem();
    const RecipeNode* recipe = GetRecipeRecord(item);
    const RcpBookNode* book = recipe ? nullptr : GetBookRecord(item);
    if (!recipe && !book)
        return;
    const QString path = TextFileExport::AskPath(window(), (recipe ? recipe->m_strName : book->m_strName) + QStringLiteral(".txt"));
    // The row may have gone while the dialog was open: its record is taken
    // again from it, and kept as it is while it is written.
    if (path.isEmpty() || !item.isValid())
        return;
    // The hold lasts until the function returns, so it covers the whole of either write below.
    // Without a document there is none to take.
    std::optional<CTarvelDoc::RecordsHold> hold;
    if (CTarvelDoc* doc = GetDocument())
        hold.emplace(*doc);
    if ((recipe = GetRecipeRecord(item))) {
        TextFileExport::Write(window(), path,
                              [recipe](QIODevice& file, const ProgressHook&) { WriteRecipeText(file, *recipe); });
    } else if ((book = GetBookRecord(item))) {
        TextFileExport::Write(window(), path, [book](QIODevice& file, const ProgressHook& progress) {
            WriteBookText(file, *book, progress);
        });
    }
}
