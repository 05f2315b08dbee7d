#include "app/MainFrame.h"

#include "document/BackgroundWork.h"
#include "app/ChildFrame.h"
#include "app/ContextMenuKey.h"
#include "app/FileProgressBar.h"
#include "app/InputBlocker.h"
#include "settings/FramePlacement.h"
#include "app/LockKeyState.h"
#include "app/ShoppingListDock.h"
#include "recipeview/ServingsBar.h"
#include "shopping/ShoppingPane.h"
#include "settings/AppSettings.h"
#include "settings/RecentFileList.h"
#include "document/CollectionModel.h"
#include "document/TarvelDoc.h"
#include "find/RecipeTags.h"
#include "model/RecipeLinks.h"
#include "recipeview/RecipeView.h"
#include "tree/LeftView.h"
#include "tree/TreeFilter.h"
#include "options/DlgSettings.h"
#include "res/CommandIds.h"
#include "res/Icons.h"
#include "res/MenuTables.h"
#include "res/MnemonicPicker.h"
#include "res/StringTable.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDockWidget>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QWindow>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <functional>

// Edit keys belong to the text panes themselves; the frame leaves them alone so
// that they do nothing while the tree pane has the focus.
static bool IsPaneEditKey(int id)
{
    return id == ID_EDIT_COPY || id == ID_EDIT_CUT || id == ID_EDIT_PASTE;
}

CMainFrame::CMainFrame(CommandTarget* pApp, const RecentFileList& recentFiles)
    : m_pApp(pApp), m_recentFiles(recentFiles)
{
    setWindowTitle(LoadString(IDR_MAINFRAME));
    setWindowIcon(AppIcon());
    setAcceptDrops(true);
    FileWorkHost::SetCurrent(this);

    m_pMdiArea = new QMdiArea(this);
    m_pMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_pMdiArea);
    connect(m_pMdiArea, &QMdiArea::subWindowActivated, this, [this] { OnSubWindowActivated(); });

    OnCommand(ID_WINDOW_NEW, [this] {
        if (CChildFrame* frame = ActiveChildFrame())
            CreateChildFrame(frame->GetDocument());
    });
    OnCommand(ID_WINDOW_CASCADE, [this] { CascadeFrames(); });
    OnCommand(ID_WINDOW_TILE_HORZ, [this] { m_pMdiArea->tileSubWindows(); });
    OnCommand(ID_WINDOW_ARRANGE, [this] { ArrangeIcons(); });
    for (int id : {ID_WINDOW_NEW, ID_WINDOW_CASCADE, ID_WINDOW_TILE_HORZ, ID_WINDOW_ARRANGE})
        OnUpdateCommand(id, [this](CCmdUI& ui) { ui.Enable(ActiveChildFrame() != nullptr); });
    OnCommand(ID_VIEW_TOOLBAR, [this] { m_pToolBar->setVisible(!m_pToolBar->isVisible()); });
    OnUpdateCommand(ID_VIEW_TOOLBAR, [this](CCmdUI& ui) { ui.SetCheck(m_pToolBar->isVisible()); });
    OnCommand(ID_VIEW_STATUS_BAR, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    OnUpdateCommand(ID_VIEW_STATUS_BAR, [this](CCmdUI& ui) { ui.SetCheck(statusBar()->isVisible()); });
    OnCommand(ID_OPTIONS, [this] { OnOptions(); });
    OnCommand(ID_BOOK_FOLLOW_ON, [] {
        AppSettings& settings = GetAppSettings();
        settings.m_bCookbookFollowOn = !settings.m_bCookbookFollowOn;
    });
    OnUpdateCommand(ID_BOOK_FOLLOW_ON, [](CCmdUI& ui) { ui.SetCheck(GetAppSettings().m_bCookbookFollowOn); });

    CreateActions();
    // The shopping list is the program's, not a collection's: its pane is
    // on every route while it has the focus, for its Undo and Redo.
    m_pShopping = new ShoppingListDock(
        this, [this] { return ChildFrames(); }, [this](const QString& line) { statusBar()->showMessage(line); });
    connect(&m_pShopping->List(), &ShoppingList::Changed, this, [this] { RequestCommandUIUpdate(); });
    connect(m_pShopping->Dock(), &QDockWidget::visibilityChanged, this, [this] { RequestCommandUIUpdate(); });
    OnCommand(ID_VIEW_SHOPPING_LIST, [this] { m_pShopping->Toggle(); });
    OnUpdateCommand(ID_VIEW_SHOPPING_LIST, [this](CCmdUI& ui) { ui.SetCheck(m_pShopping->IsShown()); });
    OnCommand(ID_ADD_TO_SHOPPING_LIST, [this] { m_pShopping->Add(ActiveChildFrame()); });
    OnUpdateCommand(ID_ADD_TO_SHOPPING_LIST, [this](CCmdUI& ui) { ui.Enable(m_pShopping->CanAdd(ActiveChildFrame())); });
    MnemonicPicker titles128;
    for (const MenuItem& popup : MainMenu128())
        m_menus128.push_back(BuildMenu(popup, titles128));
    MnemonicPicker titles129;
    for (const MenuItem& popup : MainMenu129())
        m_menus129.push_back(BuildMenu(popup, titles129));
    CreateToolBar();
    CreateStatusBar();
    ShowMenuFor(false);
    ApplyStoredPlacement();

    // Command states are refreshed when something they depend on changes:
    // focus and active pane, active window, clipboard, the frames' selection
    // and modified flags (through CreateChildFrame), and after each command.
    connect(qApp, &QApplication::focusChanged, this, [this] { RequestCommandUIUpdate(); });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this] { RequestCommandUIUpdate(); });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { RequestCommandUIUpdate(); });

    // The lock keys tell nobody when they change: their lights are polled.
    auto* lockLights = new QTimer(this);
    lockLights->setInterval(150);
    connect(lockLights, &QTimer::timeout, this, [this] { UpdateLockIndicators(); });
    lockLights->start();
    new ContextMenuKey(this);
    UpdateCommandUI();
}

