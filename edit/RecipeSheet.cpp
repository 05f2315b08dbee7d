/*
 * Builds the modal recipe sheet and carries a recipe's data between the caller and the pages. The
 * caller fills the page members, partly through SetExtras, and then runs DoModal. A page copies
 * its members into its controls when first shown, and OnOK copies the controls of the shown pages
 * back before the sheet closes. After IDOK the caller reads the members again, partly through
 * GetExtras. Whatever is set on the pages therefore has to be in place before the sheet runs.
 */
#include "edit/RecipeSheet.h"

#include "ui/DialogMnemonics.h"
#include "ui/MessageBox.h"
#include "res/StringTable.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CRecipeSheet::CRecipeSheet(int captionStringId, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow())
    , m_pTabs(new QTabWidget(this))
    , m_pButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setWindowTitle(LoadString(captionStringId));

    // The pages differ in type, so the casts give the list one common pointer type. The photo page
    // is added apart, as it is in OnOK's exchange and in the extras.
    for (CRecipePage* page : {static_cast<CRecipePage*>(&m_pageName), static_cast<CRecipePage*>(&m_pageIngredients),
                              static_cast<CRecipePage*>(&m_pageMethod), static_cast<CRecipePage*>(&m_pageNote)})
        m_pTabs->addTab(page, page->windowTitle());
    m_pTabs->addTab(&m_pagePhoto, m_pagePhoto.windowTitle());
    m_pTabs->setCurrentIndex(0);
    // Every tab in view: the sheet widens rather than scrolling its tabs.
    m_pTabs->setUsesScrollButtons(false);

    // Enter in the name field reaches the dialog, which presses OK.
    m_pButtons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &CRecipeSheet::OnOK);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs);
    layout->addWidget(m_pButtons);

    // Ready to type the name as soon as the sheet opens.
    m_pageName.m_edit.setFocus();
    DialogMnemonics::Install(this);
}

CRecipeSheet::~CRecipeSheet()
{
    // The pages are members: take them out of the tabs before they go, so the
    // tab widget never holds a page that no longer exists.
    while (m_pTabs->count() > 0) {
        QWidget* page = m_pTabs->widget(0);
        m_pTabs->removeTab(0);
        // Removing a tab does not delete the page or free it from its Qt parent. The pages are
        // destroyed as members of the sheet, so no parent may be left owning them.
        page->setParent(nullptr);
    }
}

int CRecipeSheet::DoModal()
{
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

void CRecipeSheet::OnOK()
{
    for (CRecipePage* page : {static_cast<CRecipePage*>(&m_pageName), static_cast<CRecipePage*>(&m_pageIngredients),
                              static_cast<CRecipePage*>(&m_pageMethod), static_cast<CRecipePage*>(&m_pageNote)}) {
        // The controls of a page that was never shown do not hold its data yet, and exchanging
        // them would overwrite what the caller set.
        if (page->IsInitialized())
            page->DoDataExchange(true);
    }
    accept();
}

void CRecipeSheet::SetTagCandidates(const QStringList& tags)
{
    m_pageNote.SetTagCandidates(tags);
}

void CRecipeSheet::SetExtras(const RcpRecipeExtras* extras)
{
    // Null extras reset the fields to the defaults of RcpRecipeExtras, so nothing from an earlier
    // recipe stays behind. The object none has to outlive the reference e that may refer to it.
    const RcpRecipeExtras none;
    const RcpRecipeExtras& e = extras ? *extras : none;
    m_pageName.m_dServings = e.m_dServings;
    m_pageName.m_strServingsUnit = e.m_strServingsUnit;
    m_pageName.m_nPrepMinutes = e.m_nPrepMinutes;
    m_pageName.m_nCookMinutes = e.m_nCookMinutes;
    m_pageName.m_nTotalMinutes = e.m_nTotalMinutes;
    m_pageName.m_strSource = e.m_strSource;
    m_pageNote.m_tags = e.m_tags;
    m_pagePhoto.SetPictures(e.m_pictures);
}

RcpRecipeExtras CRecipeSheet::GetExtras() const
{
    RcpRecipeExtras e;
    e.m_dServings = m_pageName.m_dServings;
    e.m_strServingsUnit = m_pageName.m_strServingsUnit;
    e.m_nPrepMinutes = m_pageName.m_nPrepMinutes;
    e.m_nCookMinutes = m_pageName.m_nCookMinutes;
    e.m_nTotalMinutes = m_pageName.m_nTotalMinutes;
    e.m_strSource = m_pageName.m_strSource;
    e.m_tags = m_pageNote.m_tags;
    e.m_pictures = m_pagePhoto.Pictures();
    return e;
}

void CRecipeSheet::SetLinkCandidates(const CRecipeEdit::LinkCandidates& candidates)
{
    for (CRecipePage* page : {static_cast<CRecipePage*>(&m_pageIngredients), static_cast<CRecipePage*>(&m_pageMethod),
                              static_cast<CRecipePage*>(&m_pageNote)})
        page->m_edit.SetLinkCandidates(candidates);
}
