#pragma once

#include "commands/CommandHost.h"
#include "commands/CommandRouter.h"
#include "commands/CommandTarget.h"
#include "document/FileWorkHost.h"
#include "model/Recipe.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <functional>
#include <map>
#include <utility>
#include <vector>

class BackgroundWork;
class CChildFrame;
class FileProgressBar;
class CTarvelDoc;
class RecentFileList;
class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
class ShoppingListDock;
class MnemonicPicker;
struct MenuItem;

// The main window: menus, toolbar, status bar and the area holding the child
// frames. Every command, from a menu, the toolbar, a key or a pane's own
// menu, comes through ExecuteCommand, which refreshes the shown states after
// it; the route is CommandRoute(), or the pane's for a pane's menu, and ends
// at the application. What only the application can do (opening a dropped file,
// closing a document, exit) the main window asks for through its signals.
class CMainFrame : public QMainWindow, public CommandTarget, public CommandHost, public FileWorkHost
{
    Q_OBJECT
public:
    // pApp: the last target of every route; recentFiles: the list the File
    // menu shows.
    CMainFrame(CommandTarget* pApp, const RecentFileList& recentFiles);
    ~CMainFrame() override;

    void ShowAtStartup(bool maximized);

    CChildFrame* CreateChildFrame(CTarvelDoc* pDoc);
    std::vector<CChildFrame*> ChildFrames() const;
    std::vector<CChildFrame*> FramesOf(const CTarvelDoc* pDoc) const;
    // Selects the recipe in a tree of its collection (pFrame's when it shows
    // that collection), the filter put away first.
    void ShowRecipe(CTarvelDoc* pDoc, RecipeNode* pRecipe, CChildFrame* pFrame = nullptr);
    // Titles of the document's windows, numbered when there are several.
    void RetitleFrames(const CTarvelDoc* pDoc);
    CChildFrame* ActiveChildFrame() const;
    QMdiArea* MdiArea() const { return m_pMdiArea; }

    // The active pane, its document, the child frame, this frame, the application.
    CommandRouter::Route CommandRoute() const;
    CCmdUI CommandState(int id) const;
    bool ExecuteCommand(int id);
    bool ExecuteCommand(int id, const CommandRouter::Route& route) override;
    CommandRouter::Route RouteTail() const override;
    // The one action of a command, shared by menus and the toolbar.
    QAction* Action(int id);
    // The command's action when it has one, else null.
    QAction* FindAction(int id) const;
    // Refreshes the enabled and checked state of every command's action.
    void UpdateCommandUI();
    // Shows an update rule's text on an action, keeping its menu letter.
    void SetActionText(QAction* action, const QString& text);
    // UpdateCommandUI once the current event has been handled; any number of
    // requests before then give one refresh.
    void RequestCommandUIUpdate();

    void UpdateFrameTitle();
    void CloseWithoutAsking();

    // Runs job through work on a worker thread. Meanwhile this window stays
    // painted and shows the wait cursor, and the status bar shows the
    // caption, the progress and, for work that can be stopped, a Cancel
    // button (Esc does the same); no other input is taken. A window the user
    // closes meanwhile closes once the work is over; closing this one
    // cancels the work first where it can be cancelled. Returns once the job
    // has ended, throwing what it threw.
    void RunFileWork(const QString& caption, BackgroundWork& work, const std::function<void()>& job,
                     bool cancellable) override;
    FileProgressBar* GetFileProgress() const { return m_pFileProgress; }
    ShoppingListDock* GetShoppingList() const { return m_pShopping; }

signals:
    void OpenFileRequested(const QString& path);
    // The last window of the document is being closed.
    void DocumentCloseRequested(CTarvelDoc* pDoc);
    // The main window is being closed: everything is to be closed, asking
    // about modified documents. A handler that agrees calls
    // CloseWithoutAsking before it returns.
    void ExitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateActions();
    void CreateToolBar();
    void CreateStatusBar();
    void UpdateLockIndicators();
    // Closes the windows once no work, modal dialog or menu runs.
    void CloseWhenIdle(const std::vector<QPointer<QWidget>>& windows);
    static constexpr int kCloseRetryMs = 50;
    // titles: the letters of the menu bar the popup goes into.
    QMenu* BuildMenu(const MenuItem& popup, MnemonicPicker& titles);
    void ShowMenuFor(bool documentOpen);
    void FillRecentFiles(QMenu* menu);
    void FillWindowList(QMenu* menu);
    void OnSubWindowActivated();
    void OnChildCloseRequested(CChildFrame* pFrame);
    // The recipe a link of pDoc's recipes names: in pDoc itself (unless
    // othersOnly), else in another open collection; null when none.
    std::pair<CTarvelDoc*, RecipeNode*> FindLinkedRecipe(CTarvelDoc* pDoc, const QString& target,
                                                         bool othersOnly = false) const;
    // The recipe panes of pFrame and of the frames of other collections hear
    // when one of those collections changes, comes or goes.
    void WatchLinkedCollections(CChildFrame* pFrame);
    // Selects the recipe a link of pFrame's recipe pane names in its tree,
    // in the window of its own collection.
    void FollowRecipeLink(CChildFrame* pFrame, const QString& target);
    void ApplyStoredPlacement();
    void RememberPlacement();
    // Takes the window frame's share off a stored outer size; true when it
    // resized the window.
    bool FitStoredOuterSize();
    void CascadeFrames();
    void OnOptions();
    void ArrangeIcons();

    CommandTarget* m_pApp;
    const RecentFileList& m_recentFiles;
    QMdiArea* m_pMdiArea = nullptr;
    QToolBar* m_pToolBar = nullptr;
    std::map<int, QAction*> m_actions;
    // Menu texts of actions whose update rules name what they would do.
    std::map<QAction*, QString> m_baseTexts;
    std::vector<QMenu*> m_menus128;
    std::vector<QMenu*> m_menus129;
    std::vector<QAction*> m_windowListActions;
    std::vector<QLabel*> m_lockLabels;
    FileProgressBar* m_pFileProgress = nullptr;
    // What the status line shows when nothing else: "Ready", or the work
    // that runs.
    QString m_strStatusIdle;
    ShoppingListDock* m_pShopping = nullptr;
    QSize m_sizeOuterWanted;  // stored outer size still waiting for the frame's size
    int m_nShownMenu = 0;
    bool m_bCommandUIPending = false;
    bool m_bClosingForGood = false;
    bool m_bWorking = false;
};
