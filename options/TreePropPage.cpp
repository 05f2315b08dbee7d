#include "options/TreePropPage.h"

#include "options/FontDialog.h"
#include "res/Icons.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

constexpr quint8 kCyrillicCharSet = 204;

// The sample's labels are editable as in the tree pane, but an edit is never
// kept: the label text lives under this role as well.
constexpr int kSampleLabelRole = Qt::UserRole + 1;

} // namespace

CTreePropPage::CTreePropPage(RcpFont& fontTreeLabel, std::function<void()> updateAllViews)
    : CPropertyPage(QStringLiteral("Настройка просмотра списка рецептов"), std::move(updateAllViews)),
      m_pFont(&fontTreeLabel),
      m_font(fontTreeLabel)
{
}

void CTreePropPage::OnInitDialog()
{
    // Sizes in the page's dialog units: a quarter of the average character
    // width across, an eighth of the line height down.
    const QFontMetrics fm(font());
    const auto dluX = [&fm](int n) { return n * fm.averageCharWidth() / 4; };
    const auto dluY = [&fm](int n) { return n * fm.height() / 8; };

    auto* labelButton = new QPushButton(QStringLiteral("Метка..."), this);
    labelButton->setObjectName(QStringLiteral("labelFontButton"));
    labelButton->setMinimumWidth(dluX(50));
    m_pSample = new QTreeWidget(this);
    m_pSample->setObjectName(QStringLiteral("sampleTree"));
    m_pSample->setHeaderHidden(true);
    m_pSample->setRootIsDecorated(true);
    m_pSample->setIconSize(QSize(16, 16));
    m_pSample->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
    m_pSample->setMinimumSize(dluX(114), dluY(87));
    auto* caption = new QLabel(QStringLiteral("Шрифт списка рецептов:"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(caption, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(labelButton, 1, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(m_pSample, 0, 1, 3, 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(1, 1);

    FillSample();

    if (m_font.bEmpty) {
        // No label font was ever chosen: the sample keeps the page's own font
        // and colour, and the font dialog starts from that font.
        LOGFONT start;
        start.lfCharSet = kCyrillicCharSet;
        m_lfDialog = LogFontFromFont(m_pSample->font(), start, logicalDpiY());
    } else {
        m_lfDialog = DisplayLogFont(m_font.cf, logicalDpiY());
        SetSampleFont();
        SetSampleTextColor(m_font.cf.crTextColor);
    }

    connect(labelButton, &QPushButton::clicked, this, &CTreePropPage::OnLabelFont);
    connect(m_pSample, &QTreeWidget::itemChanged, this, [](QTreeWidgetItem* item, int column) {
        const QString label = item->data(column, kSampleLabelRole).toString();
        if (item->text(column) != label)
            item->setText(column, label);
    });
    // One branch open at a time, following the selection.
    connect(m_pSample, &QTreeWidget::currentItemChanged, this,
            [](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                for (QTreeWidgetItem* p = previous; p; p = p->parent()) {
                    bool holdsCurrent = false;
                    for (QTreeWidgetItem* c = current; c && !holdsCurrent; c = c->parent())
                        holdsCurrent = c == p;
                    if (!holdsCurrent)
                        p->setExpanded(false);
                }
                if (current)
                    current->setExpanded(true);
            });
}

void CTreePropPage::FillSample()
{
    const QList<QIcon>& images = TreeImageList();
    const auto add = [&images](QTreeWidgetItem* parent, const QString& label, int image) {
        auto* item = new QTreeWidgetItem(parent);
        item->setText(0, label);
        item->setData(0, kSampleLabelRole, label);
        item->setIcon(0, images.value(image));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        return item;
    };

    auto* book = add(nullptr, QStringLiteral("Book"), imgBookOpen);
    m_pSample->addTopLevelItem(book);
    for (int i = 0; i < 2; ++i) {
        QTreeWidgetItem* chapter = add(book, QStringLiteral("Chapter"), imgChapterOpen);
        add(chapter, QStringLiteral("Recipe"), imgRecipe);
        add(chapter, QStringLiteral("Recipe"), imgRecipe);
        chapter->setExpanded(true);
    }
    book->setExpanded(true);
}

void CTreePropPage::SetSampleFont()
{
    m_pSample->setFont(FontFromLogFont(m_lfDialog));
}

void CTreePropPage::SetSampleTextColor(COLORREF color)
{
    QPalette pal = m_pSample->palette();
    pal.setColor(QPalette::Text, ColorFromRef(color));
    m_pSample->setPalette(pal);
}

void CTreePropPage::OnLabelFont()
{
    // The colour is not preset: the dialog opens on black whatever the labels are.
    CFontDialog dlg(m_lfDialog, this);
    if (dlg.DoModal() != QDialog::Accepted)
        return;

    m_lfDialog = dlg.GetCurrentFont();
    m_font.cf = CharFormatFromChoice(m_font.cf, m_lfDialog, dlg.GetSize(), dlg.GetColor());
    m_font.bEmpty = false;

    SetSampleFont();
    SetSampleTextColor(m_font.cf.crTextColor);
    SetModified(true);
}

bool CTreePropPage::OnApply()
{
    *m_pFont = m_font;
    UpdateAllViews();
    return CPropertyPage::OnApply();
}
