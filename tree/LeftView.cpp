#include "tree/LeftView.h"

#include "settings/AppSettings.h"
#include "document/TextFileExport.h"
#include "ui/MessageBox.h"
#include "commands/PaneMenu.h"
#include "document/TarvelDoc.h"
#include "ui/WaitCursor.h"
#include "edit/RecipeSheet.h"
#include "model/RcpClipboard.h"
#include "formats/TextExport.h"
#include "res/CommandIds.h"
#include "res/MenuTables.h"
#include "res/StringTable.h"
#include "tree/CollectionModel.h"
#include "tree/LabelDelegate.h"
#include "tree/LabelFont.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

#include <vector>

namespace {

constexpr int TVE_COLLAPSE = 1;
constexpr int TVE_EXPAND = 2;

void ReadSheet(const CRecipeSheet& sheet, Recipe& recipe)
{
    recipe.m_strName = TrimLeft(sheet.m_pageName.m_strText);
    recipe.m_strIngredients = sheet.m_pageIngredients.m_strText;
    recipe.m_strMethod = sheet.m_pageMethod.m_strText;
    recipe.m_strNotes = sheet.m_pageNote.m_strText;
    recipe.m_nRating = qint16(sheet.m_pageNote.m_nRatingIndex - 2);
}

} // namespace

CLeftView::CLeftView(QWidget* parent) : QTreeView(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    // A long label is shown whole and the pane scrolls sideways to it.
    setTextElideMode(Qt::ElideNone);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A click on the label of the selected item, or F2, edits it; a
    // double-click is left to the pane (recipes) and the tree (expanding).
    setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    setItemDelegate(new CLabelDelegate(
        [this](const QModelIndex& index, const QString& text) { OnEndLabelEdit(index, text); },
        [this](const QModelIndex& index) {
            const CollectionModel* model = GetModel();
            return model ? model->ItemIcon(GetItemImage(index), GetItemSelectedImage(index)) : QIcon();
        },
        this));

    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& h) { OnItemExpanding(h, TVE_EXPAND); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& h) { OnItemExpanding(h, TVE_COLLAPSE); });

    BindCommands();
}

CLeftView::~CLeftView()
{
    // Tearing the view down may end a label edit or move the selection;
    // nobody listens any more.
    m_bClosing = true;
    disconnect(this, nullptr, this, nullptr);
    if (CTarvelDoc* doc = GetDocument())
        doc->RemoveView(this);
}

void CLeftView::BindCommands()
{
    OnCommand(ID_ADD_BOOK, [this] { OnAddBook(); });
    OnCommand(ID_ADD_CHAPTER, [this] { OnAddChapter(); });
    OnCommand(ID_ADD_RECIPE, [this] { OnAddRecipe(); });
    OnCommand(ID_MODIFY_RECIPE, [this] { OnModifyRecipe(); });
    OnCommand(ID_DELETE_RECIPE, [this] { OnDeleteItem(); });
    OnCommand(ID_MOVE_RECIPE_UP, [this] { OnMoveRecipeUp(); });
    OnCommand(ID_MOVE_RECIPE_DOWN, [this] { OnMoveRecipeDown(); });
    OnCommand(ID_SORT, [this] { OnSort(); });
    OnCommand(ID_COPY_ITEM, [this] { OnCopy(); });
    OnCommand(ID_COPY_RECIPE, [this] { OnCopyRecipe(); });
    OnCommand(ID_CUT_ITEM, [this] { OnCut(); });
    OnCommand(ID_PASTE_ITEM, [this] { OnPaste(); });
    OnCommand(ID_SAVE_RECIPE_AS_TEXT, [this] { OnSaveAsText(); });
    OnCommand(ID_SAVE_AS_TEXT, [this] { OnSaveAsText(); });

    OnUpdateCommand(ID_ADD_CHAPTER, [this](CCmdUI& ui) { OnUpdateNeedSelection(ui); });
    OnUpdateCommand(ID_ADD_RECIPE, [this](CCmdUI& ui) { OnUpdateNeedSelection(ui); });
    OnUpdateCommand(ID_SORT, [this](CCmdUI& ui) { OnUpdateSort(ui); });
    OnUpdateCommand(ID_COPY_ITEM, [this](CCmdUI& ui) { OnUpdateCutCopy(ui); });
    OnUpdateCommand(ID_CUT_ITEM, [this](CCmdUI& ui) { OnUpdateCutCopy(ui); });
    OnUpdateCommand(ID_PASTE_ITEM, [this](CCmdUI& ui) { OnUpdatePaste(ui); });
    OnUpdateCommand(ID_COPY_RECIPE, [this](CCmdUI& ui) { OnUpdateCopyRecipe(ui); });
    // The same rule as the child frame's, for a pane used without one.
    OnUpdateCommand(ID_SAVE_AS_TEXT, [this](CCmdUI& ui) { OnUpdateNeedSelection(ui); });
}