CMainFrame::~CMainFrame()
{
    // Focus and windows change, and the frames go, while the widgets below go
    // down after this; nobody here listens any more by then.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
    disconnect(m_pMdiArea, nullptr, this, nullptr);
    for (QMdiSubWindow* window : m_pMdiArea->subWindowList())
        disconnect(window, nullptr, this, nullptr);
}

void CMainFrame::CreateActions()
{
    std::vector<int> ids;
    std::function<void(const MenuItem&)> collect = [&ids, &collect](const MenuItem& popup) {
        for (const MenuItem& item : popup.items) {
            ids.push_back(item.id);
            collect(item);
        }
    };
    for (const auto& popup : MainMenu128())
        collect(popup);
    for (const auto& popup : MainMenu129())
        collect(popup);
    for (int id : Toolbar128())
        ids.push_back(id);
    for (int id : ids)
        if (id != 0)
            Action(id);

    std::map<int, QList<QKeySequence>> keys;
    for (const Accelerator& acc : Accelerators128())
        if (!IsPaneEditKey(acc.id))
            keys[acc.id].append(acc.keys);
    for (const auto& [id, sequences] : keys)
        Action(id)->setShortcuts(sequences);
}

QAction* CMainFrame::Action(int id)
{
    auto it = m_actions.find(id);
    if (it != m_actions.end())
        return it->second;
    auto* action = new QAction(this);
    action->setStatusTip(CommandPrompt(id));
    const QString tip = CommandTooltip(id);
    if (!tip.isEmpty())
        action->setToolTip(tip);
    action->setIcon(ToolbarIcon(id));
    action->setIconVisibleInMenu(false);
    action->setShortcutContext(Qt::WindowShortcut);
    if (id == ID_VIEW_TOOLBAR || id == ID_VIEW_STATUS_BAR || id == ID_BOOK_FOLLOW_ON || id == ID_VIEW_SHOPPING_LIST)
        action->setCheckable(true);
    connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    addAction(action);
    m_actions[id] = action;
    return action;
}

QAction* CMainFrame::FindAction(int id) const
{
    const auto it = m_actions.find(id);
    return it != m_actions.end() ? it->second : nullptr;
}

