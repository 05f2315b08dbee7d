/*
 * Carries a page's text into its field on the first show, along with the section font read from
 * the settings at that moment, and back into the member on request.
 */
#include "edit/RecipePage.h"

#include <QFontMetrics>
#include <QShowEvent>

CRecipePage::CRecipePage(const QString& strCaption, RcpFont AppSettings::*pFont, QWidget* parent)
    : QWidget(parent)
    , m_edit(this)
    , m_pFont(pFont)
{
    setWindowTitle(strCaption);
}

void CRecipePage::DoDataExchange(bool bSaveAndValidate)
{
    if (bSaveAndValidate)
        m_strText = m_edit.GetText();
    else
        m_edit.SetText(m_strText);
}

void CRecipePage::OnInitDialog()
{
    DoDataExchange(false);
    m_edit.SetDefaultCharFormat((GetAppSettings().*m_pFont).cf);
}

void CRecipePage::showEvent(QShowEvent* event)
{
    if (!m_bInitialized && !event->spontaneous()) {
        m_bInitialized = true;
        OnInitDialog();
    }
    QWidget::showEvent(event);
}

QSize CRecipePage::DialogUnits(int nX, int nY) const
{
    const QFontMetrics fm(font());
    static const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The 52 letters over 26 give twice the average width, halved with rounding: 364 pixels give
    // 14, then 15 / 2 = 7.
    const int nBaseX = (fm.horizontalAdvance(kAlphabet) / 26 + 1) / 2;
    const int nBaseY = fm.height();
    return QSize((nX * nBaseX + 2) / 4, (nY * nBaseY + 4) / 8);
}
