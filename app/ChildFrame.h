#pragma once

#include "commands/CommandTarget.h"
#include "model/RcpBook.h"

#include <QMdiSubWindow>
#include <QPointer>

class CLeftView;
class CRecipeView;
class CTarvelDoc;
class CTreeFilter;
class QSplitter;

// One window on a document: the tree pane on the left, the recipe pane on
// the right. Carries the tree's editing commands and the recipe pane's copy
// and print commands, so that they work whichever pane is active. It knows
// nothing of the main window: what the main window must hear of, it signals.
class CChildFrame : public QMdiSubWindow, public CommandTarget
{
    Q_OBJECT
public:
    explicit CChildFrame(CTarvelDoc* pDoc, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CTarvelDoc* GetDocument() const { return m_pDocument; }
    CLeftView* GetTreePane() const { return m_pTree; }
    CTreeFilter* GetTreeFilter() const { return m_pFilter; }
    CRecipeView* GetRecipePane() const { return m_pRecipe; }
    // The pane the user last clicked into or moved to; the tree at first.
    CommandTarget* GetActivePane() const;
    QWidget* GetActivePaneWidget() const;
    void SetActivePane(QWidget* pane);

    // Both panes' initial update, after the frame is placed.
    void InitialUpdate();
    // Shows the frame maximized and active: when it first appears and when
    // its file is opened again.
    void ActivateFrame();
    // Makes the frame active as it is, without maximizing it.
    void Activate();
    // The document's title, and ":n" when it is window n of several on it
    // (0: the only one).
    void SetWindowNumber(int nWindow);
    void UpdateTitle();
    // Detaches the panes from the document and hides the frame, without
    // asking anything: the document is going away and the caller deletes it.
    void DestroyWithoutAsking();
    bool IsBeingDestroyed() const { return m_bDestroying; }

    // Column widths of a frame cx pixels wide: one third and two thirds.
    static QList<int> InitialColumnWidths(int cx);
    // Pane widths that put the middle of a divider nHandle wide at x, the
    // two panes nTotal wide together.
    static QList<int> SplitSizesAt(int x, int nTotal, int nHandle);
    bool IsTrackingSplit() const { return m_bTrackingSplit; }

signals:
    // Something the enabled state of commands depends on has changed: the
    // active pane, the tree's selection or the document's modified flag.
    void CommandStateChanged();
    // Maximized, restored or minimized: the main window's title follows.
    void WindowStateChanged();
    // The user closes this window. The main window decides: another window
    // on the document simply goes; the last one closes the document.
    void CloseRequested(CChildFrame* pFrame);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BindCommands();
    // Cook mode on the current recipe, as the recipe pane shows it.
    void OnCookMode();
    // The book or chapter selected in this window's tree; null for none.
    RcpBookNode* SelectedBook() const;
    // "Описание и картинка..." for it, as one step of the history.
    void OnBookDetails();
    void PostToTree(int id);
    void RunRecipePaneCommand(int id);
    void SwitchPane();
    void StartSplitTracking();
    void GrabMouseForSplit();
    void EndSplitTracking(bool keep);
    void MoveSplitTo(int x);
    void DetachPanes();

    CTarvelDoc* m_pDocument;
    QSplitter* m_pSplitter;
    CLeftView* m_pTree;
    CTreeFilter* m_pFilter;
    CRecipeView* m_pRecipe;
    QPointer<QWidget> m_pActivePane;
    QMetaObject::Connection m_focusConnection;
    int m_nWindow = 0;
    bool m_bSized = false;
    bool m_bDestroying = false;
    bool m_bTrackingSplit = false;
    bool m_bSplitterTracked = false;
    bool m_bAwaitingRelease = false;
    QList<int> m_splitBefore;
};