QMenu* CMainFrame::BuildMenu(const MenuItem& popup, MnemonicPicker& titles)
{
    auto* menu = new QMenu(titles.Mark(popup.Text()), this);
    // An entry's action may have its text, and its letter, from the other
    // menu bar's popup already: those letters are taken first.
    MnemonicPicker letters;
    auto shared = [this](const MenuItem& item) {
        const QAction* action = FindAction(item.id);
        return item.id != ID_FILE_MRU_FILE1 && action && MnemonicPicker::Plain(action->text()) == item.Text();
    };
    for (const MenuItem& item : popup.items)
        if (!item.IsSeparator() && shared(item))
            letters.Mark(FindAction(item.id)->text());
    QAction* recentPlaceholder = nullptr;
    for (const MenuItem& item : popup.items) {
        if (item.IsPopup()) {
            menu->addMenu(BuildMenu(item, letters));
        } else if (item.IsSeparator()) {
            menu->addSeparator();
        } else if (item.id == ID_FILE_MRU_FILE1) {
            // Stands in for the recent files while there are none.
            recentPlaceholder = menu->addAction(letters.Mark(item.Text()));
            recentPlaceholder->setEnabled(false);
            recentPlaceholder->setObjectName(QStringLiteral("recentPlaceholder"));
        } else {
            QAction* action = Action(item.id);
            if (!shared(item))
                action->setText(letters.Mark(item.Text()));
            menu->addAction(action);
        }
    }
    const bool isWindowMenu = std::any_of(popup.items.begin(), popup.items.end(),
                                          [](const MenuItem& i) { return i.id == ID_WINDOW_NEW; });
    connect(menu, &QMenu::aboutToShow, this, [this, menu, recentPlaceholder, isWindowMenu] {
        if (recentPlaceholder)
            FillRecentFiles(menu);
        if (isWindowMenu)
            FillWindowList(menu);
        UpdateCommandUI();
    });
    return menu;
}

void CMainFrame::FillRecentFiles(QMenu* menu)
{
    QAction* placeholder = menu->findChild<QAction*>(QStringLiteral("recentPlaceholder"), Qt::FindDirectChildrenOnly);
    if (!placeholder)
        return;
    for (int i = 0; i < 4; ++i)
        menu->removeAction(Action(ID_FILE_MRU_FILE1 + i));
    const RecentFileList& recent = m_recentFiles;
    placeholder->setVisible(recent.Files().isEmpty());
    for (int i = 0; i < recent.Files().size() && i < 4; ++i) {
        QAction* action = Action(ID_FILE_MRU_FILE1 + i);
        action->setText(recent.MenuText(i));
        menu->insertAction(placeholder, action);
    }
}

void CMainFrame::FillWindowList(QMenu* menu)
{
    for (QAction* action : m_windowListActions) {
        menu->removeAction(action);
        action->deleteLater();
    }
    m_windowListActions.clear();
    const auto frames = ChildFrames();
    if (frames.empty())
        return;
    m_windowListActions.push_back(menu->addSeparator());
    CChildFrame* active = ActiveChildFrame();
    int number = 1;
    for (CChildFrame* frame : frames) {
        QString title = frame->windowTitle();
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* action = menu->addAction(QStringLiteral("&%1 %2").arg(number++).arg(title));
        action->setCheckable(true);
        action->setChecked(frame == active);
        connect(action, &QAction::triggered, frame, [frame] { frame->Activate(); });
        m_windowListActions.push_back(action);
    }
}

