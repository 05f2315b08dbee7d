#include "document/TarvelDoc.h"

#include "document/TextFileExport.h"
#include "history/HistoryStep.h"
#include "history/ReloadStep.h"
#include "ui/View.h"
#include "model/CollectionEdit.h"
#include "storage/CollectionFile.h"
#include "formats/TextExport.h"
#include "res/CommandIds.h"
#include "document/CollectionModel.h"

#include <QApplication>
#include <QUndoStack>

#include <algorithm>
#include <vector>

CTarvelDoc::CTarvelDoc()
    : m_pHistory(std::make_unique<QUndoStack>())
{
    // Qt lets the limit be set only while the stack is empty.
    m_pHistory->setUndoLimit(1000);
    connect(m_pHistory.get(), &QUndoStack::cleanChanged, this, [this](bool clean) { SetModifiedFlag(!clean); });
    OnCommand(ID_CONVERT_TO_TEXT, [this] { OnConvertToText(); });
    OnCommand(ID_EDIT_UNDO, [this] { Undo(); });
    OnCommand(ID_EDIT_REDO, [this] { Redo(); });
    OnUpdateCommand(ID_EDIT_UNDO, [this](CCmdUI& ui) {
        ui.Enable(CanUndo());
        ui.SetText(CanUndo() ? QStringLiteral("Отменить: ") + m_pHistory->undoText() : QStringLiteral("Отменить"));
    });
    OnUpdateCommand(ID_EDIT_REDO, [this](CCmdUI& ui) {
        ui.Enable(CanRedo());
        ui.SetText(CanRedo() ? QStringLiteral("Вернуть: ") + m_pHistory->redoText() : QStringLiteral("Вернуть"));
    });
}

// A step whose Do() refuses is deleted and never enters the history. push() takes ownership and
// calls the command's redo() at once, so a step must expect that call right after Do(), and the
// pointer is not to be used afterwards.
bool CTarvelDoc::PushStep(std::unique_ptr<HistoryStep> step)
{
    if (!step || !step->Do())
        return false;
    m_pHistory->push(step.release());
    return true;
}

bool CTarvelDoc::CanUndo() const
{
    // While the records are being written every edit refuses.
    return m_pHistory->canUndo() && !IsHeld();
}

bool CTarvelDoc::CanRedo() const
{
    return m_pHistory->canRedo() && !IsHeld();
}

void CTarvelDoc::Undo()
{
    if (!CanUndo())
        return;
    // index() counts the steps applied and is read before it moves. With three applied it is 3:
    // undo takes command(2) and leaves 2, and a redo then takes command(2) again.
    const auto* step = static_cast<const HistoryStep*>(m_pHistory->command(m_pHistory->index() - 1));
    m_pHistory->undo();
    AfterStep(step);
}

void CTarvelDoc::Redo()
{
    if (!CanRedo())
        return;
    const auto* step = static_cast<const HistoryStep*>(m_pHistory->command(m_pHistory->index()));
    m_pHistory->redo();
    AfterStep(step);
}

void CTarvelDoc::AfterStep(const HistoryStep* step)
{
    emit HistoryStepApplied(*step);
    // The current recipe's texts may have changed with it.
    emit CurrentRecipeChanged();
    UpdateAllViews(nullptr);
}

void CTarvelDoc::OnConvertToText()
{
    // Ended before the file dialog takes the focus, which would end them too.
    RecordsHold hold(*this);
    TextFileExport::Run(QApplication::activeWindow(), TextFileExport::NameFromTitle(m_strTitle),
                        [this](QIODevice& file, const ProgressHook& progress) {
                            WriteCollectionText(file, m_books, QString(), progress);
                        });
}

CTarvelDoc::RecordsHold::RecordsHold(CTarvelDoc& doc)
    : m_doc(doc)
{
    // Holds nest; only the outermost ends the pending edits and bars new ones. The signal comes
    // before SetHeld(true), so that what a pane is still editing can be stored.
    if (m_doc.m_nHolds++ > 0)
        return;
    emit m_doc.EndPendingEdits();
    if (m_doc.m_pEdit)
        m_doc.m_pEdit->SetHeld(true);
}

