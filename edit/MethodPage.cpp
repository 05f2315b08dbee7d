/*
 * Builds a page holding a single edit field that fills it inside a margin.
 */
#include "edit/MethodPage.h"

#include <QVBoxLayout>

CMethodPage::CMethodPage(QWidget* parent)
    : CRecipePage(QStringLiteral("Способ приготовления"), &AppSettings::m_fontMethod, parent)
{
    m_edit.setMinimumSize(DialogUnits(258, 128));

    auto* layout = new QVBoxLayout(this);
    const QSize margin = DialogUnits(7, 7);
    layout->setContentsMargins(margin.width(), margin.height(), margin.width(), margin.height());
    layout->addWidget(&m_edit);
    // The width is the field's 258 plus 7 on each side.
    setMinimumSize(DialogUnits(272, 143));
}
