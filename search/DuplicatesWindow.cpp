/*
 * Shows the groups as a tree of two levels above two panes for comparison, and deletes a shown
 * recipe through its document's history. A recipe row carries only a collection number and an
 * address, and after the tree is filled Live checks both before the record is used. A change of
 * selection runs ShowChosen, which picks up to two rows and has Show fill the panes. A deletion
 * goes from DeleteShown to DropRow, which renumbers the groups and chooses the panes again. The
 * rows in m_sides belong to the tree, so they are forgotten before one of them is deleted.
 */
#include "search/DuplicatesWindow.h"

#include "document/CollectionModel.h"
#include "document/TarvelDoc.h"
#include "history/DeleteStep.h"
#include "model/CollectionEdit.h"
#include "recipeview/RecipeDocument.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kCollectionRole = Qt::UserRole;
// Means two things by level: on a recipe row the record's address, on a group row the similarity
// as a double. Check the kind of row before reading it.
constexpr int kRecipeRole = Qt::UserRole + 1;

bool IsRecipeRow(const QTreeWidgetItem* row)
{
    // Groups are top-level items and recipes their children, so having a parent is enough to tell
    // them apart.
    return row && row->parent();
}

// "2 рецепта", "5 рецептов", "21 рецепт".
QString Recipes(int count)
{
    // The last two digits are looked at first, since 11 to 14 take "ов" whatever their last digit:
    // 12 and 112 give "рецептов", but 22 gives "рецепта".
    const int tens = count % 100;
    const int ones = count % 10;
    const char16_t* ending = tens >= 11 && tens <= 14 ? u"ов" : ones == 1 ? u"" : ones >= 2 && ones <= 4 ? u"а" : u"ов";
    return QStringLiteral("%1 рецепт").arg(count) + QString::fromUtf16(ending);
}

QString GroupText(int number, double similarity, int count)
{
    // The similarity is a fraction of 1: 0.876 is shown as 88%.
    return QStringLiteral("Группа %1: %2, сходство %3%").arg(number).arg(Recipes(count)).arg(qRound(similarity * 100));
}

} // namespace

CDuplicatesWindow::CDuplicatesWindow(const std::vector<CTarvelDoc*>& docs,
                                     std::vector<CollectionDuplicates::Group> groups, QWidget* parent)
    : QWidget(parent, Qt::Window), m_pTree(new QTreeWidget)
{
    setWindowTitle(QStringLiteral("Похожие рецепты"));
    // The window deletes itself when closed, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    // Held as QPointer, which turns null when a document is destroyed. The entry stays in its
    // position, so the collection numbers in the rows go on matching.
    for (CTarvelDoc* doc : docs)
        m_docs.emplace_back(doc);

    m_pTree->setColumnCount(3);
    m_pTree->setHeaderLabels({QStringLiteral("Рецепт"), QStringLiteral("Коллекция"), QStringLiteral("Книга")});
    m_pTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pTree->header()->setSectionResizeMode(QHeaderView::Interactive);

    auto* sides = new QSplitter(Qt::Horizontal);
    for (Side& side : m_sides) {
        auto* box = new QWidget;
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        side.where = new QLabel;
        side.where->setWordWrap(true);
        side.text = new QTextBrowser;
        side.remove = new QPushButton(QStringLiteral("&Удалить этот"));
        side.remove->setEnabled(false);
        layout->addWidget(side.where);
        layout->addWidget(side.text, 1);
        layout->addWidget(side.remove, 0, Qt::AlignLeft);
        sides->addWidget(box);
    }
    // Each button has a letter of its own.
    m_sides[1].remove->setText(QStringLiteral("У&далить этот"));
    for (int i = 0; i < 2; ++i)
        connect(m_sides[size_t(i)].remove, &QPushButton::clicked, this, [this, i] { DeleteShown(i); });

    auto* split = new QSplitter(Qt::Vertical);
    split->addWidget(m_pTree);
    split->addWidget(sides);
    split->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(split);

    // Filled before the selection signal is connected, so that ShowChosen does not run on a
    // half-built tree.
    Fill(groups);
    connect(m_pTree, &QTreeWidget::itemSelectionChanged, this, &CDuplicatesWindow::ShowChosen);
    connect(m_pTree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* row) {
        CTarvelDoc* doc = nullptr;
        if (RecipeNode* recipe = IsRecipeRow(row) ? Live(row, &doc) : nullptr)
            emit RecipeOpened(doc, recipe);
    });
    // Has to come before PlaceOver, which takes size() as the wanted size.
    resize(900, 650);
    if (parent)
        PlaceOver(parent->window());
    // Selecting the first group fires the signal connected above, and so fills the panes with its
    // first two recipes.
    if (m_pTree->topLevelItemCount() > 0)
        m_pTree->setCurrentItem(m_pTree->topLevelItem(0));
}

