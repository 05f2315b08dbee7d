#pragma once

#include "search/CollectionDuplicates.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <vector>

class CTarvelDoc;
class QLabel;
class QPushButton;
class QTextBrowser;
class QTreeWidget;
class QTreeWidgetItem;

// The near-duplicates found over the open collections: one row per group
// (how alike its recipes are), its recipes below with their collection and
// book; two recipes side by side, the chosen one and the next of its group
// (or the two chosen); "Удалить этот" under each takes that recipe out of
// its own collection as a step of that collection's undo history. The
// window keeps the records only as pointers it checks against the
// collection before any use, so a recipe deleted or a collection closed
// meanwhile is simply dropped from it.
class CDuplicatesWindow : public QWidget
{
    Q_OBJECT
public:
    // docs[i] is collection i of the groups.
    CDuplicatesWindow(const std::vector<CTarvelDoc*>& docs, std::vector<CollectionDuplicates::Group> groups,
                      QWidget* parent = nullptr);

    QTreeWidget* GroupTree() const { return m_pTree; }
    QTextBrowser* SidePane(int side) const { return m_sides[size_t(side)].text; }
    QPushButton* DeleteButton(int side) const { return m_sides[size_t(side)].remove; }
    // The recipe shown on a side (null: none, or no longer in its collection).
    RecipeNode* ShownRecipe(int side) const;
    int GroupCount() const;

    // Deletes the recipe shown on the side as a step of its collection's
    // history; false when there is none or the collection refused.
    bool DeleteShown(int side);

    // Where a window of the wanted inner size goes: within the screen's free
    // area (available) with its frame, shrunk to fit, and centred on its
    // owner's outer rectangle as far as the area allows. Returns the inner
    // rectangle.
    static QRect Placement(const QSize& wanted, const QRect& available, const QRect& owner, const QMargins& frame);

signals:
    // A recipe row was opened (double-click or Enter): show it in its tree.
    void RecipeOpened(CTarvelDoc* doc, RecipeNode* recipe);

private:
    struct Side {
        QLabel* where = nullptr;
        QTextBrowser* text = nullptr;
        QPushButton* remove = nullptr;
        QTreeWidgetItem* row = nullptr;
    };
    void Fill(const std::vector<CollectionDuplicates::Group>& groups);
    void ShowChosen();
    void Show(int side, QTreeWidgetItem* row);
    // The row's record when it is still in its collection, else null.
    RecipeNode* Live(const QTreeWidgetItem* row, CTarvelDoc** ppDoc = nullptr) const;
    // Takes a recipe row out; a group left with one recipe goes too.
    void DropRow(QTreeWidgetItem* row);
    void Retitle();
    // Sized and placed over the window it belongs to, on that one's screen.
    void PlaceOver(const QWidget* owner);

    std::vector<QPointer<CTarvelDoc>> m_docs;
    QTreeWidget* m_pTree;
    std::array<Side, 2> m_sides;
};
