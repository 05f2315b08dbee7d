/*
 * Shows the recipes a filter found as a tree, each under the folders that lead to it. Make()
 * builds the rows as one flat array from the index and the found entries, and Show() swaps them in
 * with a model reset. An index carries the position of its node in that array, which index(),
 * parent() and data() rely on. SourceIndex() leads back to the collection, while RecipeOrdinal()
 * and RecipeNear() turn a place among the recipes into a number and back, so it can be found again
 * in other rows.
 */
#include "tree/FilterTreeModel.h"

#include "document/CollectionModel.h"

namespace {

// The tree shows this much of a label.
constexpr qsizetype kLabelLength = 255;

// Children() returns a reference, so the empty answer needs an object that outlives the call.
const std::vector<int> kNoChildren;

} // namespace

std::unique_ptr<FilterTreeModel::Rows> FilterTreeModel::Make(const FilterIndex& index,
                                                             const std::vector<std::uint32_t>& entries,
                                                             qsizetype maxRecipes)
{
    auto rows = std::make_unique<Rows>();
    // The node made for each folder, or -1 while there is none; this is what lets recipes of one
    // chapter share its row.
    std::vector<int> folderNodes(index.Folders().size(), -1);
    // The node must already be in the array. Its row is the number of siblings before it, so it is
    // read before the push.
    auto attach = [&](int node, int parent) {
        std::vector<int>& siblings = parent < 0 ? rows->top : rows->nodes[size_t(parent)].children;
        rows->nodes[size_t(node)].row = int(siblings.size());
        rows->nodes[size_t(node)].parent = parent;
        siblings.push_back(node);
    };
    // The node of a folder, made with those above it when first needed.
    auto folderNode = [&](std::uint32_t folder) {
        std::vector<std::uint32_t> missing;
        // Climbs only to the nearest folder that has a node. After a recipe in "A / B", one in "A
        // / C" finds just C missing.
        for (std::uint32_t f = folder; f != FilterIndex::kNone && folderNodes[f] < 0; f = index.Folders()[f].parent)
            missing.push_back(f);
        // From the top down, so that a parent has its node before a child is attached to it.
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            const FilterIndex::Folder& f = index.Folders()[*it];
            Node node;
            node.record = f.record;
            node.label = f.name.ToString().left(kLabelLength);
            rows->nodes.push_back(std::move(node));
            folderNodes[*it] = int(rows->nodes.size() - 1);
            attach(folderNodes[*it], f.parent == FilterIndex::kNone ? -1 : folderNodes[f.parent]);
        }
        return folder == FilterIndex::kNone ? -1 : folderNodes[folder];
    };
    for (const std::uint32_t e : entries) {
        // The limit counts recipes, not folders. It is checked before folders are made, so none is
        // left without a recipe.
        if (rows->recipes >= maxRecipes)
            break;
        const FilterIndex::Entry& entry = index.EntryAt(e);
        const int parent = folderNode(entry.folder);
        Node node;
        node.recipe = true;
        node.record = entry.record;
        node.label = entry.name.ToString().left(kLabelLength);
        rows->nodes.push_back(std::move(node));
        attach(int(rows->nodes.size() - 1), parent);
        ++rows->recipes;
    }
    return rows;
}

FilterTreeModel::FilterTreeModel(CollectionModel* collection, QObject* parent)
    : QAbstractItemModel(parent), m_pCollection(collection)
{
}

// The reset makes views drop their old indexes, whose numbers point into the rows being replaced.
// Null rows give an empty tree.
void FilterTreeModel::Show(std::unique_ptr<Rows> rows)
{
    beginResetModel();
    m_pRows = std::move(rows);
    endResetModel();
}

// Null for the root, for an index of another model and for a number beyond the array.
const FilterTreeModel::Node* FilterTreeModel::NodeOf(const QModelIndex& index) const
{
    if (!m_pRows || !index.isValid() || index.model() != this)
        return nullptr;
    const size_t node = size_t(index.internalId());
    return node < m_pRows->nodes.size() ? &m_pRows->nodes[node] : nullptr;
}

const std::vector<int>& FilterTreeModel::Children(const QModelIndex& parent) const
{
    if (!m_pRows)
        return kNoChildren;
    if (!parent.isValid())
        return m_pRows->top;
    const Node* node = NodeOf(parent);
    return node ? node->children : kNoChildren;
}

QModelIndex FilterTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const std::vector<int>& children = Children(parent);
    if (column != 0 || row < 0 || size_t(row) >= children.size())
        return {};
    return createIndex(row, 0, quintptr(children[size_t(row)]));
}

QModelIndex FilterTreeModel::parent(const QModelIndex& child) const
{
    const Node* node = NodeOf(child);
    if (!node || node->parent < 0)
        return {};
    // The parent's row was stored by attach(), so no search among its siblings is needed.
    return createIndex(m_pRows->nodes[size_t(node->parent)].row, 0, quintptr(node->parent));
}

int FilterTreeModel::rowCount(const QModelIndex& parent) const
{
    return int(Children(parent).size());
}

int FilterTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant FilterTreeModel::data(const QModelIndex& index, int role) const
{
    const Node* node = NodeOf(index);
    if (!node)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return node->label;
    // The icon is asked of the collection each time, while the label is the copy taken in Make().
    if (role == Qt::DecorationRole)
        return SourceIndex(index).data(role);
    return {};
}

QModelIndex FilterTreeModel::SourceIndex(const QModelIndex& index) const
{
    const Node* node = NodeOf(index);
    if (!node || !m_pCollection)
        return {};
    // The flag has to agree with the kind of record stored in Make(), since the cast is not
    // checked.
    return node->recipe ? m_pCollection->IndexOfRecipe(static_cast<RecipeNode*>(node->record))
                        : m_pCollection->IndexOfBook(static_cast<RcpBookNode*>(node->record));
}

int FilterTreeModel::RecipeOrdinal(const QModelIndex& index) const
{
    const Node* node = NodeOf(index);
    if (!node || !node->recipe)
        return -1;
    // The nodes were made in the tree's order, each folder before its own.
    int ordinal = 0;
    // Counts the recipes before this one: in book, chapter, recipe, recipe the last has ordinal 1.
    for (const Node* n = m_pRows->nodes.data(); n != node; ++n)
        ordinal += n->recipe ? 1 : 0;
    return ordinal;
}

// Falls back to the last recipe when there are fewer than asked for: ordinal 5 among three gives
// the third. After a deletion the same ordinal therefore names the recipe that followed. Without
// recipes the index is invalid.
QModelIndex FilterTreeModel::RecipeNear(int ordinal) const
{
    if (!m_pRows)
        return {};
    int last = -1;
    for (size_t i = 0; i < m_pRows->nodes.size(); ++i) {
        if (!m_pRows->nodes[i].recipe)
            continue;
        last = int(i);
        if (ordinal-- == 0)
            break;
    }
    return last < 0 ? QModelIndex() : createIndex(m_pRows->nodes[size_t(last)].row, 0, quintptr(last));
}