CollectionModel* CLeftView::GetModel() const
{
    return qobject_cast<CollectionModel*>(model());
}

void CLeftView::OnInitialUpdate()
{
    OnUpdate(nullptr);
    CTarvelDoc* doc = GetDocument();
    if (!doc)
        return;
    CollectionModel* collection = doc->GetModel();
    setModel(collection);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { OnSelChanged(GetSelectedItem()); });
    // A label being edited goes into the file about to be written.
    connect(doc, &CTarvelDoc::EndPendingEdits, this, &CLeftView::EndLabelEdit);
    // A book or chapter that lost its last child here or in another pane
    // closes, so its picture and its state agree when children come back.
    const auto closeIfEmpty = [this](const QModelIndex& parent) {
        if (parent.isValid() && !model()->hasChildren(parent) && isExpanded(parent))
            collapse(parent);
    };
    connect(collection, &QAbstractItemModel::rowsRemoved, this,
            [closeIfEmpty](const QModelIndex& parent) { closeIfEmpty(parent); });
    connect(collection, &QAbstractItemModel::rowsMoved, this,
            [closeIfEmpty](const QModelIndex& parent) { closeIfEmpty(parent); });
}

void CLeftView::OnUpdate(CView* /*pSender*/)
{
    const std::optional<LabelLook> look = TreeLabelLook(GetAppSettings().m_fontTreeLabel);
    if (!look)
        return;
    setFont(look->font);
    if (look->color) {
        QPalette pal = palette();
        pal.setColor(QPalette::Text, *look->color);
        setPalette(pal);
    }
}

ItemKind CLeftView::GetItemKind(const QModelIndex& h)
{
    return CollectionModel::Kind(h);
}

bool CLeftView::IsBookItem(const QModelIndex& h)
{
    return GetItemKind(h) == itemBook;
}

bool CLeftView::IsChapterItem(const QModelIndex& h)
{
    return GetItemKind(h) == itemChapter;
}

bool CLeftView::IsRecipeItem(const QModelIndex& h)
{
    return GetItemKind(h) == itemRecipe;
}

RcpBookNode* CLeftView::GetBookRecord(const QModelIndex& h)
{
    return CollectionModel::BookRecord(h);
}

RecipeNode* CLeftView::GetRecipeRecord(const QModelIndex& h)
{
    return CollectionModel::RecipeRecord(h);
}

bool CLeftView::IsInBranch(const QModelIndex& h, const QModelIndex& branch)
{
    if (!branch.isValid())
        return false;
    for (QModelIndex i = h; i.isValid(); i = i.parent())
        if (i == branch)
            return true;
    return false;
}

int CLeftView::GetItemImage(const QModelIndex& h) const
{
    const ItemKind kind = GetItemKind(h);
    if (kind == itemBook || kind == itemChapter)
        return FolderImage(kind, isExpanded(h) && model()->hasChildren(h));
    return CollectionModel::Image(h);
}

int CLeftView::GetItemSelectedImage(const QModelIndex& h) const
{
    return IsRecipeItem(h) ? CollectionModel::SelectedImage(h) : GetItemImage(h);
}

QModelIndex CLeftView::GetSelectedItem() const
{
    const QModelIndex h = currentIndex();
    return h.isValid() && selectionModel() && selectionModel()->isSelected(h) ? h : QModelIndex();
}

QModelIndex CLeftView::GetAddTarget() const
{
    const QModelIndex h = GetSelectedItem();
    return IsRecipeItem(h) ? h.parent() : h;
}

void CLeftView::ResetFolderImage(const QModelIndex& h)
{
    if ((IsBookItem(h) || IsChapterItem(h)) && !model()->hasChildren(h) && isExpanded(h))
        collapse(h);
}

void CLeftView::OnItemExpanding(const QModelIndex& h, int action)
{
    // Nothing selected stays out of sight: the recipe pane and the commands
    // never act on a hidden item.
    if (action == TVE_COLLAPSE) {
        const QModelIndex selected = GetSelectedItem();
        if (selected.isValid() && selected != h && IsInBranch(selected, h))
            SelectItem(h);
    }
}

