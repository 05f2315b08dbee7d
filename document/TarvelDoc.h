#pragma once

#include "commands/CommandTarget.h"
#include "model/RcpBook.h"
#include "storage/CollectionExtension.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class Archive;
class HistoryStep;
class QUndoStack;
class CView;
class CollectionEdit;
class CollectionRecorder;
class CollectionModel;

// One open collection: its books, the recipe last selected in one of its tree
// panes, its file and title, the panes that show it, and the one item model
// that all its tree panes show. Every change of the records goes through the
// model's edits (GetModel()->Edit()), so every pane follows it in place,
// and every change the panes make is a step of the collection's one undo
// history, shared by all its windows.
class CTarvelDoc : public QObject, public CommandTarget
{
    Q_OBJECT
public:
    CTarvelDoc();
    ~CTarvelDoc() override;
    CTarvelDoc(const CTarvelDoc&) = delete;
    CTarvelDoc& operator=(const CTarvelDoc&) = delete;

    void Serialize(Archive& ar);

    bool IsModified() const { return m_bModified; }
    // Clearing the flag marks the history's present step as the saved
    // state: undoing or redoing back to it clears the flag again, any other
    // step sets it.
    void SetModifiedFlag(bool bModified = true);

    // The undo history: at most 1000 steps, the oldest dropped first. A
    // step is made once (PushStep: false, nothing kept, when the edits
    // refuse it), then undone and redone here; after each the panes select
    // the item it touched (HistoryStepApplied) and the recipe panes show the
    // current recipe again.
    QUndoStack& History() const { return *m_pHistory; }
    bool PushStep(std::unique_ptr<HistoryStep> step);
    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();
    // Grows with every change of the records and every marking as modified:
    // a save clears the flag only when it is the same at its end as at its
    // start, so nothing done meanwhile is taken for saved.
    quint64 ChangeCount() const { return m_nChanges; }

    // While one lives the records are written out on another thread: the
    // panes end their edits in progress first (so those are written too),
    // and every edit refuses until it goes.
    class RecordsHold
    {
    public:
        explicit RecordsHold(CTarvelDoc& doc);
        ~RecordsHold();
        RecordsHold(const RecordsHold&) = delete;
        RecordsHold& operator=(const RecordsHold&) = delete;

    private:
        CTarvelDoc& m_doc;
    };
    bool IsHeld() const { return m_nHolds > 0; }
    bool OnNewDocument();
    // Writes every book as text to a file the user names.
    void OnConvertToText();

    const QString& GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title) { m_strTitle = title; }
    const QString& GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path) { m_strPathName = path; }

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    const std::vector<CView*>& GetViews() const { return m_views; }

    // OnUpdate on every pane but the sender.
    void UpdateAllViews(CView* pSender);
    // The recipe the recipe panes show (null: none), or with none the book
    // or chapter selected; every pane but the sender hears of it.
    void SetCurRecipe(RecipeNode* pRecipe, CView* pSender, RcpBookNode* pBook = nullptr);

    // The item model of the records, made from them on first use (so after
    // they were read).
    CollectionModel* GetModel();
    // Lays out the rows of the records for the edits and the model ahead of
    // GetModel, and finds the recipes that hold links: on a large collection
    // worth doing on the thread that read it, before any pane or model exists.
    void PrepareEdits();
    // Told of every change of the records from now on (the recovery
    // journal); null: none.
    void SetRecorder(CollectionRecorder* pRecorder);
    // The records were replaced as a whole, not through the edits: the model
    // is made again from them and the current recipe is forgotten.
    void ResetRecords();
    // The collection read again from its file: the records become those read
    // as one step of the history, row by row (ReloadStep), so every pane
    // keeps what is still there and nothing it holds is freed. The document
    // is unmodified after it, and the recorder starts over from the file.
    // False, nothing changed, while the records are held.
    bool ReloadRecords(std::unique_ptr<RcpBookList> read);
    // True when the recipe node is somewhere in this collection.
    bool ContainsRecipe(const RecipeNode* pRecipe) const;

    RcpBookList m_books;
    RecipeNode* m_pCurRecipe = nullptr;
    // What the file read holds after the last book that this program does
    // not know and keeps for another that does: written back by every save.
    CollectionExtension::KeptChunks m_keptChunks;
    // The book or chapter selected while no recipe is; forgotten, as the
    // recipe is, when its record goes.
    RcpBookNode* m_pCurBook = nullptr;

signals:
    // The modified flag changed.
    void ModifiedChanged(bool bModified);
    // m_pCurRecipe was set, or forgotten because its record went.
    void CurrentRecipeChanged();
    // Records were added, deleted, moved, sorted or changed.
    void RecordsChanged();
    // The records are about to be written: a pane ends an edit in progress
    // (an open label editor commits).
    void EndPendingEdits();
    // An undo or redo of step has just been made.
    void HistoryStepApplied(const HistoryStep& step);

private:
    void ForgetRemovedCurrent(const QModelIndex& parent, int first, int last);
    void AfterStep(const HistoryStep* step);

    std::vector<CView*> m_views;
    QString m_strTitle;
    QString m_strPathName;
    bool m_bModified = false;
    quint64 m_nChanges = 0;
    int m_nHolds = 0;
    bool m_bLostCurrent = false;
    CollectionRecorder* m_pRecorder = nullptr;
    // Declared after m_books: they go first, the records last.
    std::unique_ptr<CollectionEdit> m_pEdit;
    std::unique_ptr<CollectionModel> m_pModel;
    // Its steps hold records taken out of the collection; it goes first.
    std::unique_ptr<QUndoStack> m_pHistory;
};
