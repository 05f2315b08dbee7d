#pragma once

#include "shopping/ShoppingList.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <vector>

class CChildFrame;
class CShoppingPane;
class CTarvelDoc;
class QDockWidget;
class QMainWindow;

// The one shopping list of the program, docked in the main window: loaded
// at start, saved after every change, its recipes looked up in the open
// collections (as they are on screen) or else in their files once the pane
// is first shown, and again in a collection whenever its records change.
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
    // A document's records changed: its recipes are looked up again.
    void Watch(CTarvelDoc* pDoc);

private:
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
    std::vector<QPointer<CTarvelDoc>> m_watched;
    QSet<QString> m_pendingResolves; // collections to look in once the current change is done
};
