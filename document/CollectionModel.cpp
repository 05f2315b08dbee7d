/*
 * Answers Qt's questions straight from the CollectionFolder tree and turns each edit into the
 * model's signals. An index is a row and the folder that holds it, so a lookup goes from the
 * internal pointer to that folder's chapters or, after them, its recipes. Each Begin function must
 * run before the rows change and its End function after; in between, m_nChanging is above zero. A
 * rearrange carries the kept indexes over by their records, since row numbers lose their meaning
 * there.
 */
#include "document/CollectionModel.h"

#include "res/Icons.h"

CollectionModel::CollectionModel(CollectionEdit& edit, QObject* parent) : QAbstractItemModel(parent), m_edit(edit)
{
    m_edit.SetObserver(this);
}

CollectionModel::~CollectionModel()
{
    // The edit must outlive the model, which still calls it here; otherwise it would go on
    // reporting to a destroyed observer.
    m_edit.SetObserver(nullptr);
}

CollectionFolder* CollectionModel::ParentFolder(const QModelIndex& index) const
{
    // Another model's index, such as a proxy's, has an internal pointer of a different meaning and
    // must not reach the cast.
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<CollectionFolder*>(index.internalPointer());
}

CollectionFolder* CollectionModel::Folder(const QModelIndex& index) const
{
    if (!index.isValid())
        return &m_edit.Root();
    CollectionFolder* parent = ParentFolder(index);
    return parent ? parent->ChapterAt(index.row()) : nullptr;
}

QModelIndex CollectionModel::IndexOf(const CollectionFolder& folder) const
{
    // The root has no row of its own; Qt takes the invalid index as the top of the tree.
    if (folder.IsRoot())
        return QModelIndex();
    return createIndex(folder.m_nRow, 0, folder.m_pParent);
}

QModelIndex CollectionModel::IndexAt(const CollectionFolder& parent, int row) const
{
    if (row < 0 || row >= parent.RowCount())
        return QModelIndex();
    // The stored pointer must be the holding folder, as in IndexOf: Qt compares indexes by row,
    // column, pointer and model, so both ways to a chapter give equal indexes.
    return createIndex(row, 0, const_cast<CollectionFolder*>(&parent));
}

QModelIndex CollectionModel::IndexOfBook(const RcpBook* pBook) const
{
    const CollectionFolder* folder = m_edit.FolderOf(pBook);
    return folder ? IndexOf(*folder) : QModelIndex();
}

QModelIndex CollectionModel::IndexOfRecipe(const RecipeNode* pRecipe) const
{
    CollectionFolder* parent = nullptr;
    // A parent left null means that the recipe was not found; the row is not used then.
    const int row = m_edit.RowOf(pRecipe, &parent);
    return parent ? IndexAt(*parent, row) : QModelIndex();
}

bool CollectionModel::RowsHold(const QModelIndex& parent, int first, int last, const RecipeNode* pRecipe) const
{
    const CollectionFolder* folder = Folder(parent);
    if (!folder || !pRecipe)
        return false;
    // Both ends are included, as in Qt's row signals; a last below first gives false.
    for (int row = first; row <= last; ++row)
        if (CollectionEdit::RowHolds(*folder, row, pRecipe))
            return true;
    return false;
}

QModelIndex CollectionModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0)
        return QModelIndex();
    const CollectionFolder* folder = Folder(parent);
    return folder ? IndexAt(*folder, row) : QModelIndex();
}

QModelIndex CollectionModel::parent(const QModelIndex& child) const
{
    const CollectionFolder* parent = ParentFolder(child);
    return parent ? IndexOf(*parent) : QModelIndex();
}

int CollectionModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children. The invalid root index has column -1 and passes.
    if (parent.column() > 0)
        return 0;
    const CollectionFolder* folder = Folder(parent);
    return folder ? folder->RowCount() : 0;
}

int CollectionModel::columnCount(const QModelIndex& /*parent*/) const
{
    return 1;
}

bool CollectionModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