void CMainFrame::CreateToolBar()
{
    m_pToolBar = new QToolBar(QStringLiteral("Toolbar"), this);
    m_pToolBar->setObjectName(QStringLiteral("mainToolBar"));
    m_pToolBar->setMovable(false);
    m_pToolBar->setFloatable(false);
    m_pToolBar->setIconSize(QSize(16, 16));
    m_pToolBar->toggleViewAction()->setVisible(false);
    for (int id : Toolbar128()) {
        if (id == 0)
            m_pToolBar->addSeparator();
        else
            m_pToolBar->addAction(Action(id));
    }
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
    setContextMenuPolicy(Qt::NoContextMenu);
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    m_strStatusIdle = LoadString(IDS_IDLE_MESSAGE);
    // A menu's or a button's prompt gives way to what the window is doing.
    connect(bar, &QStatusBar::messageChanged, this, [this, bar](const QString& message) {
        if (message.isEmpty())
            bar->showMessage(m_strStatusIdle);
    });
    m_pFileProgress = new FileProgressBar(bar);
    bar->addPermanentWidget(m_pFileProgress);
    for (int id : {IDS_INDICATOR_CAPS, IDS_INDICATOR_NUM, IDS_INDICATOR_SCRL}) {
        auto* label = new QLabel(LoadString(id), bar);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("SCRLW")));
        label->setEnabled(false);
        bar->addPermanentWidget(label);
        m_lockLabels.push_back(label);
    }
    bar->showMessage(m_strStatusIdle);
}

void CMainFrame::UpdateLockIndicators()
{
    // A lock that is off, or that cannot be asked about, shows its name dimmed.
    const LockKeyState state = LockKeyState::Query();
    const bool on[] = {state.caps, state.num, state.scroll};
    for (size_t i = 0; i < m_lockLabels.size() && i < 3; ++i)
        m_lockLabels[i]->setEnabled(state.known && on[i]);
}

void CMainFrame::ShowMenuFor(bool documentOpen)
{
    const int wanted = documentOpen ? 129 : 128;
    if (m_nShownMenu == wanted)
        return;
    m_nShownMenu = wanted;
    QMenuBar* bar = menuBar();
    bar->clear();
    for (QMenu* menu : documentOpen ? m_menus129 : m_menus128)
        bar->addMenu(menu);
}

void CMainFrame::RunFileWork(const QString& caption, BackgroundWork& work, const std::function<void()>& job,
                             bool cancellable)
{
    // The status line says what runs for as long as it runs.
    const QString idle = std::exchange(m_strStatusIdle, caption);
    statusBar()->showMessage(caption);
    m_pFileProgress->Begin(cancellable);
    m_bWorking = true;
    // Windows the user closed meanwhile close once the work and the command
    // that ran it are over.
    std::vector<QPointer<QWidget>> closed;
    const auto end = qScopeGuard([&] {
        m_bWorking = false;
        m_pFileProgress->End();
        m_strStatusIdle = idle;
        statusBar()->showMessage(idle);
        if (!closed.empty())
            QTimer::singleShot(0, this, [this, closed] { CloseWhenIdle(closed); });
    });
    InputBlocker blocker(cancellable ? m_pFileProgress->CancelButton() : nullptr);
    // The connections end with this call, however it ends.
    QObject scope;
    auto cancel = [this, &work] {
        work.Cancel();
        m_pFileProgress->CancelButton()->setEnabled(false);
    };
    connect(&work, &BackgroundWork::ProgressChanged, &scope,
            [this](qint64 done, qint64 total) { m_pFileProgress->SetProgress(done, total); });
    if (cancellable) {
        connect(m_pFileProgress, &FileProgressBar::CancelRequested, &scope, cancel);
        connect(&blocker, &InputBlocker::EscapePressed, &scope, cancel);
    }
    // Closing the main window stops the work where it can be stopped, and
    // then asks about the unsaved changes as ever.
    connect(&blocker, &InputBlocker::CloseRequested, &scope, [&, this](QWidget* window) {
        if (std::find(closed.begin(), closed.end(), window) == closed.end())
            closed.emplace_back(window);
        if (window != this)
            return;
        if (cancellable)
            cancel();
        else
            statusBar()->showMessage(QStringLiteral("Tarvel closes as soon as this is done."));
    });
    work.Run(job);
}

void CMainFrame::CloseWhenIdle(const std::vector<QPointer<QWidget>>& windows)
{
    // Not within a message or dialog that follows the work, nor while more
    // work runs: the closing may end the documents they hold.
    if (m_bWorking || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        QTimer::singleShot(kCloseRetryMs, this, [this, windows] { CloseWhenIdle(windows); });
        return;
    }
    // The main window last: its closing may end the program.
    for (const QPointer<QWidget>& window : windows)
        if (window && window != this)
            window->close();
    if (std::find(windows.begin(), windows.end(), this) != windows.end())
        close();
}

