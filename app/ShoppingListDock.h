#pragma once

#include "shopping/CutRecipes.h"
#include "shopping/ShoppingList.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

class CChildFrame;
class CShoppingPane;
class CTarvelDoc;
class QDockWidget;
class QMainWindow;
class RecipeTracker;

// The one shopping list of the program, docked in the main window: loaded
// at start, saved after every change, its recipes looked up in the open
// collections (as they are on screen) or else in their files once the pane
// is first shown, and again in a collection whenever it is opened, read
// again or its records change; its recipes in an open collection follow
// their records when they are renamed or moved, and when they are cut and
// pasted, into the same or another open collection.
// "Добавить в список покупок" puts the selected recipe on it for the servings
// its recipe pane shows, or every recipe of the selected book or chapter.
class ShoppingListDock : public QObject
{
    Q_OBJECT

public:
    // frames: the open windows, for their documents; say: a line for the
    // status bar.
    ShoppingListDock(QMainWindow* window, std::function<std::vector<CChildFrame*>()> frames,
                     std::function<void(const QString&)> say);
    ~ShoppingListDock() override;

    ShoppingList& List() { return m_list; }
    QDockWidget* Dock() const { return m_pDock; }
    CShoppingPane* Pane() const { return m_pPane; }

    bool CanAdd(const CChildFrame* frame) const;
    void Add(CChildFrame* frame);
    void Toggle();
    bool IsShown() const;
    // A document opened: its recipes are looked up now and again whenever
    // its records change.
    void Watch(CTarvelDoc* pDoc);
    // A document is about to close, its changes saved or not (modified):
    // the list's recipes take the paths its file has.
    void Closing(CTarvelDoc* pDoc);

private:
    struct Watched {
        const QObject* key; // the document, also while it is destroyed
        QPointer<CTarvelDoc> doc;
        std::unique_ptr<RecipeTracker> tracker;
        bool pending = false;
    };
    Watched* WatchedOf(const QObject* doc);
    // Once the change is done: many rows may change at once.
    void Schedule(CTarvelDoc* pDoc);
    void Sync(CTarvelDoc* pDoc);
    void Forget(const QObject* doc, bool discard);
    void Resolve(const QString& onlyCollection = QString());
    void RequestSave();
    CTarvelDoc* DocumentAt(const QString& collection) const;

    ShoppingList m_list;
    std::function<std::vector<CChildFrame*>()> m_frames;
    std::function<void(const QString&)> m_say;
    QDockWidget* m_pDock;
    CShoppingPane* m_pPane;
    bool m_bResolved = false;
    bool m_bSavePending = false;
    QString m_strLastProblem;
    // Before the trackers, which use it until they go.
    CutRecipes m_cuts;
    std::vector<Watched> m_watched;
};