void CLeftView::SelectItem(const QModelIndex& h)
{
    if (!h.isValid())
        return;
    std::vector<QModelIndex> above;
    for (QModelIndex p = h.parent(); p.isValid(); p = p.parent())
        above.push_back(p);
    for (auto it = above.rbegin(); it != above.rend(); ++it)
        if (!isExpanded(*it))
            expand(*it);
    setCurrentIndex(h);
    scrollTo(h);
}

void CLeftView::EditLabel(const QModelIndex& h)
{
    if (h.isValid())
        edit(h);
}

void CLeftView::CollapseBranch(const QModelIndex& h)
{
    const CollectionModel* collection = GetModel();
    const CollectionFolder* top = collection ? collection->Folder(h) : nullptr;
    if (!h.isValid() || !top)
        return;
    std::vector<const CollectionFolder*> stack{top};
    while (!stack.empty()) {
        const CollectionFolder* folder = stack.back();
        stack.pop_back();
        const QModelIndex index = collection->IndexOf(*folder);
        if (isExpanded(index))
            collapse(index);
        for (const auto& chapter : folder->m_chapters)
            stack.push_back(chapter.get());
    }
}

void CLeftView::EndLabelEdit()
{
    auto* delegate = qobject_cast<CLabelDelegate*>(itemDelegate());
    QWidget* editor = delegate ? delegate->OpenEditor() : nullptr;
    if (state() != EditingState || !editor || !editor->isVisible())
        return;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void CLeftView::OnSelChanged(const QModelIndex& hNew)
{
    if (m_bClosing)
        return;
    CTarvelDoc* doc = GetDocument();
    const CollectionModel* collection = GetModel();
    // A selection lost because its row went away is not the user's choice:
    // the document keeps what it shows (and forgets a deleted recipe itself).
    if (doc && collection && !collection->IsChanging())
        doc->SetCurRecipe(GetRecipeRecord(hNew), this);
    emit SelectionChanged();
}

QItemSelectionModel::SelectionFlags CLeftView::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const
{
    // Once an item is selected something stays selected: a click on empty
    // space, Ctrl+click or Ctrl+Space never clears the selection.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags flags = QTreeView::selectionCommand(index, event);
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::ClearAndSelect;
    return flags;
}

void CLeftView::keyPressEvent(QKeyEvent* event)
{
    // The keypad's Delete counts as well.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
        OnDeleteItem();
    // The editing keys mean nothing in the tree: the view would otherwise put
    // the current label on the system clipboard.
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)
        || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Undo)) {
        event->accept();
        return;
    }
    // F2 renames the selected item, never one that only has the focus.
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier && state() != EditingState) {
        EditLabel(GetSelectedItem());
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void CLeftView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex h = indexAt(event->position().toPoint());
    if (h.isValid()) {
        SelectItem(h);
        if (IsRecipeItem(h)) {
            // The first click on the selected item has a label edit pending;
            // the double-click cancels it now, not after the sheet, which
            // would leave an editor with the old name open behind it.
            edit(h, DoubleClicked, event);
            OnModifyRecipe();
        }
    }
    QTreeView::mouseDoubleClickEvent(event);
}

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

void CLeftView::OnModifyItem()
{
    const QModelIndex item = GetSelectedItem();
    if (IsRecipeItem(item))
        OnModifyRecipe();
    else
        EditLabel(item);
}

