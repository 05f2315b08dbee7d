/*
 * Builds a page with a one-line field whose height is fixed in the constructor and worked out
 * again when the dialog is initialised.
 */
#include "edit/NamePage.h"

#include <QVBoxLayout>

CNamePage::CNamePage(QWidget* parent)
    : CRecipePage(QStringLiteral("Название рецепта"), &AppSettings::m_fontName, parent)
{
    m_edit.SetOneLine(true);
    m_edit.setMinimumWidth(DialogUnits(258, 0).width());
    // The 14 units are a lower bound; a taller text line wins.
    m_edit.setFixedHeight(qMax(DialogUnits(0, 14).height(), m_edit.OneLineHeight()));

    auto* layout = new QVBoxLayout(this);
    const QSize margin = DialogUnits(7, 7);
    layout->setContentsMargins(margin.width(), margin.height(), margin.width(), margin.height());
    layout->addWidget(&m_edit);
    // The stretch takes the spare height, keeping the field at the top.
    layout->addStretch(1);
    setMinimumSize(DialogUnits(272, 143));
}

void CNamePage::OnInitDialog()
{
    CRecipePage::OnInitDialog();
    // A large name font needs a taller line than the dialog gives it.
    m_edit.setFixedHeight(qMax(DialogUnits(0, 14).height(), m_edit.OneLineHeight()));
}
