// The tree pane's label editing: the editor opened on an item and the
// rename it ends in.

#include "tree/LeftView.h"

#include "document/TarvelDoc.h"
#include "history/RenameStep.h"
#include "document/CollectionModel.h"
#include "tree/LabelDelegate.h"

void CLeftView::EditLabel(const QModelIndex& h)
{
    if (h.isValid())
        edit(h);
}

void CLeftView::NameNewItem(const QModelIndex& h)
{
    SelectItem(h);
    EditLabel(h);
    if (state() == EditingState)
        m_hNewItem = h;
}

void CLeftView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // The text, if any, was taken before the editor closes.
    m_hNewItem = QPersistentModelIndex();
    QTreeView::closeEditor(editor, hint);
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
    // The editor starts from the label, which shows at most the start of a
    // long name: taken back unchanged, it leaves the whole name as it was.
    const RcpBookNode* book = GetBookRecord(h);
    const RecipeNode* named = GetRecipeRecord(h);
    const QString old = book ? book->m_strName.ToString() : named ? named->m_strName.ToString() : text;
    if (text == h.data(Qt::DisplayRole).toString() && old.size() > text.size() && old.startsWith(text))
        return;
    const bool namesNewItem = m_hNewItem.isValid() && m_hNewItem == h;
    m_hNewItem = QPersistentModelIndex();
    if (!PushStep(std::make_unique<RenameStep>(collection->Edit(), StepItem(h), text, namesNewItem)))
        return;
    CTarvelDoc* doc = GetDocument();
    // Every recipe pane showing the recipe shows its new name.
    const RecipeNode* recipe = GetRecipeRecord(h);
    if (doc && recipe && recipe == doc->m_pCurRecipe)
        doc->UpdateAllViews(this);
}
