/*
 * Builds a column of labels with a Cancel button, and reports progress from inside a job running
 * on the same thread. Each report repaints the page label, pumps pending events so that a click
 * can arrive, and returns the cancel flag for the caller to act on.
 */
#include "recipeview/PrintProgressDialog.h"

#include "res/CommandIds.h"
#include "res/StringTable.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PrintProgressDialog::PrintProgressDialog(const QString& title, const QString& printer, QWidget* parent,
                                         const QString& action)
    : QDialog(parent)
{
    setWindowTitle(LoadString(IDS_APP_NAME));
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    for (const QString& text : {action, title, QStringLiteral("на"), printer}) {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignCenter);
        layout->addWidget(label);
    }
    m_pPage = new QLabel(this);
    m_pPage->setAlignment(Qt::AlignCenter);
    m_pPage->setObjectName(QStringLiteral("page"));
    layout->addWidget(m_pPage);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    connect(cancel, &QPushButton::clicked, this, &PrintProgressDialog::reject);
    layout->addWidget(cancel, 0, Qt::AlignCenter);
}

bool PrintProgressDialog::ShowPage(int page)
{
    m_pPage->setText(LoadString(IDS_PRINT_PAGE).replace(QStringLiteral("%u"), QString::number(page)));
    QCoreApplication::processEvents();
    return !m_bCancelled;
}

bool PrintProgressDialog::ShowLayout(int done, int total)
{
    // Widening to 64 bits keeps done * 100 from overflowing; 3 of 8 gives 37, and a total of zero
    // counts as 100.
    m_pPage->setText(QStringLiteral("Разметка страниц: %1%").arg(total > 0 ? qint64(done) * 100 / total : 100));
    QCoreApplication::processEvents();
    return !m_bCancelled;
}

// Cancel and Escape only raise the flag; the base class is not called, so the window stays until
// the job's owner hides it.
void PrintProgressDialog::reject()
{
    m_bCancelled = true;
}
