#include "app/ChildFrame.h"

#include "app/BookPrinting.h"
#include "app/RecipeTransfer.h"
#include "commands/CommandRouter.h"
#include "cook/CookModeWindow.h"
#include "cook/CookRecipe.h"
#include "document/CollectionModel.h"
#include "document/TarvelDoc.h"
#include "edit/BookDetailsDlg.h"
#include "history/ChangeExtrasStep.h"
#include "recipeview/RecipeView.h"
#include "recipeview/ServingsBar.h"
#include "res/CommandIds.h"
#include "res/Icons.h"
#include "res/StringTable.h"
#include "tree/LeftView.h"
#include "tree/TreeFilter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMdiArea>
#include <QSplitter>
#include <QTimer>

#include <algorithm>

CChildFrame::CChildFrame(CTarvelDoc* pDoc, QWidget* parent)
    : QMdiSubWindow(parent), m_pDocument(pDoc)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowIcon(AppIcon());
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pSplitter->setChildrenCollapsible(false);
    m_pTree = new CLeftView;
    m_pFilter = new CTreeFilter(m_pTree, m_pSplitter);
    m_pRecipe = new CRecipeView(m_pSplitter);
    m_pSplitter->addWidget(m_pFilter);
    m_pSplitter->addWidget(m_pRecipe);
    m_pSplitter->setStretchFactor(0, 1);
    m_pSplitter->setStretchFactor(1, 2);
    setWidget(m_pSplitter);
    pDoc->AddView(m_pTree);
    pDoc->AddView(m_pRecipe);
    m_pActivePane = m_pTree;

    m_focusConnection = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (!now || m_bDestroying)
            return;
        QWidget* const before = m_pActivePane;
        if (now == m_pTree || m_pTree->isAncestorOf(now))
            m_pActivePane = m_pTree;
        else if (now == m_pRecipe || m_pRecipe->isAncestorOf(now))
            m_pActivePane = m_pRecipe;
        if (m_pActivePane != before)
            emit CommandStateChanged();
    });
    connect(m_pTree, &CLeftView::SelectionChanged, this, &CChildFrame::CommandStateChanged);
    connect(pDoc, &CTarvelDoc::ModifiedChanged, this, &CChildFrame::CommandStateChanged);
    connect(pDoc, &CTarvelDoc::RecordsChanged, this, &CChildFrame::CommandStateChanged);
    BindCommands();
    UpdateTitle();

    // Ctrl+F anywhere in this window puts the cursor in the tree's filter.
    auto* filter = new QAction(this);
    filter->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    filter->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    filter->setStatusTip(LoadString(ID_FILTER_TREE).section(QLatin1Char('\n'), 0, 0));
    connect(filter, &QAction::triggered, m_pFilter, &CTreeFilter::FocusField);
    addAction(filter);
}

CChildFrame::~CChildFrame()
{
    // The panes go down after this frame's own part: nothing they say then
    // may reach it.
    m_bDestroying = true;
    EndSplitTracking(true);
    disconnect(m_focusConnection);
    disconnect(m_pTree, nullptr, this, nullptr);
    DetachPanes();
}

void CChildFrame::DetachPanes()
{
    if (!m_pDocument)
        return;
    disconnect(m_pDocument, nullptr, this, nullptr);
    m_pDocument->RemoveView(m_pTree);
    m_pDocument->RemoveView(m_pRecipe);
    m_pDocument = nullptr;
}

QList<int> CChildFrame::InitialColumnWidths(int cx)
{
    return {cx / 3, (2 * cx) / 3};
}

