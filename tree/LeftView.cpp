#include "tree/LeftView.h"

#include "settings/AppSettings.h"
#include "commands/PaneMenu.h"
#include "document/TarvelDoc.h"
#include "res/CommandIds.h"
#include "res/MenuTables.h"
#include "document/CollectionModel.h"
#include "tree/LabelDelegate.h"
#include "tree/LabelFont.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>

#include <vector>

namespace {

constexpr int TVE_COLLAPSE = 1;
constexpr int TVE_EXPAND = 2;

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
    connect(doc, &CTarvelDoc::HistoryStepApplied, this, &CLeftView::OnStepApplied);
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

bool CLeftView::IsInActiveFrame() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w))
            return frame->mdiArea() && frame->mdiArea()->currentSubWindow() == frame;
    return true;
}

void CLeftView::OnStepApplied(const HistoryStep& step)
{
    const CollectionModel* collection = GetModel();
    if (!collection || !IsInActiveFrame())
        return;
    const HistoryStep::Item& item = step.Touched();
    const QModelIndex h = item.recipe ? collection->IndexOfRecipe(item.recipe) : collection->IndexOfBook(item.book);
    if (h.isValid())
        SelectMovedItem(h);
}

void CLeftView::OnSelChanged(const QModelIndex& hNew)
{
    if (m_bClosing)
        return;
    CTarvelDoc* doc = GetDocument();
    const CollectionModel* collection = GetModel();
    // A selection lost because its row went away is not the user's choice:
    // the document keeps what it shows (and forgets a deleted recipe itself).
    if (doc && collection && !collection->IsChanging()) {
        RecipeNode* recipe = GetRecipeRecord(hNew);
        doc->SetCurRecipe(recipe, this, recipe ? nullptr : GetBookRecord(hNew));
    }
    emit SelectionChanged();
}

QModelIndex CLeftView::indexAt(const QPoint& point) const
{
    const QModelIndex h = QTreeView::indexAt(point);
    if (h.isValid() || point.x() < 0 || point.x() >= viewport()->width())
        return h;
    // The column is only as wide as the widest label: a point past its end
    // counts as the row's own.
    return QTreeView::indexAt(QPoint(header()->sectionViewportPosition(0), point.y()));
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
