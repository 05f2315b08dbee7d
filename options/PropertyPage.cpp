/*
 * Builds a page's controls at most once and signals only real changes of the modified flag; a
 * derived OnApply ends with the base one, which clears that flag.
 */
#include "options/PropertyPage.h"

CPropertyPage::CPropertyPage(const QString& caption, std::function<void()> updateAllViews)
    : m_strCaption(caption), m_updateAllViews(std::move(updateAllViews))
{
}

void CPropertyPage::Create()
{
    if (m_bCreated)
        return;
    m_bCreated = true;
    OnInitDialog();
}

bool CPropertyPage::OnApply()
{
    SetModified(false);
    return true;
}

void CPropertyPage::SetModified(bool bModified)
{
    if (m_bModified == bModified)
        return;
    m_bModified = bModified;
    emit modifiedChanged();
}

void CPropertyPage::UpdateAllViews() const
{
    if (m_updateAllViews)
        m_updateAllViews();
}