QRect CDuplicatesWindow::Placement(const QSize& wanted, const QRect& available, const QRect& owner,
                                   const QMargins& frame)
{
    // The frame is taken off the area before the size is limited. With an area of 800x600 and a
    // frame of 8 left, right and below and 30 on top, a wanted 900x650 becomes 784x562 inside,
    // exactly 800x600 with the frame. The lower bound of 1x1 holds when the frame alone fills the
    // area.
    const QSize inner = wanted.boundedTo(available.size().shrunkBy(frame)).expandedTo(QSize(1, 1));
    QRect outer(QPoint(), inner.grownBy(frame));
    outer.moveCenter(owner.center());
    // Pushed back in from the far edges first, so that a window as big as
    // the area keeps its top left corner (and title bar) on the screen.
    if (outer.right() > available.right())
        outer.moveRight(available.right());
    if (outer.bottom() > available.bottom())
        outer.moveBottom(available.bottom());
    if (outer.left() < available.left())
        outer.moveLeft(available.left());
    if (outer.top() < available.top())
        outer.moveTop(available.top());
    return outer.marginsRemoved(frame);
}

void CDuplicatesWindow::PlaceOver(const QWidget* owner)
{
    const QScreen* screen = owner->screen();
    if (!screen)
        return;
    // This window's frame is not known before it is shown; its owner's,
    // drawn by the same window manager, is the same.
    const QRect outer = owner->frameGeometry();
    const QRect inner = owner->geometry();
    // frameGeometry includes the frame and geometry does not, so the differences at the four edges
    // are its widths.
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    setGeometry(Placement(size(), screen->availableGeometry(), outer, frame));
}

void CDuplicatesWindow::Fill(const std::vector<CollectionDuplicates::Group>& groups)
{
    int number = 0;
    for (const CollectionDuplicates::Group& group : groups) {
        auto* top = new QTreeWidgetItem(m_pTree);
        // Kept as a number so that Retitle can rebuild the caption after the group has shrunk.
        top->setData(0, kRecipeRole, group.similarity);
        for (const CollectionDuplicates::Place& place : group.recipes) {
            const CTarvelDoc* doc =
                place.collection >= 0 && size_t(place.collection) < m_docs.size() ? m_docs[size_t(place.collection)] : nullptr;
            auto* row = new QTreeWidgetItem(top);
            // The record is read here without a check by Live, so the groups passed in must still
            // be current when the window is built.
            row->setText(0, place.recipe->m_strName.ToString());
            row->setText(1, doc ? doc->GetTitle() : QString());
            row->setText(2, place.book.join(QLatin1Char('/')));
            row->setData(0, kCollectionRole, place.collection);
            row->setData(0, kRecipeRole, QVariant::fromValue(quintptr(place.recipe)));
        }
        // Set after the rows are in, as the caption counts them.
        top->setText(0, GroupText(++number, group.similarity, top->childCount()));
        top->setExpanded(true);
    }
    for (int c = 0; c < m_pTree->columnCount(); ++c)
        m_pTree->resizeColumnToContents(c);
}

int CDuplicatesWindow::GroupCount() const
{
    return m_pTree->topLevelItemCount();
}

RecipeNode* CDuplicatesWindow::Live(const QTreeWidgetItem* row, CTarvelDoc** ppDoc) const
{
    // Also turns away a null row, so callers may pass an empty side.
    if (!IsRecipeRow(row))
        return nullptr;
    const int collection = row->data(0, kCollectionRole).toInt();
    if (collection < 0 || size_t(collection) >= m_docs.size())
        return nullptr;
    CTarvelDoc* doc = m_docs[size_t(collection)];
    auto* recipe = reinterpret_cast<RecipeNode*>(row->data(0, kRecipeRole).value<quintptr>());
    // Until Holds has found the address in the collection's present tree it is only a number to
    // compare. The document is tested first, as a closed one has no tree to search. On failure
    // *ppDoc is left as the caller set it.
    if (!doc || !CollectionDuplicates::Holds(doc->GetModel()->Edit().Root(), recipe))
        return nullptr;
    if (ppDoc)
        *ppDoc = doc;
    return recipe;
}