void CLeftView::OnEndLabelEdit(const QModelIndex& h, const QString& text)
{
    CollectionModel* collection = GetModel();
    CollectionFolder* parent = collection ? collection->ParentFolder(h) : nullptr;
    if (m_bClosing || !parent)
        return;
    collection->Edit().Rename(*parent, h.row(), text);
    CTarvelDoc* doc = GetDocument();
    // Every recipe pane showing the recipe shows its new name.
    const RecipeNode* recipe = GetRecipeRecord(h);
    if (doc && recipe && recipe == doc->m_pCurRecipe)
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

void CLeftView::OnUpdateCutCopy(CCmdUI& ui) const
{
    ui.Enable(HasSelection());
}

void CLeftView::OnUpdatePaste(CCmdUI& ui) const
{
    const RcpClipboard& held = GetRcpClipboard();
    ui.Enable(!held.IsEmpty() && (HasSelection() || held.GetKind() == RcpClipboard::kindBook));
}

void CLeftView::OnUpdateCopyRecipe(CCmdUI& ui) const
{
    ui.Enable(IsRecipeItem(GetSelectedItem()));
}

void CLeftView::OnCopy()
{
    const QModelIndex item = GetSelectedItem();
    if (const RecipeNode* recipe = GetRecipeRecord(item))
        GetRcpClipboard().SetRecipe(*recipe);
    else if (const RcpBookNode* book = GetBookRecord(item))
        GetRcpClipboard().SetBook(*book, IsBookItem(item) ? RcpClipboard::kindBook : RcpClipboard::kindChapter);
}

void CLeftView::OnCopyRecipe()
{
    if (const RecipeNode* recipe = GetRecipeRecord(GetSelectedItem()))
        GetRcpClipboard().SetRecipe(*recipe);
}

void CLeftView::OnCut()
{
    const QModelIndex item = GetSelectedItem();
    if (!item.isValid())
        return;
    // A label being typed reaches the record before it is copied.
    EndLabelEdit();
    const QPersistentModelIndex parent = item.parent();
    // The copy is taken first: the holder keeps the whole item.
    OnCopy();
    if (IsRecipeItem(item))
        DeleteRecipeItem(item);
    else
        DeleteBranch(item);
    SetModified();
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
    Recipe scratch;
    if (!GetRcpClipboard().PasteRecipeInto(scratch))
        return;
    const QModelIndex item = InsertRecipeItem(scratch, target);
    if (!item.isValid())
        return;
    SelectItem(item);
    SetModified();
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
    auto chapter = std::make_unique<RcpBookNode>();
    if (!GetRcpClipboard().PasteBookInto(*chapter))
        return;
    RcpBookNode* pasted = collection->Edit().InsertBranch(*folder, -1, std::move(chapter));
    if (!pasted)
        return;
    SelectItem(collection->IndexOfBook(pasted));
    SetModified();
}

void CLeftView::OnPasteBook()
{
    CollectionModel* collection = GetModel();
    if (!collection)
        return;
    auto book = std::make_unique<RcpBookNode>();
    if (!GetRcpClipboard().PasteBookInto(*book))
        return;
    RcpBookNode* pasted = collection->Edit().InsertBranch(collection->Edit().Root(), -1, std::move(book));
    if (!pasted)
        return;
    SelectItem(collection->IndexOfBook(pasted));
    SetModified();
}

void CLeftView::OnSaveAsText()
{
    const QModelIndex item = GetSelectedItem();
    if (const RecipeNode* recipe = GetRecipeRecord(item)) {
        TextFileExport::Run(window(), recipe->m_strName + QStringLiteral(".txt"),
                            [recipe](QIODevice& file, const ProgressHook&) { WriteRecipeText(file, *recipe); });
    } else if (const RcpBookNode* book = GetBookRecord(item)) {
        TextFileExport::Run(window(), book->m_strName + QStringLiteral(".txt"),
                            [book](QIODevice& file, const ProgressHook& progress) { WriteBookText(file, *book, progress); });
    }
}

void CLeftView::ShowRecipeMenu(const QPoint& globalPos)
{
    ShowMenu(IDR_RECIPE_MENU, globalPos);
}

void CLeftView::ShowItemMenu(const QPoint& globalPos)
{
    ShowMenu(IDR_ITEM_MENU, globalPos);
}

void CLeftView::ShowMenu(int menuId, const QPoint& globalPos)
{
    ShowPaneMenu(this, menuId, globalPos);
}

void CLeftView::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (m_bDragging) {
        // Only the release of the left button ends a drag.
        event->accept();
        return;
    }
    if (event->button() == Qt::RightButton) {
        // The menu opens on the press, for the item under it, which is
        // selected first; outside the items only an empty tree has a menu.
        event->accept();
        setFocus(Qt::MouseFocusReason);
        const QModelIndex h = indexAt(point);
        const QPoint global = viewport()->mapToGlobal(point);
        if (h.isValid()) {
            SelectItem(h);
            if (IsRecipeItem(h))
                ShowRecipeMenu(global);
            else
                ShowItemMenu(global);
        } else if (model() && model()->rowCount() == 0) {
            ShowItemMenu(global);
        }
        return;
    }
    if (event->button() == Qt::LeftButton) {
        m_bLeftPressed = true;
        m_ptPress = point;
        m_hPressItem = indexAt(point);
    }
    QTreeView::mousePressEvent(event);
}

