/*
 * Lists leftover recovery entries one per row and turns the pressed button into a choice plus the
 * indexes of the selected rows. The constructor fills the list, selects all rows and sends each
 * button to Choose, which checks the selection, asks before a discard, stores the result and
 * closes the dialog. The dialog itself restores and deletes nothing: the caller acts on the stored
 * indexes afterwards, so the entries must keep their order until then.
 */
#include "recovery/ui/RecoveryDlg.h"

#include "ui/DisplayFormat.h"
#include "ui/MessageBox.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CRecoveryDlg::CRecoveryDlg(const std::vector<RecoveryLeftovers::Entry>& entries, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Восстановление"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* text = new QLabel(QStringLiteral("Несохранённые изменения этих коллекций остались после "
                                           "прерванной работы программы:"),
                            this);
    text->setWordWrap(true);

    m_pList = new QTreeWidget(this);
    m_pList->setRootIsDecorated(false);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setHeaderLabels({QStringLiteral("Файл"), QStringLiteral("Последнее изменение"), QStringLiteral("Размер")});
    for (size_t i = 0; i < entries.size(); ++i) {
        const RecoveryLeftovers::Entry& entry = entries[i];
        const JournalEncoder::Header& h = entry.scan.header;
        // A collection without a path is listed by its title. When the header could not be read,
        // neither is used and the journal's own file name stands in.
        QString file = h.path.isEmpty() ? h.title : h.path;
        if (!entry.scan.headerRead)
            file = QFileInfo(entry.journal).fileName();
        const QDateTime when = entry.scan.lastChange > 0 ? QDateTime::fromMSecsSinceEpoch(entry.scan.lastChange)
                                                         : QFileInfo(entry.journal).lastModified();
        auto* item = new QTreeWidgetItem(m_pList, {file, DisplayFormat::Time(when), DisplayFormat::Size(entry.size)});
        // The row carries its index into entries, which Choose reads back.
        item->setData(0, Qt::UserRole, qulonglong(i));
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        if (!entry.scan.damage.isEmpty())
            for (int column = 0; column < 3; ++column)
                item->setToolTip(column, entry.scan.damage);
    }
    m_pList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_pList->header()->setStretchLastSection(false);
    m_pList->resizeColumnToContents(1);
    m_pList->resizeColumnToContents(2);
    // NoUpdate makes the first row current without touching the selection; with no entries
    // topLevelItem gives null.
    if (QTreeWidgetItem* first = m_pList->topLevelItem(0))
        m_pList->setCurrentItem(first, 0, QItemSelectionModel::NoUpdate);
    m_pList->selectAll();

    auto* buttons = new QDialogButtonBox(this);
    m_pRestore = buttons->addButton(QStringLiteral("&Восстановить"), QDialogButtonBox::AcceptRole);
    m_pDiscard = buttons->addButton(QStringLiteral("&Удалить"), QDialogButtonBox::DestructiveRole);
    QPushButton* laterButton = buttons->addButton(QStringLiteral("&Позже"), QDialogButtonBox::RejectRole);
    m_pRestore->setDefault(true);
    connect(m_pRestore, &QPushButton::clicked, this, [this] { Choose(restore); });
    connect(m_pDiscard, &QPushButton::clicked, this, [this] { Choose(discard); });
    connect(laterButton, &QPushButton::clicked, this, [this] { Choose(later); });
    connect(m_pList, &QTreeWidget::itemSelectionChanged, this, &CRecoveryDlg::UpdateButtons);
    // selectAll ran before the signal was connected, so the buttons' first state has to be set
    // here.
    UpdateButtons();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_pList);
    layout->addWidget(buttons);
    resize(620, 300);
}

void CRecoveryDlg::UpdateButtons()
{
    const bool any = !m_pList->selectedItems().isEmpty();
    m_pRestore->setEnabled(any);
    m_pDiscard->setEnabled(any);
}

void CRecoveryDlg::Choose(Choice choice)
{
    std::vector<size_t> chosen;
    QString file;
    if (choice != later) {
        // Rows were added in entry order, so walking them top to bottom yields ascending indexes;
        // selectedItems() promises no order.
        for (int row = 0; row < m_pList->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = m_pList->topLevelItem(row);
            if (item->isSelected()) {
                chosen.push_back(size_t(item->data(0, Qt::UserRole).toULongLong()));
                file = item->text(0);
            }
        }
        if (chosen.empty())
            return;
    }
    if (choice == discard) {
        // file holds the last selected name, so it is used only when exactly one row is chosen;
        // three rows give "of 3 collections".
        const QString what = chosen.size() == 1 ? QStringLiteral("of %1").arg(file)
                                                : QStringLiteral("of %1 collections").arg(chosen.size());
        const QString question = QStringLiteral("Discard the unsaved changes %1? They cannot be recovered afterwards.")
                                     .arg(what);
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION, this) != IDYES)
            return;
    }
    // Stored only past the checks above, so answering No leaves the dialog open and the result as
    // it was.
    m_choice = choice;
    m_chosen = std::move(chosen);
    // A discard also ends in reject(), so the dialog's result code cannot tell it from later;
    // GetChoice can.
    if (choice == restore)
        accept();
    else
        reject();
}
