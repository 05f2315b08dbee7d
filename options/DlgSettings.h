#pragma once

#include "options/RecipePropPage.h"
#include "options/SavePropPage.h"
#include "options/TreePropPage.h"

#include <QDialog>

#include <functional>

struct AppSettings;
class QPushButton;
class QTabWidget;

// The Options sheet: the tree page first, then the recipe page, then saving. OK and Apply
// write back every page whose tab has been shown and refresh every pane of
// every open collection; Cancel keeps what was last applied.
class CDlgSettings : public QDialog
{
    Q_OBJECT
public:
    // updateAllViews refreshes every pane of every open collection.
    CDlgSettings(const QString& caption, QWidget* parent, int selectPage, AppSettings& settings,
                 std::function<void()> updateAllViews);
    ~CDlgSettings() override;

    int DoModal();

    CRecipePropPage m_pageRecipe;
    CTreePropPage m_pageTree;
    CSavePropPage m_pageSave;

    void setVisible(bool visible) override;

private:
    void AddPage(CPropertyPage* page);
    bool ApplyPages();
    void OnOK();
    void OnApplyNow();
    void UpdateApplyButton();

    std::vector<CPropertyPage*> m_pages;
    QTabWidget* m_pTabs;
    QPushButton* m_pApplyButton;
    int m_nSelectPage;
    bool m_bStarted = false;  // shown at least once
};
