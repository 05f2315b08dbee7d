#include "options/DlgSettings.h"

#include "ui/DialogMnemonics.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CDlgSettings::CDlgSettings(const QString& caption, QWidget* parent, int selectPage, AppSettings& settings,
                           std::function<void()> updateAllViews)
    : QDialog(parent),
      m_pageRecipe(settings, updateAllViews),
      m_pageTree(settings.m_fontTreeLabel, updateAllViews),
      m_pageSave(settings),
      m_nSelectPage(selectPage)
{
    setWindowTitle(caption);
    m_pTabs = new QTabWidget(this);
    // Every tab caption is shown whole; the sheet widens to hold them.
    m_pTabs->setUsesScrollButtons(false);
    m_pTabs->setElideMode(Qt::ElideNone);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    m_pApplyButton = buttons->button(QDialogButtonBox::Apply);
    m_pApplyButton->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgSettings::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pApplyButton, &QPushButton::clicked, this, &CDlgSettings::OnApplyNow);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs);
    layout->addWidget(buttons);

    AddPage(&m_pageTree);
    AddPage(&m_pageRecipe);
    AddPage(&m_pageSave);
    // A page gets its controls the first time its tab is shown.
    connect(m_pTabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_bStarted && index >= 0 && index < int(m_pages.size()))
            m_pages[index]->Create();
    });
    DialogMnemonics::Install(this);
}

CDlgSettings::~CDlgSettings()
{
    // The pages are members and go before the tab widget that holds them.
    disconnect(m_pTabs, nullptr, this, nullptr);
}

void CDlgSettings::AddPage(CPropertyPage* page)
{
    m_pages.push_back(page);
    m_pTabs->addTab(page, page->GetCaption());
    connect(page, &CPropertyPage::modifiedChanged, this, &CDlgSettings::UpdateApplyButton);
}

int CDlgSettings::DoModal()
{
    return exec();
}

void CDlgSettings::setVisible(bool visible)
{
    // The first page's controls exist before the sheet takes its size and place.
    if (visible) {
        if (!m_bStarted) {
            m_bStarted = true;
            if (m_nSelectPage >= 0 && m_nSelectPage < int(m_pages.size()))
                m_pTabs->setCurrentIndex(m_nSelectPage);
        }
        if (CPropertyPage* page = qobject_cast<CPropertyPage*>(m_pTabs->currentWidget()))
            page->Create();
    }
    QDialog::setVisible(visible);
}

bool CDlgSettings::ApplyPages()
{
    // Every page with controls is applied, changed or not, in tab order.
    for (CPropertyPage* page : m_pages)
        if (page->HasWindow() && !page->OnApply())
            return false;
    return true;
}

void CDlgSettings::OnOK()
{
    if (ApplyPages())
        accept();
}

void CDlgSettings::OnApplyNow()
{
    ApplyPages();
    UpdateApplyButton();
}

void CDlgSettings::UpdateApplyButton()
{
    bool modified = false;
    for (const CPropertyPage* page : m_pages)
        modified = modified || page->IsModified();
    m_pApplyButton->setEnabled(modified);
}