ItemKind CollectionModel::Kind(const QModelIndex& index)
{
    // Asked for every shown row at every layout: a plain look at the class
    // of the model, no cast.
    const auto* parent = static_cast<const CollectionFolder*>(index.internalPointer());
    // The class must match exactly, so a subclass with its own Q_OBJECT is refused too. The
    // pointer is not followed before this test, since in another model's index it may point to
    // anything.
    if (!index.isValid() || !parent || index.model()->metaObject() != &CollectionModel::staticMetaObject)
        return ItemKind(0);
    // With 2 chapters and 3 recipes, rows 0 and 1 are chapters and 2 to 4 recipes. A row past the
    // end, as in an outdated index, has no kind.
    if (parent->IsChapterRow(index.row()))
        return parent->IsRoot() ? itemBook : itemChapter;
    return parent->IsRecipeRow(index.row()) ? itemRecipe : ItemKind(0);
}

RcpBookNode* CollectionModel::BookRecord(const QModelIndex& index)
{
    const ItemKind kind = Kind(index);
    if (kind != itemBook && kind != itemChapter)
        return nullptr;
    return static_cast<const CollectionFolder*>(index.internalPointer())->ChapterAt(index.row())->m_pBook;
}

RecipeNode* CollectionModel::RecipeRecord(const QModelIndex& index)
{
    if (Kind(index) != itemRecipe)
        return nullptr;
    return static_cast<const CollectionFolder*>(index.internalPointer())->RecipeAt(index.row());
}

int CollectionModel::Image(const QModelIndex& index)
{
    if (const RecipeNode* recipe = RecipeRecord(index))
        return RecipeImage(recipe->m_nRating);
    const ItemKind kind = Kind(index);
    // An index without a kind gets -1, for which ItemIcon adds no picture.
    return kind ? FolderImage(kind, false) : -1;
}

int CollectionModel::SelectedImage(const QModelIndex& index)
{
    if (const RecipeNode* recipe = RecipeRecord(index))
        return RecipeSelectedImage(recipe->m_nRating);
    return Image(index);
}

QIcon CollectionModel::ItemIcon(int image, int selectedImage) const
{
    // One key for the pair: 3 and 5 give 3 * 256 + 5 = 773. Keys stay distinct while the selected
    // number lies between -1 and 254.
    const int key = image * 256 + selectedImage;
    auto it = m_icons.constFind(key);
    if (it != m_icons.constEnd())
        return *it;
    const QList<QIcon>& images = TreeImageList();
    const QSize size(16, 16);
    QIcon icon;
    if (image >= 0 && image < images.size())
        icon.addPixmap(images.at(image).pixmap(size), QIcon::Normal);
    // Without a picture of its own the selected mode would be tinted.
    if (selectedImage >= 0 && selectedImage < images.size())
        icon.addPixmap(images.at(selectedImage).pixmap(size), QIcon::Selected);
    m_icons.insert(key, icon);
    return icon;
}

QVariant CollectionModel::data(const QModelIndex& index, int role) const
{
    const ItemKind kind = Kind(index);
    // Past this test the index is a book, a chapter or a recipe, so wherever BookRecord gives null
    // below, RecipeRecord has a record.
    if (!kind)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const RcpBookNode* book = BookRecord(index);
        return LabelFromName(book ? book->m_strName : RecipeRecord(index)->m_strName);
    }
    case Qt::DecorationRole:
        return ItemIcon(Image(index), SelectedImage(index));
    case KindRole:
        return int(kind);
    case RecordRole:
        // The record travels as void*, so a reader must cast it back to the very type put in:
        // RcpBookNode for a book or chapter, RecipeNode for a recipe, as KindRole tells.
        if (RcpBookNode* book = BookRecord(index))
            return QVariant::fromValue(static_cast<void*>(book));
        return QVariant::fromValue(static_cast<void*>(RecipeRecord(index)));
    case ImageRole:
        return Image(index);
    case SelectedImageRole:
        return SelectedImage(index);
    default:
        return QVariant();
    }
}

Qt::ItemFlags CollectionModel::flags(const QModelIndex& index) const
{
    const ItemKind kind = Kind(index);
    if (!kind)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
    if (kind == itemRecipe)
        flags |= Qt::ItemNeverHasChildren;
    return flags;
}

void CollectionModel::BeginInsertRows(const CollectionFolder& parent, int first, int last)
{
    // Raised before the signal goes out and lowered only after the closing one, so slots of both
    // find IsChanging() true. The other Begin and End pairs keep this order too.
    ++m_nChanging;
    beginInsertRows(IndexOf(parent), first, last);
}