RecipeNode* CDuplicatesWindow::ShownRecipe(int side) const
{
    return Live(m_sides[size_t(side)].row);
}

void CDuplicatesWindow::ShowChosen()
{
    std::vector<QTreeWidgetItem*> chosen;
    // Group rows in the selection are passed over, and recipes beyond the second are ignored.
    for (QTreeWidgetItem* row : m_pTree->selectedItems())
        if (IsRecipeRow(row) && chosen.size() < 2)
            chosen.push_back(row);
    // One recipe: beside it the next of its group; a group: its first two.
    QTreeWidgetItem* current = m_pTree->currentItem();
    if (chosen.empty() && current && !IsRecipeRow(current) && current->childCount() >= 2)
        chosen = {current->child(0), current->child(1)};
    if (chosen.size() == 1) {
        QTreeWidgetItem* group = chosen[0]->parent();
        const int at = group->indexOfChild(chosen[0]);
        // The last of its group has no next row, so the one before is taken: in a group of three,
        // row 2 is paired with row 1. For a lone row the index is -1, child gives null and the
        // second pane stays empty.
        if (QTreeWidgetItem* other = group->child(at + 1 < group->childCount() ? at + 1 : at - 1))
            chosen.push_back(other);
    }
    // Sorted as they stand, so the left is the upper row.
    std::sort(chosen.begin(), chosen.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return m_pTree->indexFromItem(a) < m_pTree->indexFromItem(b);
    });
    // A side without a row gets null, which clears its pane and disables its button.
    for (int i = 0; i < 2; ++i)
        Show(i, size_t(i) < chosen.size() ? chosen[size_t(i)] : nullptr);
}

void CDuplicatesWindow::Show(int i, QTreeWidgetItem* row)
{
    Side& side = m_sides[size_t(i)];
    // Remembered even when the record turns out to be gone, so that DeleteShown can still drop the
    // row.
    side.row = row;
    CTarvelDoc* doc = nullptr;
    const RecipeNode* recipe = Live(row, &doc);
    if (!recipe) {
        side.where->clear();
        side.text->clear();
        side.remove->setEnabled(false);
        return;
    }
    // The name is read again, as the recipe may have been renamed since the tree was filled.
    row->setText(0, recipe->m_strName.ToString());
    QStringList where{row->text(1)};
    if (!row->text(2).isEmpty())
        where << row->text(2);
    side.where->setText(where.join(QStringLiteral(": ")));
    FillRecipeDocument(*side.text->document(), RecipeRendering::Build(*recipe), {});
    side.remove->setEnabled(true);
}

bool CDuplicatesWindow::DeleteShown(int side)
{
    QTreeWidgetItem* row = m_sides[size_t(side)].row;
    CTarvelDoc* doc = nullptr;
    RecipeNode* recipe = Live(row, &doc);
    if (!recipe) {
        // The recipe has already left its collection: its row goes, but nothing was deleted, so
        // the answer is still false.
        if (row)
            DropRow(row);
        QApplication::beep();
        return false;
    }
    CollectionEdit& edit = doc->GetModel()->Edit();
    // When the step is refused, the row and both panes stay as they are.
    if (!doc->PushStep(std::make_unique<DeleteStep>(edit, HistoryStep::Item{nullptr, recipe}, false))) {
        QApplication::beep();
        return false;
    }
    DropRow(row);
    return true;
}

void CDuplicatesWindow::DropRow(QTreeWidgetItem* row)
{
    // Both sides are cleared, not just the one showing this row, because the other may show a row
    // that goes with the group. Deleting can also change the selection and run ShowChosen.
    for (Side& side : m_sides)
        side.row = nullptr;
    // Read before the row is deleted. Deleting a group deletes the row left in it as well.
    QTreeWidgetItem* group = row->parent();
    delete row;
    if (group && group->childCount() < 2)
        delete group;
    Retitle();
    // Called directly because the sides were emptied above, and the selection need not have
    // changed to refill them.
    ShowChosen();
}

void CDuplicatesWindow::Retitle()
{
    for (int g = 0; g < m_pTree->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = m_pTree->topLevelItem(g);
        // Numbers follow the position: when group 3 goes, the former group 4 becomes "Группа 3".
        // The recipe count is taken afresh too.
        group->setText(0, GroupText(g + 1, group->data(0, kRecipeRole).toDouble(), group->childCount()));
    }
}
