#pragma once

#include "model/CollectionEdit.h"
#include "model/CollectionObserver.h"
#include "document/ItemRules.h"

#include <QAbstractItemModel>
#include <QHash>
#include <QIcon>

#include <utility>
#include <vector>

// The item model of one collection, shared by all its tree panes: books at
// the root, under each book or chapter first its chapters, then its recipes.
// Each row has its label (the first 255 characters of the name), its kind,
// its record and its pictures (ItemRules.h roles; the decoration is the
// closed picture, a pane shows the open one for a book or chapter it has
// expanded). The rows are the arrays of CollectionEdit, so index() and
// parent() cost the same at any size; the model hears of every edit from
// CollectionEdit and passes it on as the model's own signals.
//
// An index's internal pointer is the CollectionFolder that holds its row.
class CollectionModel : public QAbstractItemModel, private CollectionObserver
{
    Q_OBJECT
public:
    explicit CollectionModel(CollectionEdit& edit, QObject* parent = nullptr);
    ~CollectionModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    CollectionEdit& Edit() const { return m_edit; }
    // The folder that holds index's row (the root for a book), and the
    // folder index stands for (the root for no index; null for a recipe).
    CollectionFolder* ParentFolder(const QModelIndex& index) const;
    CollectionFolder* Folder(const QModelIndex& index) const;
    QModelIndex IndexOf(const CollectionFolder& folder) const;
    QModelIndex IndexAt(const CollectionFolder& parent, int row) const;
    // The row of a record of this collection, or no index.
    QModelIndex IndexOfBook(const RcpBook* pBook) const;
    QModelIndex IndexOfRecipe(const RecipeNode* pRecipe) const;
    // True when rows first..last of parent are pRecipe or hold it.
    bool RowsHold(const QModelIndex& parent, int first, int last, const RecipeNode* pRecipe) const;
    // True from just before the model tells of a change until just after:
    // a pane tells selection changes made by the user from those the change
    // itself brings about.
    bool IsChanging() const { return m_nChanging > 0; }

    static ItemKind Kind(const QModelIndex& index);
    static RcpBookNode* BookRecord(const QModelIndex& index);
    static RecipeNode* RecipeRecord(const QModelIndex& index);
    // The picture of a row as kept by the record: a book or chapter closed.
    static int Image(const QModelIndex& index);
    static int SelectedImage(const QModelIndex& index);
    // Normal and selected pictures from the shared image list.
    QIcon ItemIcon(int image, int selectedImage) const;

private:
    void BeginInsertRows(const CollectionFolder& parent, int first, int last) override;
    void EndInsertRows() override;
    void BeginRemoveRows(const CollectionFolder& parent, int first, int last) override;
    void EndRemoveRows() override;
    void BeginMoveRow(const CollectionFolder& from, int row, const CollectionFolder& to, int destination) override;
    void EndMoveRow() override;
    void RowChanged(const CollectionFolder& parent, int row) override;
    void BeginRearrange(const CollectionFolder& folder) override;
    void EndRearrange(const CollectionFolder& folder) override;
    void BeginReset() override;
    void EndReset() override;

    CollectionEdit& m_edit;
    int m_nChanging = 0;
    // Kept indexes below a folder being rearranged: the index, the folder
    // that holds its row and its record.
    struct Kept {
        QModelIndex index;
        CollectionFolder* parent;
        const void* record;
        bool chapter;
    };
    std::vector<Kept> m_kept;
    mutable QHash<int, QIcon> m_icons;
};
