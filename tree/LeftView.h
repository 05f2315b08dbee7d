#pragma once

#include "commands/CommandTarget.h"
#include "history/HistoryStep.h"
#include "ui/View.h"
#include "model/RcpBook.h"
#include "document/ItemRules.h"

#include <QItemSelectionModel>
#include <QTreeView>

#include <functional>

class CollectionModel;
class CTarvelDoc;

// The tree pane: a view on its document's item model (books at the root,
// under each book or chapter first its chapters, then its recipes), and the
// commands that change the collection. The commands ask the document's
// edits to change the records; every pane of the document follows through
// the model, each keeping its own expansion, selection and scroll position.
// An item is a model index; its kind, record and pictures are data roles.
class CLeftView : public QTreeView, public CView, public CommandTarget
{
    Q_OBJECT
public:
    explicit CLeftView(QWidget* parent = nullptr);
    ~CLeftView() override;

    // Shows the document's model; all items start collapsed.
    void OnInitialUpdate() override;
    // Applies the label font and colour of the settings.
    void OnUpdate(CView* pSender) override;

    CollectionModel* GetModel() const;

    static ItemKind GetItemKind(const QModelIndex& h);
    static bool IsBookItem(const QModelIndex& h);
    static bool IsChapterItem(const QModelIndex& h);
    static bool IsRecipeItem(const QModelIndex& h);
    // The record of a book or chapter item, or of a recipe item; null for
    // any other item.
    static RcpBookNode* GetBookRecord(const QModelIndex& h);
    static RecipeNode* GetRecipeRecord(const QModelIndex& h);
    // True when h is branch or lies below it.
    static bool IsInBranch(const QModelIndex& h, const QModelIndex& branch);
    // The pictures of an item in this pane: a book or chapter that this
    // pane shows expanded has its open picture.
    int GetItemImage(const QModelIndex& h) const;
    int GetItemSelectedImage(const QModelIndex& h) const;

    // The selected item: the current item while it is selected. (Focus alone
    // may give the tree a current item that nobody selected.)
    QModelIndex GetSelectedItem() const;
    bool HasSelection() const { return GetSelectedItem().isValid(); }
    // The selected book or chapter, or the parent of a selected recipe.
    QModelIndex GetAddTarget() const;

    // A book or chapter item left without children shows closed.
    void ResetFolderImage(const QModelIndex& h);
    // Makes h the selected item; collapsed items above it open first.
    void SelectItem(const QModelIndex& h);
    void EditLabel(const QModelIndex& h);
    // Closes h and every book or chapter below it in this pane.
    void CollapseBranch(const QModelIndex& h);

    QModelIndex InsertBookItem(const QString& name);
    QModelIndex InsertChapterItem(const QString& name, const QModelIndex& hParent);
    // Appends a copy of src to the book or chapter of hParent (the parent of
    // a recipe item).
    QModelIndex InsertRecipeItem(const Recipe& src, const QModelIndex& hParent);
    // Delete an item with its records. A selection inside moves to the next
    // sibling, else the previous one, else the parent.
    void DeleteRecipeItem(const QModelIndex& h);
    void DeleteBranch(const QModelIndex& h);
    // Moves a chapter or recipe with everything below it to the place named
    // by hTarget: a recipe onto a recipe of its own parent goes directly
    // before it, anything else goes into hTarget (the parent of a recipe
    // target), a chapter after the chapters there, a recipe at the end.
    // Returns the item at its new place; no item when refused (a book, or a
    // target inside the item).
    QModelIndex MoveBranch(const QModelIndex& hItem, const QModelIndex& hTarget);

    void OnAddBook();
    void OnAddChapter();
    void OnAddRecipe();
    void OnModifyRecipe();
    void OnModifyItem();
    void OnDeleteItem();
    void OnMoveRecipeUp();
    void OnMoveRecipeDown();
    void OnMoveChapterUp();
    void OnMoveChapterDown();
    void OnMoveUp();
    void OnMoveDown();
    void OnSort();
    // A committed label edit: the record takes the text as it is; the name
    // it had already is no change.
    void OnEndLabelEdit(const QModelIndex& h, const QString& text);

    // The item clipboard: the selected item into the holder (and out of the
    // collection for Cut); Paste puts a new copy of the held item into the
    // add target, or a held book at the end of the books.
    void OnCopy();
    void OnCopyRecipe();
    void OnCut();
    void OnPaste();
    void OnPasteRecipe();
    void OnPasteChapter();
    void OnPasteBook();
    // Writes the selected book, chapter or recipe to a text file.
    void OnSaveAsText();

