#include "recovery/ui/RecoveryDlg.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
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
    m_pList->setHeaderLabels({QStringLiteral("Файл"), QStringLiteral("Последнее изменение"), QStringLiteral("Размер")});
    const QLocale locale;
    for (const RecoveryLeftovers::Entry& entry : entries) {
        const JournalEncoder::Header& h = entry.scan.header;
        QString file = h.path.isEmpty() ? h.title : h.path;
        if (!entry.scan.headerRead)
            file = QFileInfo(entry.journal).fileName();
        const QDateTime when = entry.scan.lastChange > 0 ? QDateTime::fromMSecsSinceEpoch(entry.scan.lastChange)
                                                         : QFileInfo(entry.journal).lastModified();
        auto* item = new QTreeWidgetItem(
            m_pList, {file, locale.toString(when, QLocale::ShortFormat), locale.formattedDataSize(entry.size)});
        if (!entry.scan.damage.isEmpty())
            for (int column = 0; column < 3; ++column)
                item->setToolTip(column, entry.scan.damage);
    }
    m_pList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_pList->header()->setStretchLastSection(false);
    m_pList->resizeColumnToContents(1);
    m_pList->resizeColumnToContents(2);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* restoreButton = buttons->addButton(QStringLiteral("Восстановить"), QDialogButtonBox::AcceptRole);
    QPushButton* discardButton = buttons->addButton(QStringLiteral("Удалить"), QDialogButtonBox::DestructiveRole);
    QPushButton* laterButton = buttons->addButton(QStringLiteral("Позже"), QDialogButtonBox::RejectRole);
    restoreButton->setDefault(true);
    connect(restoreButton, &QPushButton::clicked, this, [this] { Choose(restore); });
    connect(discardButton, &QPushButton::clicked, this, [this] { Choose(discard); });
    connect(laterButton, &QPushButton::clicked, this, [this] { Choose(later); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(m_pList);
    layout->addWidget(buttons);
    resize(620, 300);
}

void CRecoveryDlg::Choose(Choice choice)
{
    m_choice = choice;
    if (choice == restore)
        accept();
    else
        reject();
}