void CLeftView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (!m_bDragging && m_bLeftPressed && (event->buttons() & Qt::LeftButton) && m_hPressItem.isValid()
        && state() != EditingState
        && (point - m_ptPress).manhattanLength() >= QApplication::startDragDistance())
        BeginDrag(point);
    if (!m_bDragging) {
        // Until a drag starts the selection stays where the press put it:
        // the view would select whatever row the held button passes over.
        if (m_bLeftPressed && (event->buttons() & Qt::LeftButton)) {
            event->accept();
            return;
        }
        QTreeView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    if (m_pDragImage)
        m_pDragImage->move(point);
    const QModelIndex h = indexAt(point);
    // Over empty space the last target stays highlighted.
    if (h.isValid() && h != m_hDropItem) {
        const QModelIndex old = m_hDropItem;
        m_hDropItem = h;
        if (old.isValid())
            update(old);
        update(h);
    }
}

void CLeftView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_bLeftPressed = false;
    if (m_bDragging) {
        event->accept();
        if (event->button() == Qt::LeftButton) {
            EndDrag(event->position().toPoint());
            setState(NoState);
        }
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void CLeftView::BeginDrag(const QPoint& point)
{
    // The item the button went down on: a quick flick may already have
    // carried the cursor onto another item, which is not the one taken.
    const QModelIndex h = m_hPressItem;
    if (!h.isValid())
        return;
    m_bDragging = true;
    m_hDragItem = h;
    m_hDropItem = QPersistentModelIndex();
    // The item's picture and label, top-left corner at the cursor.
    auto* image = new QWidget(viewport());
    image->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QHBoxLayout(image);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* icon = new QLabel(image);
    const CollectionModel* collection = GetModel();
    if (collection)
        icon->setPixmap(collection->ItemIcon(GetItemImage(h), GetItemSelectedImage(h)).pixmap(iconSize()));
    auto* label = new QLabel(h.data().toString(), image);
    label->setFont(font());
    layout->addWidget(icon);
    layout->addWidget(label);
    image->adjustSize();
    image->move(point);
    image->show();
    m_pDragImage = image;
}

void CLeftView::EndDrag(const QPoint& /*point*/)
{
    delete m_pDragImage;
    m_pDragImage = nullptr;
    const QModelIndex drag = m_hDragItem;
    const QModelIndex drop = m_hDropItem;
    m_bDragging = false;
    m_hDragItem = QPersistentModelIndex();
    m_hDropItem = QPersistentModelIndex();
    viewport()->update();
    DropItem(drag, drop);
}

bool CLeftView::IsDropAccepted(const QModelIndex& hDrag, const QModelIndex& hDrop)
{
    return hDrag.isValid() && hDrop.isValid() && hDrop != hDrag && !IsInBranch(hDrop, hDrag)
        && hDrag.parent().isValid() && hDrag.parent() != hDrop;
}

QModelIndex CLeftView::DropItem(const QModelIndex& hDrag, const QModelIndex& hDrop)
{
    if (!IsDropAccepted(hDrag, hDrop)) {
        QApplication::beep();
        return QModelIndex();
    }
    const QPersistentModelIndex parent = hDrag.parent();
    const bool chapter = IsChapterItem(hDrag);
    const QModelIndex moved = MoveBranch(hDrag, hDrop);
    if (!moved.isValid()) {
        QApplication::beep();
        return QModelIndex();
    }
    ResetFolderImage(parent);
    // The moved chapter shows closed, as does all below it.
    if (chapter)
        CollapseBranch(moved);
    SelectMovedItem(moved);
    SetModified();
    return moved;
}

void CLeftView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The drop target shows highlighted until the button is released.
    if (m_bDragging && m_hDropItem.isValid() && index == m_hDropItem) {
        QStyleOptionViewItem highlighted(option);
        highlighted.state |= QStyle::State_Selected;
        QTreeView::drawRow(painter, highlighted, index);
        return;
    }
    QTreeView::drawRow(painter, option, index);
}

void CLeftView::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    // The mouse's menu opened on the press already; the menu key opens the
    // selected item's menu just below its label.
    if (event->reason() == QContextMenuEvent::Mouse)
        return;
    const QModelIndex h = GetSelectedItem();
    if (h.isValid()) {
        scrollTo(h);
        const QPoint global = viewport()->mapToGlobal(visualRect(h).bottomLeft());
        if (IsRecipeItem(h))
            ShowRecipeMenu(global);
        else
            ShowItemMenu(global);
    } else if (model() && model()->rowCount() == 0) {
        ShowItemMenu(viewport()->mapToGlobal(QPoint(0, 0)));
    }
}