void CMainFrame::ShowAtStartup(bool maximized)
{
    if (StartupShowCommand(SW_SHOWNORMAL, false, maximized) == SW_SHOWMAXIMIZED)
        showMaximized();
    else
        show();
}

CChildFrame* CMainFrame::CreateChildFrame(CTarvelDoc* pDoc)
{
    auto* frame = new CChildFrame(pDoc);
    m_pMdiArea->addSubWindow(frame);
    connect(frame, &QWidget::windowTitleChanged, this, [this] { UpdateFrameTitle(); });
    connect(frame, &CChildFrame::CommandStateChanged, this, [this] { RequestCommandUIUpdate(); });
    connect(frame, &CChildFrame::WindowStateChanged, this, [this] { UpdateFrameTitle(); });
    // Queued, and dropped with the frame if it goes first.
    connect(frame, &CChildFrame::CloseRequested, frame, [this](CChildFrame* f) { OnChildCloseRequested(f); },
            Qt::QueuedConnection);
    connect(frame, &QObject::destroyed, this, [this] { RequestCommandUIUpdate(); });
    // A link may name a recipe of any open collection: the sheet offers the
    // recipes of all of them, the active one's first.
    CLeftView::SetLinkCandidates([self = QPointer<CMainFrame>(this)](const QString& typed, int max) {
        QStringList names;
        if (!self)
            return names;
        std::vector<CTarvelDoc*> docs;
        if (CChildFrame* active = self->ActiveChildFrame())
            docs.push_back(active->GetDocument());
        for (CChildFrame* f : self->ChildFrames()) {
            if (std::find(docs.begin(), docs.end(), f->GetDocument()) == docs.end())
                docs.push_back(f->GetDocument());
        }
        for (CTarvelDoc* doc : docs) {
            if (doc && names.size() < max)
                names += RecipeLinks::Candidates(doc->GetModel()->Edit().Root(), typed, max - int(names.size()));
        }
        names.removeDuplicates();
        return names;
    });
    // The tags field offers the tags of every open collection.
    CLeftView::SetTagCandidates([self = QPointer<CMainFrame>(this)] {
        QStringList tags;
        if (!self)
            return tags;
        std::vector<const RcpBookList*> collections;
        for (CChildFrame* f : self->ChildFrames()) {
            const RcpBookList* books = f->GetDocument() ? &f->GetDocument()->m_books : nullptr;
            if (books && std::find(collections.begin(), collections.end(), books) == collections.end())
                collections.push_back(books);
        }
        for (const TagCount& count : CountTags(collections))
            tags << count.tag;
        return tags;
    });
    // A link may name a recipe of any open collection; the pane looks in its
    // own first.
    frame->GetRecipePane()->SetLinkFinder(
        [this, pDoc](const QString& target) { return FindLinkedRecipe(pDoc, target, true).second != nullptr; });
    WatchLinkedCollections(frame);
    connect(frame->GetRecipePane(), &CRecipeView::RecipeLinkActivated, this,
            [this, frame](const QString& target) { FollowRecipeLink(frame, target); });
    m_pShopping->Watch(pDoc);
    // The list shows its amounts in the units the recipe panes chose last.
    connect(frame->GetRecipePane()->GetServingsBar(), &ServingsBar::Changed, m_pShopping->Pane(),
            &CShoppingPane::OnSettingsChanged);
    frame->InitialUpdate();
    RetitleFrames(pDoc);
    frame->ActivateFrame();
    RequestCommandUIUpdate();
    return frame;
}

std::pair<CTarvelDoc*, RecipeNode*> CMainFrame::FindLinkedRecipe(CTarvelDoc* pDoc, const QString& target,
                                                              bool othersOnly) const
{
    std::vector<CTarvelDoc*> docs{pDoc};
    for (CChildFrame* frame : ChildFrames()) {
        if (std::find(docs.begin(), docs.end(), frame->GetDocument()) == docs.end())
            docs.push_back(frame->GetDocument());
    }
    for (CTarvelDoc* doc : docs) {
        if (!doc || (othersOnly && doc == pDoc))
            continue;
        if (RecipeNode* recipe = RecipeLinks::Resolve(doc->GetModel()->Edit().Root(), target))
            return {doc, recipe};
    }
    return {nullptr, nullptr};
}

