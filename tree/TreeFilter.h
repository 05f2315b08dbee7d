#pragma once

#include "tree/FilterTreeModel.h"

#include <QPersistentModelIndex>
#include <QWidget>

#include <memory>

class CLeftView;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class QTreeView;

// The filter field above a tree pane. As one types, the pane gives way to a
// view of the matching recipes, with the books and chapters on their way
// expanded; Esc, or clearing the field, brings the pane back with the
// expansion and selection it had. A result chosen shows in the recipe pane;
// Enter on it ends the filter there, selected in the whole tree.
//
// The find runs on a worker thread over a picture of the collection and its
// word postings (FilterIndex), each keystroke cancelling the one before; the
// window only takes the picture and shows the result. Any change of the
// collection throws the picture away, and an open filter is run again on a
// new one, which shares the postings of all the change left alone.
class CTreeFilter : public QWidget
{
    Q_OBJECT
public:
    // Takes the pane into itself, below the field.
    explicit CTreeFilter(CLeftView* tree, QWidget* parent = nullptr);
    ~CTreeFilter() override;

    // Puts the cursor in the field, its text selected.
    void FocusField();
    // Esc: the whole tree again.
    void EndFilter();
    bool IsFiltering() const;
    bool IsBusy() const { return m_pJob != nullptr; }

    QLineEdit* Field() const { return m_pField; }
    QTreeView* Results() const { return m_pResults; }
    QToolButton* AllTextsSwitch() const { return m_pAllTexts; }
    // The number shown in the field: the recipes found.
    QString CountText() const;

    // The most recipes the view holds; the count says how many there are.
    static constexpr qsizetype kMaxShown = 5000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Job;
    void ModelAttached();
    void TextChanged(const QString& text);
    void Start();
    void Poll();
    void Show(Job& job);
    void CollectionChanging();
    void RowChanged(const QModelIndex& first, const QModelIndex& last);
    void RowsRemoving(const QModelIndex& parent, int first, int last);
    void RowsInserted(const QModelIndex& parent, int first, int last);
    void RowsMoving(const QModelIndex& parent, int first, int last);
    void RowsMoved(const QModelIndex& parent, int first, int last, const QModelIndex& destination, int row);
    // The picture after a change (null: take a new one); recordsGo when the
    // rows shown may name records about to go.
    void TakeChange(std::shared_ptr<FilterIndex> changed, bool recordsGo);
    void ResultChosen(const QModelIndex& index);
    void GoToResult();
    void CancelJob();
    void SetCount(const QString& text);

    CLeftView* m_pTree;
    QLineEdit* m_pField;
    QLabel* m_pCount;
    QToolButton* m_pAllTexts;
    QTreeView* m_pResults;
    FilterTreeModel* m_pModel = nullptr;
    QTimer* m_pPoll;
    QTimer* m_pRerun;
    std::shared_ptr<FilterIndex> m_pIndex;
    std::shared_ptr<const FilterIndex> m_pPrevious; // the picture before the last change
    const FilterIndex* m_pTextsStarted = nullptr;    // the picture whose other texts are being indexed
    std::shared_ptr<Job> m_pJob;
    qsizetype m_nFound = 0;
    // Rows changed in place since the filter last ran.
    int m_nChangedRows = 0;
    bool m_bMoveTaken = false; // the rows being moved are out of the picture
    int m_nChooseAfterRun = -1; // the recipe found to choose when the filter has run again
    static constexpr int kMaxChangedRows = 16;
    // The pane's selection when the filter began.
    QPersistentModelIndex m_hBefore;
    bool m_bHadSelection = false;
    bool m_bFiltering = false;
};
