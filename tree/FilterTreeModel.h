#pragma once

#include "find/FilterIndex.h"

#include <QAbstractItemModel>

#include <memory>
#include <vector>

class CollectionModel;

// The rows a tree's filter shows: the matching recipes and the books and
// chapters on their way, in the tree's order. Made from a find's result on
// any thread (Make), shown on the window thread (Show); each row knows its
// row in the collection's own model.
class FilterTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    struct Node {
        int parent = -1; // -1: at the top
        int row = 0;
        bool recipe = false;
        void* record = nullptr; // RcpBookNode* or RecipeNode*
        QString label;
        std::vector<int> children;
    };
    struct Rows {
        std::vector<Node> nodes;
        std::vector<int> top;
        qsizetype recipes = 0;
    };
    // At most maxRecipes of the result's recipes.
    static std::unique_ptr<Rows> Make(const FilterIndex& index, const std::vector<std::uint32_t>& entries,
                                      qsizetype maxRecipes);

    explicit FilterTreeModel(CollectionModel* collection, QObject* parent = nullptr);

    void Show(std::unique_ptr<Rows> rows);
    void Clear() { Show(nullptr); }
    qsizetype RecipeCount() const { return m_pRows ? m_pRows->recipes : 0; }
    // How many recipes come before the recipe row index here; -1 for a book
    // or chapter. The recipe row with that many before it, else the last.
    int RecipeOrdinal(const QModelIndex& index) const;
    QModelIndex RecipeNear(int ordinal) const;
    // The collection's row for a row here; no index when gone.
    QModelIndex SourceIndex(const QModelIndex& index) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    const std::vector<int>& Children(const QModelIndex& parent) const;
    const Node* NodeOf(const QModelIndex& index) const;

    CollectionModel* m_pCollection;
    std::unique_ptr<Rows> m_pRows;
};