void CMainFrame::WatchLinkedCollections(CChildFrame* pFrame)
{
    CRecipeView* pane = pFrame->GetRecipePane();
    CTarvelDoc* doc = pFrame->GetDocument();
    for (CChildFrame* other : ChildFrames()) {
        CTarvelDoc* otherDoc = other->GetDocument();
        if (other == pFrame || !doc || !otherDoc || otherDoc == doc)
            continue;
        CRecipeView* otherPane = other->GetRecipePane();
        connect(otherDoc, &CTarvelDoc::RecordsChanged, pane, &CRecipeView::OnOtherCollectionChanged,
                Qt::UniqueConnection);
        connect(doc, &CTarvelDoc::RecordsChanged, otherPane, &CRecipeView::OnOtherCollectionChanged,
                Qt::UniqueConnection);
        connect(other, &QObject::destroyed, pane, &CRecipeView::OnOtherCollectionChanged, Qt::UniqueConnection);
        connect(pFrame, &QObject::destroyed, otherPane, &CRecipeView::OnOtherCollectionChanged,
                Qt::UniqueConnection);
        // The collection just opened may hold what the other's links name.
        otherPane->OnOtherCollectionChanged();
    }
}

void CMainFrame::FollowRecipeLink(CChildFrame* pFrame, const QString& target)
{
    const auto [doc, recipe] = FindLinkedRecipe(pFrame->GetDocument(), target);
    if (!recipe) {
        QApplication::beep();
        return;
    }
    ShowRecipe(doc, recipe, pFrame);
}

void CMainFrame::ShowRecipe(CTarvelDoc* pDoc, RecipeNode* pRecipe, CChildFrame* pFrame)
{
    const std::vector<CChildFrame*> frames = FramesOf(pDoc);
    if (frames.empty())
        return;
    CChildFrame* frame = pFrame && pFrame->GetDocument() == pDoc ? pFrame : frames.front();
    if (frame != m_pMdiArea->activeSubWindow())
        frame->Activate();
    frame->GetTreeFilter()->EndFilter();
    CLeftView* tree = frame->GetTreePane();
    const QModelIndex item = pDoc->GetModel()->IndexOfRecipe(pRecipe);
    tree->SelectItem(item);
    tree->scrollTo(item);
}

std::vector<CChildFrame*> CMainFrame::ChildFrames() const
{
    std::vector<CChildFrame*> frames;
    for (QMdiSubWindow* window : m_pMdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* frame = qobject_cast<CChildFrame*>(window); frame && !frame->IsBeingDestroyed())
            frames.push_back(frame);
    return frames;
}

std::vector<CChildFrame*> CMainFrame::FramesOf(const CTarvelDoc* pDoc) const
{
    std::vector<CChildFrame*> frames;
    for (CChildFrame* frame : ChildFrames())
        if (frame->GetDocument() == pDoc)
            frames.push_back(frame);
    return frames;
}

void CMainFrame::RetitleFrames(const CTarvelDoc* pDoc)
{
    const auto frames = FramesOf(pDoc);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i]->SetWindowNumber(frames.size() > 1 ? int(i) + 1 : 0);
    UpdateFrameTitle();
}

void CMainFrame::OnChildCloseRequested(CChildFrame* pFrame)
{
    // The frame's own close is over; its document may have gone meanwhile.
    CTarvelDoc* doc = pFrame->GetDocument();
    if (!doc || pFrame->IsBeingDestroyed())
        return;
    if (FramesOf(doc).size() <= 1) {
        emit DocumentCloseRequested(doc);
        return;
    }
    pFrame->DestroyWithoutAsking();
    delete pFrame;
    RetitleFrames(doc);
}

CChildFrame* CMainFrame::ActiveChildFrame() const
{
    auto* frame = qobject_cast<CChildFrame*>(m_pMdiArea->activeSubWindow());
    if (!frame)
        frame = qobject_cast<CChildFrame*>(m_pMdiArea->currentSubWindow());
    return frame && !frame->IsBeingDestroyed() ? frame : nullptr;
}

