#pragma once

#include "app/CommandTarget.h"
#include "model/RcpBook.h"

#include <QObject>
#include <QString>
#include <vector>

class Archive;
class CView;

// One open collection: its books, the recipe last selected in one of its tree
// panes, its file and title, and the panes that show it.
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
    void SetModifiedFlag(bool bModified = true);
    bool OnNewDocument();

    const QString& GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title) { m_strTitle = title; }
    const QString& GetPathName() const { return m_strPathName; }
    void SetPathName(const QString& path) { m_strPathName = path; }

    void AddView(CView* pView);
    void RemoveView(CView* pView);
    const std::vector<CView*>& GetViews() const { return m_views; }

    // OnUpdate on every pane but the sender.
    void UpdateAllViews(CView* pSender);
    // After a pane changed the records: forgets a current recipe that is no
    // longer in the collection, then has every other pane rebuild.
    void RecordsChanged(CView* pSender);
    // True when the recipe node is somewhere in this collection.
    bool ContainsRecipe(const RecipeNode* pRecipe) const;

    RcpBookList m_books;
    RecipeNode* m_pCurRecipe = nullptr;

signals:
    void ModifiedChanged(bool bModified);

private:
    std::vector<CView*> m_views;
    QString m_strTitle;
    QString m_strPathName;
    bool m_bModified = false;
};
