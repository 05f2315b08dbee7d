/*
 * Shows the tags with their recipe counts in a two-column list and lets the user choose one. The
 * constructor fills the list and wires the buttons; the choice is simply the list's current row,
 * which SelectedTag reads back. It does not look at how the dialog was closed, so a caller must
 * check for acceptance itself.
 */
#include "search/TagsDlg.h"

#include "ui/DialogMnemonics.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CTagsDlg::CTagsDlg(const std::vector<TagCount>& tags, QWidget* parent)
    : QDialog(parent), m_pList(new QTreeWidget(this))
{
    setWindowTitle(QStringLiteral("Метки"));
    m_pList->setObjectName(QStringLiteral("tags"));
    m_pList->setColumnCount(2);
    m_pList->setHeaderLabels({QStringLiteral("Метка"), QStringLiteral("Рецептов")});
    m_pList->setRootIsDecorated(false);
    m_pList->setUniformRowHeights(true);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Constructing an item with the list as its parent also appends it and gives the list
    // ownership. Sorting is not turned on, so the rows keep the order of the vector.
    for (const TagCount& tag : tags) {
        auto* item = new QTreeWidgetItem(m_pList, {tag.tag, QString::number(tag.count)});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
    m_pList->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_pList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_pList->header()->setStretchLastSection(false);
    if (m_pList->topLevelItemCount() > 0)
        m_pList->setCurrentItem(m_pList->topLevelItem(0));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Close, this);
    QPushButton* show = buttons->button(QDialogButtonBox::Ok);
    show->setText(QStringLiteral("Показать"));
    show->setDefault(true);
    // Set by hand because the first row was made current before the signal below was connected.
    // With no tags there is no current row and the button starts disabled.
    show->setEnabled(m_pList->currentItem() != nullptr);
    connect(m_pList, &QTreeWidget::currentItemChanged, show,
            [show](QTreeWidgetItem* current) { show->setEnabled(current != nullptr); });
    connect(m_pList, &QTreeWidget::itemActivated, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The Close button has the reject role, so it arrives here.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pList);
    layout->addWidget(buttons);
    resize(360, 420);
    DialogMnemonics::Install(this);
}

QString CTagsDlg::SelectedTag() const
{
    const QTreeWidgetItem* item = m_pList->currentItem();
    return item ? item->text(0) : QString();
}