    void OnUpdateNeedSelection(CCmdUI& ui) const;
    void OnUpdateSort(CCmdUI& ui) const;
    void OnUpdateCutCopy(CCmdUI& ui) const;
    void OnUpdatePaste(CCmdUI& ui) const;
    void OnUpdateCopyRecipe(CCmdUI& ui) const;

    // Whether dragging hDrag and releasing it on hDrop moves it: not onto
    // itself, anything below it or its own parent, and never a book.
    static bool IsDropAccepted(const QModelIndex& hDrag, const QModelIndex& hDrop);
    // Ends a drag at hDrop: moves the dragged item there, or beeps when the
    // drop is refused. Returns the moved item, no item when refused.
    QModelIndex DropItem(const QModelIndex& hDrag, const QModelIndex& hDrop);
    bool IsDragging() const { return m_bDragging; }
    QModelIndex GetDropItem() const { return m_hDropItem; }
    // The picture that follows the cursor during a drag (null otherwise).
    QWidget* GetDragImage() const { return m_pDragImage; }

    // Menu 108 for a recipe, 110 for a book, a chapter or an empty tree, at
    // a point on the screen; a chosen item runs as a main menu command would
    // with this pane active.
    void ShowRecipeMenu(const QPoint& globalPos);
    void ShowItemMenu(const QPoint& globalPos);

    // action: 2 expanded, 1 collapsed.
    void OnItemExpanding(const QModelIndex& h, int action);
    void OnSelChanged(const QModelIndex& hNew);

    // The recipes the recipe sheet's links may name: by default those of
    // this pane's collection; the application names those of every open one.
    using LinkCandidates = std::function<QStringList(const QString& typed, int max)>;
    static void SetLinkCandidates(LinkCandidates candidates);
    // The tags the sheet's tags field offers: by default those of this
    // pane's collection; the application names those of every open one.
    using TagCandidates = std::function<QStringList()>;
    static void SetTagCandidates(TagCandidates candidates);

    // The item of the row under point, also to the right of its label, where
    // the column of labels may end short of the pane's edge.
    QModelIndex indexAt(const QPoint& point) const override;

signals:
    // The selected item changed, whatever changed it.
    void SelectionChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    // Selects an item that a move or drop has just put in place and reports
    // it, also when it was selected here already: another window may have
    // chosen another recipe since.
    void SelectMovedItem(const QModelIndex& h);
    // Moves a selection inside h out of it before h goes.
    void MoveSelectionOutOf(const QModelIndex& h);
    // Puts a copy of the item on the item clipboard (Copy, Cut).
    void CopyToClipboard(const QModelIndex& item);
    // Every change is one step of the document's history.
    bool PushStep(std::unique_ptr<HistoryStep> step);
    static HistoryStep::Item StepItem(const QModelIndex& h);
    // A new row (InsertStep::Kind) at the end of the book or chapter parent
    // (null: the books); the new item, no item when refused.
    QModelIndex InsertRow(int kind, RcpBookNode* parent, TakenRow row);
    bool PushMove(const QModelIndex& hMoved, CollectionFolder& to, int destination, const QModelIndex& hSelected);
    void DeleteItem(const QModelIndex& h, bool cut);
    // After an undo or redo the pane of the active window selects the item
    // the step touched; other windows keep their selection.
    void OnStepApplied(const HistoryStep& step);
    bool IsInActiveFrame() const;
    // Ends an open label edit with its text, as leaving the editor would.
    void EndLabelEdit();
    // Selects an item just added and opens its label: the name typed there
    // is part of the step that added it.
    void NameNewItem(const QModelIndex& h);
    void BindCommands();
    void ShowMenu(int menuId, const QPoint& globalPos);
    void BeginDrag(const QPoint& point);
    void EndDrag(const QPoint& point);

    bool m_bClosing = false;
    // A drag: from the move past the drag distance to the release of the
    // left button.
    bool m_bDragging = false;
    bool m_bLeftPressed = false;
    QPoint m_ptPress;
    QPersistentModelIndex m_hPressItem;
    QPersistentModelIndex m_hDragItem;
    QPersistentModelIndex m_hDropItem;
    QWidget* m_pDragImage = nullptr;
    // The item whose label editor an add opened, while it is open.
    QPersistentModelIndex m_hNewItem;
};