CommandRouter::Route CMainFrame::CommandRoute() const
{
    CommandRouter::Route route;
    if (m_pShopping && m_pShopping->Dock()->isVisible() && m_pShopping->Pane()->isAncestorOf(QApplication::focusWidget()))
        route.push_back(m_pShopping->Pane());
    if (CChildFrame* frame = ActiveChildFrame()) {
        route.push_back(frame->GetActivePane());
        route.push_back(frame->GetDocument());
        route.push_back(frame);
    }
    route.push_back(this);
    route.push_back(m_pApp);
    return route;
}

CCmdUI CMainFrame::CommandState(int id) const
{
    return CommandRouter::QueryState(id, CommandRoute());
}

bool CMainFrame::ExecuteCommand(int id)
{
    return ExecuteCommand(id, CommandRoute());
}

bool CMainFrame::ExecuteCommand(int id, const CommandRouter::Route& route)
{
    const bool ran = CommandRouter::Execute(id, route);
    if (!m_bClosingForGood)
        RequestCommandUIUpdate();
    return ran;
}

CommandRouter::Route CMainFrame::RouteTail() const
{
    return {m_pApp};
}

void CMainFrame::RequestCommandUIUpdate()
{
    // One refresh for a burst of changes, once the current event is done.
    if (m_bCommandUIPending)
        return;
    m_bCommandUIPending = true;
    QMetaObject::invokeMethod(this, [this] {
        m_bCommandUIPending = false;
        UpdateCommandUI();
    }, Qt::QueuedConnection);
}

void CMainFrame::UpdateCommandUI()
{
    const CommandRouter::Route route = CommandRoute();
    for (const auto& [id, action] : m_actions) {
        const CCmdUI ui = CommandRouter::QueryState(id, route);
        action->setEnabled(ui.m_bEnabled);
        if (action->isCheckable())
            action->setChecked(ui.m_bChecked);
        if (ui.m_bTextSet)
            SetActionText(action, ui.m_strText);
    }
}

void CMainFrame::SetActionText(QAction* action, const QString& text)
{
    // The menu's text (with its letter and shortcut part) is the base: a
    // text that starts like it keeps the letter, and the shortcut follows.
    QString& base = m_baseTexts[action];
    if (base.isEmpty())
        base = action->text();
    const int tab = base.indexOf(QLatin1Char('\t'));
    const QString head = tab < 0 ? base : base.left(tab);
    const QString tail = tab < 0 ? QString() : base.mid(tab);
    const QString plainHead = MnemonicPicker::Plain(head);
    QString rest = text;
    QString shown;
    if (text.startsWith(plainHead)) {
        shown = head;
        rest = text.mid(plainHead.size());
    }
    shown += QString(rest).replace(QLatin1Char('&'), QStringLiteral("&&")) + tail;
    if (action->text() != shown)
        action->setText(shown);
}

void CMainFrame::OnSubWindowActivated()
{
    ShowMenuFor(ActiveChildFrame() != nullptr);
    UpdateFrameTitle();
    RequestCommandUIUpdate();
}

void CMainFrame::UpdateFrameTitle()
{
    // The program's name, then the active document's title; a maximized frame
    // shows its own title in brackets instead, as its caption is hidden.
    // Qt rewrites the title itself when a frame is maximized or restored, so
    // this runs after every such change and has the last word.
    QString title = LoadString(IDR_MAINFRAME);
    if (CChildFrame* frame = ActiveChildFrame()) {
        if (frame->isMaximized())
            title += QStringLiteral(" - [%1]").arg(frame->windowTitle());
        else if (frame->GetDocument())
            title += QStringLiteral(" - %1").arg(frame->GetDocument()->GetTitle());
    }
    if (windowTitle() != title)
        setWindowTitle(title);
    if (ChildFrames().empty())
        ShowMenuFor(false);
}