void CollectionModel::EndInsertRows()
{
    endInsertRows();
    --m_nChanging;
}

void CollectionModel::BeginRemoveRows(const CollectionFolder& parent, int first, int last)
{
    ++m_nChanging;
    // The rows must still be there: the base class now notes which persistent indexes point into
    // them or below.
    beginRemoveRows(IndexOf(parent), first, last);
}

void CollectionModel::EndRemoveRows()
{
    endRemoveRows();
    --m_nChanging;
}

void CollectionModel::BeginMoveRow(const CollectionFolder& from, int row, const CollectionFolder& to,
                                   int destination)
{
    ++m_nChanging;
    // CollectionEdit never asks for a move that stays in place, which is the
    // only kind the base class refuses.
    const bool moving = beginMoveRows(IndexOf(from), row, row, IndexOf(to), destination);
    Q_ASSERT(moving);
    Q_UNUSED(moving);
}

void CollectionModel::EndMoveRow()
{
    endMoveRows();
    --m_nChanging;
}

void CollectionModel::RowChanged(const CollectionFolder& parent, int row)
{
    const QModelIndex index = IndexAt(parent, row);
    // No roles are named, so views take label and pictures alike as changed.
    emit dataChanged(index, index);
}

void CollectionModel::BeginRearrange(const CollectionFolder& folder)
{
    ++m_nChanging;
    // Rows change at every depth below the folder, not only its own.
    emit layoutAboutToBeChanged();
    // Only the kept indexes below the folder move; their records tell where.
    m_kept.clear();
    // Taken after the signal, because its slots may store persistent indexes of their own, and
    // these have to be carried over as well.
    const QModelIndexList kept = persistentIndexList();
    for (const QModelIndex& index : kept) {
        auto* parent = static_cast<CollectionFolder*>(index.internalPointer());
        if (!parent || !parent->IsIn(&folder))
            continue;
        const bool chapter = parent->IsChapterRow(index.row());
        // Read while row numbers still match the arrays; afterwards the record is what finds the
        // row again.
        const void* record = data(index, RecordRole).value<void*>();
        m_kept.push_back({index, parent, record, chapter});
    }
}

// Carries each kept index to its record's new row. The folder is reused as it was, so a rearrange
// may change the order within folders but not move a record to another one.
void CollectionModel::EndRearrange(const CollectionFolder& /*folder*/)
{
    // Rows of kept recipes are looked up once per folder.
    QHash<const CollectionFolder*, QHash<const void*, int>> recipeRows;
    QModelIndexList from, to;
    for (const Kept& kept : m_kept) {
        int row = -1;
        if (kept.chapter) {
            const CollectionFolder* chapter = m_edit.FolderOf(static_cast<const RcpBookNode*>(kept.record));
            // The chapters' m_nRow must be renumbered by now, or the index would go to the old
            // place.
            row = chapter ? chapter->m_nRow : -1;
        } else {
            auto rows = recipeRows.find(kept.parent);
            if (rows == recipeRows.end()) {
                rows = recipeRows.insert(kept.parent, {});
                // Recipes come after the chapters: with 2 chapters, the recipe at position 3 is
                // row 5.
                for (size_t i = 0; i < kept.parent->m_recipes.size(); ++i)
                    rows->insert(kept.parent->m_recipes[i], kept.parent->ChapterCount() + int(i));
            }
            row = rows->value(kept.record, -1);
        }
        // Both lists are paired by position, so each kept index adds one entry to each. A record
        // no longer found gets an invalid index, which ends the kept one.
        from << kept.index;
        to << (row >= 0 ? IndexAt(*kept.parent, row) : QModelIndex());
    }
    // Must come before layoutChanged, whose slots read their persistent indexes and expect the new
    // rows.
    changePersistentIndexList(from, to);
    m_kept.clear();
    emit layoutChanged();
    --m_nChanging;
}

void CollectionModel::BeginReset()
{
    ++m_nChanging;
    beginResetModel();
}

void CollectionModel::EndReset()
{
    // The base class makes all persistent indexes invalid here, so none goes on pointing to a
    // folder that the reset did away with.
    endResetModel();
    --m_nChanging;
}