CTarvelDoc::RecordsHold::~RecordsHold()
{
    if (--m_doc.m_nHolds == 0 && m_doc.m_pEdit)
        m_doc.m_pEdit->SetHeld(false);
}

void CTarvelDoc::Serialize(Archive& ar)
{
    SerializeCollection(ar, m_books);
}

CTarvelDoc::~CTarvelDoc()
{
    // What hangs on the document (its recovery journal, its file watch) goes
    // while the document is whole: it still calls on it as it goes, and
    // QObject would delete it only after the members are gone.
    qDeleteAll(findChildren<QObject*>(QString(), Qt::FindDirectChildrenOnly));
    m_pCurRecipe = nullptr;
    m_pCurBook = nullptr;
    m_pHistory.reset();
    for (CView* view : m_views)
        view->Attach(nullptr, nullptr);
    // The panes let go of the model when it goes (QObject's destroyed).
    m_pModel.reset();
    m_pEdit.reset();
}

void CTarvelDoc::SetModifiedFlag(bool bModified)
{
    // Setting the stack clean emits cleanChanged, which comes back here with false: that inner
    // call clears the flag and emits, and the outer one then finds nothing left to change. The
    // null test covers a signal from the stack while the destructor resets it.
    if (bModified)
        ++m_nChanges;
    else if (m_pHistory && !m_pHistory->isClean())
        m_pHistory->setClean();
    if (m_bModified == bModified)
        return;
    m_bModified = bModified;
    emit ModifiedChanged(bModified);
}

bool CTarvelDoc::OnNewDocument()
{
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

void CTarvelDoc::AddView(CView* pView)
{
    if (std::find(m_views.begin(), m_views.end(), pView) == m_views.end())
        m_views.push_back(pView);
    pView->Attach(this, this);
}

void CTarvelDoc::RemoveView(CView* pView)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), pView), m_views.end());
    // The pane may have been attached to another document since; that link is left alone.
    if (pView->m_pDocument == this)
        pView->Attach(nullptr, nullptr);
}

void CTarvelDoc::UpdateAllViews(CView* pSender)
{
    // A pane may close another while updating; walk a copy.
    const std::vector<CView*> views = m_views;
    // Each view is looked up again before its call, since one removed meanwhile may already be
    // deleted; until then the copied pointer is only compared.
    for (CView* view : views)
        if (view != pSender && std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->OnUpdate(pSender);
}

void CTarvelDoc::SetCurRecipe(RecipeNode* pRecipe, CView* pSender, RcpBookNode* pBook)
{
    m_pCurRecipe = pRecipe;
    m_pCurBook = pRecipe ? nullptr : pBook;
    emit CurrentRecipeChanged();
    UpdateAllViews(pSender);
}

void CTarvelDoc::PrepareEdits()
{
    if (!m_pEdit) {
        m_pEdit = std::make_unique<CollectionEdit>(m_books);
        m_pEdit->SetHeld(m_nHolds > 0);
        m_pEdit->SetRecorder(m_pRecorder);
        // A look at every text: here, where a file is read, rather than at
        // the first rename on the window thread.
        m_pEdit->LinkHolders();
    }
}

void CTarvelDoc::SetRecorder(CollectionRecorder* pRecorder)
{
    m_pRecorder = pRecorder;
    if (m_pEdit)
        m_pEdit->SetRecorder(pRecorder);
}

CollectionModel* CTarvelDoc::GetModel()
{
    if (m_pModel)
        return m_pModel.get();
    PrepareEdits();
    m_pModel = std::make_unique<CollectionModel>(*m_pEdit);
    CollectionModel* model = m_pModel.get();
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &CTarvelDoc::ForgetRemovedCurrent);
    // The loss is announced only once the rows are gone, so panes that react do not read the model
    // in mid-removal. Connected ahead of the RecordsChanged relay, this runs first.
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!m_bLostCurrent)
            return;
        m_bLostCurrent = false;
        emit CurrentRecipeChanged();
        UpdateAllViews(nullptr);
    });
    // One edit may raise the count more than once, here and in SetModifiedFlag, so it shows that
    // something changed, not how often.
    connect(this, &CTarvelDoc::RecordsChanged, this, [this] { ++m_nChanges; });
    connect(model, &QAbstractItemModel::rowsInserted, this, &CTarvelDoc::RecordsChanged);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &CTarvelDoc::RecordsChanged);
    connect(model, &QAbstractItemModel::rowsMoved, this, &CTarvelDoc::RecordsChanged);
    connect(model, &QAbstractItemModel::dataChanged, this, &CTarvelDoc::RecordsChanged);
    connect(model, &QAbstractItemModel::layoutChanged, this, &CTarvelDoc::RecordsChanged);
    connect(model, &QAbstractItemModel::modelReset, this, &CTarvelDoc::RecordsChanged);
    return model;
}