void CChildFrame::BindCommands()
{
    OnCommand(ID_ADD_BOOK, [this] { m_pTree->OnAddBook(); });
    OnCommand(ID_ADD_CHAPTER, [this] { m_pTree->OnAddChapter(); });
    OnCommand(ID_ADD_RECIPE, [this] { m_pTree->OnAddRecipe(); });
    OnCommand(ID_MODIFY_ITEM, [this] { m_pTree->OnModifyItem(); });
    OnCommand(ID_DELETE_ITEM, [this] { m_pTree->OnDeleteItem(); });
    OnCommand(ID_MOVE_UP, [this] { m_pTree->OnMoveUp(); });
    OnCommand(ID_MOVE_DOWN, [this] { m_pTree->OnMoveDown(); });
    for (int id : {ID_ADD_CHAPTER, ID_ADD_RECIPE, ID_MODIFY_ITEM, ID_DELETE_ITEM, ID_MOVE_UP, ID_MOVE_DOWN})
        OnUpdateCommand(id, [this](CCmdUI& ui) { ui.Enable(m_pTree->HasSelection()); });
    OnCommand(ID_BOOK_DETAILS, [this] { OnBookDetails(); });
    OnUpdateCommand(ID_BOOK_DETAILS, [this](CCmdUI& ui) {
        ui.Enable(SelectedBook() && m_pDocument && !m_pDocument->IsHeld());
    });

    // The printed cookbook: the selected book or chapter, or the whole collection.
    OnCommand(ID_PRINT_BOOK, [this] { BookPrinting::Print(*this); });
    OnCommand(ID_PREVIEW_BOOK, [this] { BookPrinting::Preview(*this); });
    OnCommand(ID_EXPORT_PDF, [this] { BookPrinting::ExportPdf(*this); });

    // Other programs' recipes in as new books, and out for the selection.
    OnCommand(ID_IMPORT, [this] { RecipeTransfer::ImportFiles(*this); });
    OnCommand(ID_IMPORT_WEB, [this] { RecipeTransfer::ImportWebPage(*this); });
    OnCommand(ID_IMPORT_FOLDER, [this] { RecipeTransfer::ImportFolder(*this); });
    for (int id : {ID_IMPORT, ID_IMPORT_WEB, ID_IMPORT_FOLDER})
        OnUpdateCommand(id, [this](CCmdUI& ui) { ui.Enable(m_pDocument && !m_pDocument->IsHeld()); });
    OnCommand(ID_EXPORT_MMF, [this] { RecipeTransfer::ExportMealMaster(*this); });
    OnCommand(ID_EXPORT_JSONLD, [this] { RecipeTransfer::ExportJsonLd(*this); });
    OnCommand(ID_EXPORT_MARKDOWN, [this] { RecipeTransfer::ExportMarkdown(*this); });
    OnCommand(ID_EXPORT_HTML, [this] { RecipeTransfer::ExportWebBook(*this); });
    for (int id : {ID_EXPORT_MMF, ID_EXPORT_JSONLD, ID_EXPORT_MARKDOWN, ID_EXPORT_HTML})
        OnUpdateCommand(id, [this](CCmdUI& ui) { ui.Enable(m_pDocument && m_pDocument->m_books.m_pHead); });

    // Save As Text and the item half of Cut and Copy are posted to the tree;
    // they are offered only while the tree takes them, and the tree checks
    // them again when the posted command comes to run.
    OnCommand(ID_SAVE_AS_TEXT, [this] { PostToTree(ID_SAVE_AS_TEXT); });
    OnUpdateCommand(ID_SAVE_AS_TEXT, [this](CCmdUI& ui) {
        ui.Enable(m_pTree->HasSelection() && m_pTree->HasHandler(ID_SAVE_AS_TEXT));
    });
    for (int id : {ID_COPY_ITEM, ID_CUT_ITEM}) {
        OnCommand(id, [this, id] {
            RunRecipePaneCommand(ID_COPY_RECIPE_TEXT);
            if (m_pTree->HasHandler(id))
                PostToTree(id);
        });
        OnUpdateCommand(id, [this, id](CCmdUI& ui) {
            ui.Enable(m_pRecipe->HasHandler(ID_COPY_RECIPE_TEXT) || m_pTree->HasHandler(id));
        });
    }
    if (m_pRecipe->HasHandler(ID_COPY_RECIPE_TEXT))
        OnCommand(ID_COPY_RECIPE_TEXT, [this] { RunRecipePaneCommand(ID_COPY_RECIPE_TEXT); });
    // Printing works from the tree pane too, on this frame's recipe pane.
    OnCommand(ID_PAGE_SETUP, [this] { m_pRecipe->OnPageSetup(); });
    OnCommand(ID_FILE_PRINT, [this] { m_pRecipe->OnFilePrint(); });
    OnCommand(ID_FILE_PRINT_PREVIEW, [this] { m_pRecipe->OnFilePrintPreview(); });

    OnCommand(ID_COOK_MODE, [this] { OnCookMode(); });
    OnUpdateCommand(ID_COOK_MODE, [this](CCmdUI& ui) { ui.Enable(m_pDocument && m_pDocument->m_pCurRecipe); });

    OnCommand(ID_NEXT_PANE, [this] { SwitchPane(); });
    OnCommand(ID_PREV_PANE, [this] { SwitchPane(); });
    OnCommand(ID_WINDOW_SPLIT, [this] { StartSplitTracking(); });
}

void CChildFrame::OnCookMode()
{
    const Recipe* recipe = m_pDocument ? m_pDocument->m_pCurRecipe : nullptr;
    if (!recipe)
        return;
    // The recipe as this window's recipe pane shows it: its servings and units.
    CCookModeWindow::Open(window(), CookRecipe::Build(*recipe, m_pRecipe->GetServingsBar()->Options()));
}

