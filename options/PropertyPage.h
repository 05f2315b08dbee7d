#pragma once

#include <QWidget>

#include <functional>

// One page of a settings sheet. The page exists from the sheet's start with
// its working copies; its controls are made the first time its tab is shown
// (OnInitDialog). OK and Apply call OnApply on every page that has controls.
class CPropertyPage : public QWidget
{
    Q_OBJECT
public:
    // updateAllViews: refreshes every pane of every open collection.
    CPropertyPage(const QString& caption, std::function<void()> updateAllViews);

    const QString& GetCaption() const { return m_strCaption; }
    // Makes the controls once; true when they exist.
    void Create();
    bool HasWindow() const { return m_bCreated; }

    // Writes the working copies back; true: the sheet may go on.
    virtual bool OnApply();
    bool IsModified() const { return m_bModified; }
    // After a change on the page; the sheet's Apply follows the flag.
    void SetModified(bool bModified = true);

signals:
    void modifiedChanged();

protected:
    virtual void OnInitDialog() = 0;
    void UpdateAllViews() const;

private:
    QString m_strCaption;
    std::function<void()> m_updateAllViews;
    bool m_bCreated = false;
    bool m_bModified = false;
};
