#pragma once

#include "app/CommandTarget.h"
#include "app/View.h"
#include "model/RcpBook.h"
#include "tree/ItemRules.h"

#include <QHash>
#include <QIcon>
#include <QSet>
#include <QTreeWidget>

#include <vector>

class CTarvelDoc;

// The tree pane: the document's books at the root, under each book or chapter
// first its chapters, then its recipes. Every change of the collection is made
// here, to the records and the items together. An item carries its kind, its
// record (not owned; the document owns the records) and two image indexes
// into TreeImageList() in the roles of ItemRules.h.
//
// Helpers that add, delete or move records leave the notification to their
// caller: after a structural change call MarkRecordsChanged() once, so the
// document is modified and its other panes rebuild.
class CLeftView : public QTreeWidget, public CView, public CommandTarget
{
    Q_OBJECT
public:
    explicit CLeftView(QWidget* parent = nullptr);
    ~CLeftView() override;

    void OnInitialUpdate() override;
    // Applies the label font and colour of the settings.
    void OnUpdate(CView* pSender) override;
    // Another pane changed the records: rebuild, keeping expansion and
    // selection where their records still exist.
    void OnRecordsChanged(CView* pSender) override;

    static ItemKind GetItemKind(const QTreeWidgetItem* h);
    static bool IsBookItem(const QTreeWidgetItem* h);
    static bool IsChapterItem(const QTreeWidgetItem* h);
    static bool IsRecipeItem(const QTreeWidgetItem* h);
    // The record of a book or chapter item, or of a recipe item; null for
    // any other item.
    static RcpBookNode* GetBookRecord(const QTreeWidgetItem* h);
    static RecipeNode* GetRecipeRecord(const QTreeWidgetItem* h);
    static int GetItemImage(const QTreeWidgetItem* h);
    static int GetItemSelectedImage(const QTreeWidgetItem* h);
    // True when h is branch or lies below it.
    static bool IsInBranch(const QTreeWidgetItem* h, const QTreeWidgetItem* branch);

    // The selected item: the current item while it is selected. (Focus alone
    // may give the tree a current item that nobody selected.)
    QTreeWidgetItem* GetSelectedItem() const;
    bool HasSelection() const { return GetSelectedItem() != nullptr; }
    // The selected book or chapter, or the parent of a selected recipe.
    QTreeWidgetItem* GetAddTarget() const;

    // The item of a book (no parent) or chapter record with everything below
    // it, placed by the chapter position rule; a recipe parent stands for its
    // own parent. The record must already sit in its list.
    QTreeWidgetItem* AddBookToTree(RcpBookNode* pBook, QTreeWidgetItem* hParent);
    // The item of a recipe record as the last child of hParent.
    QTreeWidgetItem* AddRecipeToTree(RecipeNode* pRecipe, QTreeWidgetItem* hParent);
    // A book or chapter item left without children shows closed.
    void ResetFolderImage(QTreeWidgetItem* h);
    // Index among hParent's children where a new chapter item goes.
    int ChapterPosition(const QTreeWidgetItem* hParent) const;
    // Makes h the selected item; collapsed items above it open first.
    void SelectItem(QTreeWidgetItem* h);
    void EditLabel(QTreeWidgetItem* h);
    // Removes an item with everything below it. A selection inside moves to
    // the next sibling, else the previous one, else the parent.
    void DeleteItem(QTreeWidgetItem* h);
    void SetItemImages(QTreeWidgetItem* h, int image, int selectedImage);

    QTreeWidgetItem* InsertBookItem(const QString& name);
    QTreeWidgetItem* InsertChapterItem(const QString& name, QTreeWidgetItem* hParent);
    // Appends a copy of src to the book or chapter of hParent.
    QTreeWidgetItem* InsertRecipeItem(const Recipe& src, QTreeWidgetItem* hParent);
    void DeleteRecipeItem(QTreeWidgetItem* h);
    void DeleteBranch(QTreeWidgetItem* h);
    // Moves a chapter or recipe with its subtree and records to the place
    // named by hTarget and returns its new item; the caller deletes hItem.
    // hTarget must be neither hItem nor below it.
    QTreeWidgetItem* MoveBranch(QTreeWidgetItem* hItem, QTreeWidgetItem* hTarget);
    // Marks the document modified and has its other panes rebuild.
    void MarkRecordsChanged();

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
    // A committed label edit: the item and its record take the text as it is.
    void OnEndLabelEdit(QTreeWidgetItem* h, const QString& text);

    void OnUpdateNeedSelection(CCmdUI& ui) const;
    void OnUpdateSort(CCmdUI& ui) const;

    // action: 2 expanding, 1 collapsing.
    void OnItemExpanding(QTreeWidgetItem* h, int action);
    void OnSelChanged(QTreeWidgetItem* hNew);

signals:
    void SelectionChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QTreeWidgetItem* NewFolderItem(RcpBookNode* pBook, ItemKind kind);
    QTreeWidgetItem* NewRecipeItem(RecipeNode* pRecipe);
    QTreeWidgetItem* NewItem(ItemKind kind, void* record, const QString& label, int image,
                             int selectedImage);
    // A new item with h's label (shortened as a copied label), images and record.
    QTreeWidgetItem* CopyItem(const QTreeWidgetItem* h, ItemKind kind);
    // A book or chapter item with all its descendants, built before it joins
    // the tree so that the view hears of one insertion. Items whose records
    // are in pRestore->expanded are collected into its toExpand.
    struct Restore {
        QSet<const void*> expanded;
        const void* selected = nullptr;
        std::vector<QTreeWidgetItem*> toExpand;
        QTreeWidgetItem* selectedItem = nullptr;
    };
    QTreeWidgetItem* BuildBranch(RcpBookNode* pBook, ItemKind kind, Restore* pRestore = nullptr);
    void BuildTree(Restore* pRestore);
    // Hands the children of a moved item over to its new item: same records,
    // same order, collapsed, labels as copied labels.
    void MoveChildren(QTreeWidgetItem* from, QTreeWidgetItem* to);
    QTreeWidgetItem* PrevSibling(const QTreeWidgetItem* h) const;
    QTreeWidgetItem* NextSibling(const QTreeWidgetItem* h) const;
    void InsertSibling(QTreeWidgetItem* parent, int index, QTreeWidgetItem* item);
    int IndexOf(const QTreeWidgetItem* h) const;
    // The document's current recipe is about to be deleted with rec: forget it.
    void ForgetRecipe(const RecipeNode* pRecipe);
    void ForgetRecipesIn(const RcpBookNode* pBook);
    QIcon ItemIcon(int image, int selectedImage);
    // Ends an open label edit with its text, as leaving the editor would.
    void EndLabelEdit();
    void BindCommands();

    QHash<int, QIcon> m_icons;
    bool m_bRebuilding = false;
};