RcpBookNode* CChildFrame::SelectedBook() const
{
    const QModelIndex item = m_pTree->GetSelectedItem();
    return CLeftView::IsBookItem(item) || CLeftView::IsChapterItem(item) ? CLeftView::GetBookRecord(item) : nullptr;
}

void CChildFrame::OnBookDetails()
{
    RcpBookNode* book = SelectedBook();
    if (!book || !m_pDocument || m_pDocument->IsHeld())
        return;
    const RcpBookExtras none;
    CBookDetailsDlg dialog(book->m_strName, book->GetExtras() ? *book->GetExtras() : none, window());
    const QPointer<CChildFrame> self(this);
    if (dialog.exec() != QDialog::Accepted || !self || !m_pDocument)
        return;
    // A reload waits for the dialog, but the book may have gone meanwhile
    // all the same; it is looked up again before it is touched.
    CollectionEdit& edit = m_pDocument->GetModel()->Edit();
    if (!edit.FolderOf(book))
        return;
    if (m_pDocument->PushStep(std::make_unique<ChangeExtrasStep>(edit, book, dialog.Extras())))
        m_pDocument->UpdateAllViews(nullptr);
}

void CChildFrame::PostToTree(int id)
{
    // Runs after the current command has finished, like a posted message, and
    // only if the tree and its document still take the command by then.
    QPointer<CLeftView> tree = m_pTree;
    QTimer::singleShot(0, tree, [tree, id] {
        if (tree)
            CommandRouter::Execute(id, {tree.data(), tree->GetDocument()});
    });
}

void CChildFrame::RunRecipePaneCommand(int id)
{
    if (m_pRecipe->HasHandler(id))
        m_pRecipe->RunHandler(id);
}

CommandTarget* CChildFrame::GetActivePane() const
{
    if (m_pActivePane == m_pRecipe)
        return m_pRecipe;
    return m_pTree;
}

QWidget* CChildFrame::GetActivePaneWidget() const
{
    return m_pActivePane == m_pRecipe ? static_cast<QWidget*>(m_pRecipe) : static_cast<QWidget*>(m_pTree);
}

void CChildFrame::SetActivePane(QWidget* pane)
{
    if (pane == m_pTree || pane == m_pRecipe) {
        const bool changed = m_pActivePane != pane;
        m_pActivePane = pane;
        pane->setFocus(Qt::OtherFocusReason);
        if (changed)
            emit CommandStateChanged();
    }
}

void CChildFrame::SwitchPane()
{
    SetActivePane(GetActivePaneWidget() == m_pTree ? static_cast<QWidget*>(m_pRecipe)
                                                   : static_cast<QWidget*>(m_pTree));
}

void CChildFrame::InitialUpdate()
{
    m_pTree->OnInitialUpdate();
    m_pRecipe->OnInitialUpdate();
}

void CChildFrame::ActivateFrame()
{
    showMaximized();
    if (mdiArea())
        mdiArea()->setActiveSubWindow(this);
    GetActivePaneWidget()->setFocus(Qt::ActiveWindowFocusReason);
}

void CChildFrame::Activate()
{
    // Chosen from the window list: the frame keeps its size and place; only
    // a minimized one comes back to where it was.
    if (isMinimized())
        showNormal();
    if (mdiArea())
        mdiArea()->setActiveSubWindow(this);
    GetActivePaneWidget()->setFocus(Qt::ActiveWindowFocusReason);
}

void CChildFrame::SetWindowNumber(int nWindow)
{
    m_nWindow = nWindow;
    UpdateTitle();
}

void CChildFrame::UpdateTitle()
{
    if (!m_pDocument)
        return;
    QString title = m_pDocument->GetTitle();
    if (m_nWindow > 0)
        title += QStringLiteral(":%1").arg(m_nWindow);
    setWindowTitle(title);
}

void CChildFrame::DestroyWithoutAsking()
{
    m_bDestroying = true;
    EndSplitTracking(true);
    disconnect(m_focusConnection);
    DetachPanes();
    hide();
}

void CChildFrame::changeEvent(QEvent* event)
{
    // Maximizing, restoring or rearranging the frame hides it for a moment,
    // and the focus leaves the pane the user was in; the active pane stays
    // what it was and gets the focus back.
    const QPointer<QWidget> active = m_pActivePane;
    QMdiSubWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || m_bDestroying)
        return;
    if (active && active != m_pActivePane) {
        m_pActivePane = active;
        QWidget* focus = QApplication::focusWidget();
        if (focus && isAncestorOf(focus))
            active->setFocus(Qt::OtherFocusReason);
    }
    emit WindowStateChanged();
}

