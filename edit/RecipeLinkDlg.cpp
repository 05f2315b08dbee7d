/*
 * Asks which recipe a link should name. Each edit of the field makes Offer refill the list from
 * m_candidates, and once the dialog is accepted the caller reads the choice from Target.
 */
#include "edit/RecipeLinkDlg.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

CRecipeLinkDlg::CRecipeLinkDlg(Candidates candidates, QWidget* parent)
    : QDialog(parent), m_candidates(std::move(candidates)), m_pField(new QLineEdit(this)), m_pList(new QListWidget(this))
{
    setWindowTitle(QStringLiteral("Ссылка на рецепт"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Рецепт:"), this);
    label->setBuddy(m_pField);
    layout->addWidget(label);
    layout->addWidget(m_pField);
    layout->addWidget(m_pList, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pField, &QLineEdit::textEdited, this, &CRecipeLinkDlg::Offer);
    connect(m_pList, &QListWidget::itemActivated, this, &QDialog::accept);
    m_pField->installEventFilter(this);
    // textEdited comes only from the user's typing, so the first list is requested by hand.
    Offer(QString());
    resize(360, 320);
}

void CRecipeLinkDlg::Offer(const QString& typed)
{
    m_pList->clear();
    if (m_candidates)
        m_pList->addItems(m_candidates(typed, kMaxOffered));
    // Typed text preselects the first name, so OK takes it; a blank field selects nothing.
    if (m_pList->count() > 0 && !typed.trimmed().isEmpty())
        m_pList->setCurrentRow(0);
}

QString CRecipeLinkDlg::Target() const
{
    // The selected name wins over the typed text, which counts only when no row is current.
    if (const QListWidgetItem* item = m_pList->currentItem())
        return item->text();
    return m_pField->text().trimmed();
}

bool CRecipeLinkDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Up and Down in the field walk the names offered.
    if (watched == m_pField && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && m_pList->count() > 0) {
            // With no row current, Down gives -1 + 1 = 0 and Up gives -2, raised to 0; at the last
            // row Down stays there.
            const int row = qBound(0, m_pList->currentRow() + (key == Qt::Key_Down ? 1 : -1), m_pList->count() - 1);
            m_pList->setCurrentRow(row);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