void CMainFrame::CascadeFrames()
{
    // Overlapping frames, each two thirds of the area, so that every one of
    // them is large enough to work in.
    m_pMdiArea->cascadeSubWindows();
    const QSize area = m_pMdiArea->viewport()->size();
    for (CChildFrame* frame : ChildFrames())
        if (!frame->isMinimized())
            frame->resize(std::max(frame->width(), area.width() * 2 / 3),
                          std::max(frame->height(), area.height() * 2 / 3));
}

void CMainFrame::ArrangeIcons()
{
    // Minimized frames line up along the bottom of the area, left to right.
    int x = 0;
    const int bottom = m_pMdiArea->viewport()->height();
    for (CChildFrame* frame : ChildFrames()) {
        if (!frame->isMinimized())
            continue;
        const QSize size = frame->size();
        frame->move(x, bottom - size.height());
        x += size.width();
    }
}

void CMainFrame::ApplyStoredPlacement()
{
    const RECT stored = GetAppSettings().m_rectFrame;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect g = screen->geometry();
    const RECT screenRect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    if (UseStoredFrameRect(stored, screenRect)) {
        // The stored rectangle is the outer one, frame included; move() places
        // the frame but resize() sizes the inside, so the frame's share is
        // taken off once the window manager has put a frame around it.
        move(stored.left, stored.top);
        resize(stored.right - stored.left, stored.bottom - stored.top);
        m_sizeOuterWanted = QSize(stored.right - stored.left, stored.bottom - stored.top);
    } else {
        // No usable stored place: a comfortable size, placed by the desktop.
        resize(g.width() * 3 / 4, g.height() * 3 / 4);
    }
}

bool CMainFrame::FitStoredOuterSize()
{
    if (!m_sizeOuterWanted.isValid() || windowState() != Qt::WindowNoState)
        return false;
    const QSize frame = frameGeometry().size() - geometry().size();
    if (frame.width() <= 0 && frame.height() <= 0)
        return false;
    const QSize inner = m_sizeOuterWanted - frame;
    m_sizeOuterWanted = QSize();
    if (!inner.isValid() || inner == size())
        return false;
    resize(inner);
    return true;
}

void CMainFrame::RememberPlacement()
{
    if (!isVisible())
        return;
    if (FitStoredOuterSize())
        return;  // the resize comes back here with the right size
    AppSettings& settings = GetAppSettings();
    const Qt::WindowStates state = windowState();
    settings.m_bMaximized = (state & Qt::WindowMaximized) && !(state & Qt::WindowMinimized);
    if (!(state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
        const QRect r = frameGeometry();
        settings.m_rectFrame = RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        RememberPlacement();
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The first size and place come before the window counts as visible, and
    // the window system may settle the frame just after this; both are kept
    // once the show is over, whether the window is moved later or not.
    QTimer::singleShot(0, this, [this] { RememberPlacement(); });
}

void CMainFrame::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    RememberPlacement();
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    RememberPlacement();
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    event->acceptProposedAction();
    activateWindow();
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            emit OpenFileRequested(url.toLocalFile());
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Closing the window is Exit: every document is closed first, and a
    // Cancel keeps the program running. Whoever agrees to exit calls
    // CloseWithoutAsking, whose close() Qt ignores while this one is under
    // way, so the flag it leaves decides.
    if (!m_bClosingForGood)
        emit ExitRequested();
    event->setAccepted(m_bClosingForGood);
}

void CMainFrame::CloseWithoutAsking()
{
    m_bClosingForGood = true;
    close();
}

void CMainFrame::OnOptions()
{
    // The sheet writes the settings itself and refreshes every pane of every
    // open collection on OK and Apply; its result does not matter here.
    // Every open collection has at least one window here; each is told once.
    CDlgSettings sheet(QStringLiteral("Options"), this, 0, GetAppSettings(), [this] {
        std::vector<CTarvelDoc*> done;
        for (CChildFrame* frame : ChildFrames()) {
            CTarvelDoc* doc = frame->GetDocument();
            if (doc && std::find(done.begin(), done.end(), doc) == done.end()) {
                done.push_back(doc);
                doc->UpdateAllViews(nullptr);
            }
        }
    });
    sheet.DoModal();
    m_pShopping->Pane()->OnSettingsChanged();
}