void CChildFrame::closeEvent(QCloseEvent* event)
{
    if (m_bDestroying || !m_pDocument) {
        event->accept();
        return;
    }
    // Closing may ask to save the document; that is for later, once this
    // close is over. The window goes through DestroyWithoutAsking.
    event->ignore();
    emit CloseRequested(this);
}

void CChildFrame::showEvent(QShowEvent* event)
{
    QMdiSubWindow::showEvent(event);
    if (!m_bSized) {
        m_bSized = true;
        m_pSplitter->setSizes(InitialColumnWidths(m_pSplitter->width()));
    }
}

QList<int> CChildFrame::SplitSizesAt(int x, int nTotal, int nHandle)
{
    // The divider's middle goes to x; each pane keeps at least one pixel.
    const int left = std::clamp(x - nHandle / 2, 1, std::max(1, nTotal - 1));
    return {left, std::max(1, nTotal - left)};
}

void CChildFrame::StartSplitTracking()
{
    // The divider follows the mouse and the arrow keys; a click or Enter
    // keeps it where it is, Escape puts it back.
    if (m_bTrackingSplit)
        return;
    if (!m_bAwaitingRelease)
        qApp->installEventFilter(this);
    m_bAwaitingRelease = false;
    m_bTrackingSplit = true;
    m_splitBefore = m_pSplitter->sizes();
    setFocus(Qt::OtherFocusReason);
    // Moves of the mouse with no button held come only with tracking on.
    m_bSplitterTracked = m_pSplitter->hasMouseTracking();
    m_pSplitter->setMouseTracking(true);
    // The menu the command came from still holds the mouse until it has
    // closed; the splitter takes it once the command is over.
    QTimer::singleShot(0, m_pSplitter, [this] { GrabMouseForSplit(); });
    GrabMouseForSplit();
}

void CChildFrame::GrabMouseForSplit()
{
    if (!m_bTrackingSplit)
        return;
    m_pSplitter->grabMouse(Qt::SplitHCursor);
    // The pointer starts on the divider, so that it does not jump.
    const QList<int> sizes = m_pSplitter->sizes();
    if (!sizes.isEmpty() && m_pSplitter->isVisible()) {
        const QPoint divider(sizes[0] + m_pSplitter->handleWidth() / 2, m_pSplitter->height() / 2);
        QCursor::setPos(m_pSplitter->mapToGlobal(divider));
    }
}

void CChildFrame::EndSplitTracking(bool keep)
{
    if (!m_bTrackingSplit)
        return;
    m_bTrackingSplit = false;
    // After a click the filter stays for the button's release, which
    // belongs to the click and not to whatever lies under the mouse.
    if (!m_bAwaitingRelease)
        qApp->removeEventFilter(this);
    m_pSplitter->releaseMouse();
    m_pSplitter->setMouseTracking(m_bSplitterTracked);
    if (!keep)
        m_pSplitter->setSizes(m_splitBefore);
    if (!m_bDestroying)
        GetActivePaneWidget()->setFocus();
}

void CChildFrame::MoveSplitTo(int x)
{
    const QList<int> sizes = m_pSplitter->sizes();
    if (sizes.size() != 2)
        return;
    m_pSplitter->setSizes(SplitSizesAt(x, sizes[0] + sizes[1], m_pSplitter->handleWidth()));
}

bool CChildFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (m_bAwaitingRelease && event->type() == QEvent::MouseButtonRelease) {
        m_bAwaitingRelease = false;
        if (!m_bTrackingSplit)
            qApp->removeEventFilter(this);
        return true;
    }
    if (!m_bTrackingSplit)
        return QMdiSubWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        const QList<int> sizes = m_pSplitter->sizes();
        const int step = 8;
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const int delta = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Left ? -step : step;
            if (sizes.size() == 2 && sizes[0] + delta > 0 && sizes[1] - delta > 0)
                m_pSplitter->setSizes({sizes[0] + delta, sizes[1] - delta});
            return true;
        }
        case Qt::Key_Escape:
            EndSplitTracking(false);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            EndSplitTracking(true);
            return true;
        default:
            return true;
        }
    }
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        return true;
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress: {
        // Taken where it is first seen (the window, as a rule), so that no
        // pane sees it; a second sight of the same move changes nothing.
        auto* mouse = static_cast<QMouseEvent*>(event);
        MoveSplitTo(m_pSplitter->mapFromGlobal(mouse->globalPosition().toPoint()).x());
        if (event->type() == QEvent::MouseButtonPress) {
            m_bAwaitingRelease = true;
            EndSplitTracking(true);
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true;
    default:
        return QMdiSubWindow::eventFilter(watched, event);
    }
}
