/*
 * Shows one row per backup of a collection and hands back the path behind the current row. The
 * constructor does all the reading, so the list is not refreshed while the dialog is up. GetChosen
 * takes the path stored in the row; opening the file is left to the caller.
 */
#include "storage/ui/BackupsDlg.h"

#include "storage/BackupRotation.h"
#include "ui/DisplayFormat.h"
#include "ui/WaitCursor.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CBackupsDlg::CBackupsDlg(const QString& collectionPath, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Резервные копии"));
    auto* caption = new QLabel(QStringLiteral("Резервные копии %1:").arg(QFileInfo(collectionPath).fileName()), this);
    m_pList = new QTreeWidget(this);
    m_pList->setObjectName(QStringLiteral("backupList"));
    m_pList->setRootIsDecorated(false);
    m_pList->setHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Размер"), QStringLiteral("Рецептов")});
    m_pList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    caption->setBuddy(m_pList);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel, this);
    QPushButton* open = buttons->button(QDialogButtonBox::Open);
    // Only the label changes: the button keeps its accept role, so a click still emits accepted.
    open->setText(QStringLiteral("Открыть"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pList, &QTreeWidget::itemActivated, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_pList);
    layout->addWidget(buttons);

    // Counting the recipes reads each file whole.
    CWaitCursor wait;
    for (const QString& path : BackupRotation::List(collectionPath)) {
        const qint64 recipes = BackupRotation::RecipeCount(path);
        auto* item = new QTreeWidgetItem(m_pList);
        item->setText(0, DisplayFormat::Time(BackupRotation::TimeOf(path)));
        item->setText(1, DisplayFormat::Size(QFileInfo(path).size()));
        // A damaged backup is listed all the same: it may still be worth a look.
        item->setText(2, DisplayFormat::Count(recipes));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        item->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        // The path is kept unseen in the first column, as the texts shown do not lead back to the
        // file.
        item->setData(0, Qt::UserRole, path);
    }
    // Rows keep the order of List, newest first, so the newest backup is preselected.
    if (m_pList->topLevelItemCount() > 0)
        m_pList->setCurrentItem(m_pList->topLevelItem(0));
    // With no backups no row is current, and Open would have no path to give.
    open->setEnabled(m_pList->topLevelItemCount() > 0);
    resize(qMax(sizeHint().width(), 420), sizeHint().height());
}

// Goes by the current row, not by how the dialog ended: after Cancel it can still give a path.
// Empty when no row is current.
QString CBackupsDlg::GetChosen() const
{
    const QTreeWidgetItem* item = m_pList->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}