void CTarvelDoc::ForgetRemovedCurrent(const QModelIndex& parent, int first, int last)
{
    // The record is still there while its rows are about to go.
    if (m_pCurRecipe && m_pModel->RowsHold(parent, first, last, m_pCurRecipe)) {
        m_pCurRecipe = nullptr;
        m_bLostCurrent = true;
    }
    const CollectionFolder* book = m_pCurBook ? m_pModel->Edit().FolderOf(m_pCurBook) : nullptr;
    const CollectionFolder* folder = m_pModel->Folder(parent);
    for (int row = first; book && folder && row <= last; ++row) {
        const CollectionFolder* removed = folder->ChapterAt(row);
        if (removed && book->IsIn(removed)) {
            m_pCurBook = nullptr;
            m_bLostCurrent = true;
            break;
        }
    }
}

void CTarvelDoc::ResetRecords()
{
    const bool hadCurrent = m_pCurRecipe != nullptr || m_pCurBook != nullptr;
    m_pCurRecipe = nullptr;
    m_pCurBook = nullptr;
    // Its steps name records that are gone.
    m_pHistory->clear();
    if (m_pEdit)
        m_pEdit->Reset();
    if (hadCurrent) {
        emit CurrentRecipeChanged();
        UpdateAllViews(nullptr);
    }
}

bool CTarvelDoc::ReloadRecords(std::unique_ptr<RcpBookList> read)
{
    if (IsHeld() || !read)
        return false;
    PrepareEdits();
    // The recorder hears of the file as the new start, not of every row the
    // reading changed on the way.
    m_pEdit->SetRecorder(nullptr);
    auto step = std::make_unique<ReloadStep>(*m_pEdit, std::move(read));
    // A file read again as it was is no step to undo.
    const bool unchanged = step->ChangesNothing();
    const bool done = unchanged || PushStep(std::move(step));
    m_pEdit->SetRecorder(m_pRecorder);
    if (!done)
        return false;
    if (unchanged) {
        SetModifiedFlag(false);
        return true;
    }
    m_pEdit->ReportReread();
    SetModifiedFlag(false);
    // The current recipe may have taken the texts read.
    emit CurrentRecipeChanged();
    UpdateAllViews(nullptr);
    return true;
}

// Only addresses are compared: pRecipe itself is not read, so it may point to a record already
// deleted.
bool CTarvelDoc::ContainsRecipe(const RecipeNode* pRecipe) const
{
    if (!pRecipe)
        return false;
    // Chapters nest to any depth: walk them with a stack of our own.
    std::vector<const RcpBook*> pending;
    for (const RcpBookNode* b = m_books.m_pHead; b; b = b->m_pNext)
        pending.push_back(b);
    while (!pending.empty()) {
        const RcpBook* book = pending.back();
        pending.pop_back();
        for (const RecipeNode* r = book->m_recipes.m_pHead; r; r = r->m_pNext)
            if (r == pRecipe)
                return true;
        for (const RcpBookNode* c = book->m_chapters.m_pHead; c; c = c->m_pNext)
            pending.push_back(c);
    }
    return false;
}
