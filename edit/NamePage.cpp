/*
 * Builds the page for a recipe's name, servings, times and source, and moves the values between
 * the page's members and its widgets. DoDataExchange(false) fills the widgets and
 * DoDataExchange(true) reads them back. Filling must come first, because it records what the
 * servings box shows; reading compares with that, and with the texts as loaded, so that fields
 * nobody changed keep their exact values.
 */
#include "edit/NamePage.h"

#include "formats/ExtrasText.h"
#include "model/RcpExtrasCodec.h"

#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

CNamePage::CNamePage(QWidget* parent)
    : CRecipePage(QStringLiteral("Название рецепта"), &AppSettings::m_fontName, parent)
    , m_pServings(new QDoubleSpinBox(this))
    , m_pServingsUnit(new QLineEdit(this))
    , m_pSource(new QLineEdit(this))
{
    m_edit.SetOneLine(true);
    m_edit.setMinimumWidth(DialogUnits(258, 0).width());
    m_edit.setFixedHeight(qMax(DialogUnits(0, 14).height(), m_edit.OneLineHeight()));

    m_pServings->setObjectName(QStringLiteral("servings"));
    // Qt shows the special value text only at the minimum, so the range has to start at 0, the
    // value that means not given.
    m_pServings->setRange(0, 100000);
    m_pServings->setDecimals(2);
    // Amounts read and typed with the Russian decimal comma, as the recipes write them.
    m_pServings->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    // Nothing given reads as a dash, not as a recipe for nobody.
    m_pServings->setSpecialValueText(QStringLiteral("—"));
    m_pServingsUnit->setObjectName(QStringLiteral("servingsUnit"));
    m_pServingsUnit->setPlaceholderText(QStringLiteral("порции, штук, л"));
    m_pSource->setObjectName(QStringLiteral("source"));
    m_pSource->setPlaceholderText(QStringLiteral("адрес страницы или книга и страница"));

    auto* form = new QFormLayout;
    auto* servingsRow = new QHBoxLayout;
    servingsRow->addWidget(m_pServings);
    servingsRow->addWidget(m_pServingsUnit, 1);
    auto* servingsLabel = new QLabel(QStringLiteral("Порции:"), this);
    servingsLabel->setBuddy(m_pServings);
    form->addRow(servingsLabel, servingsRow);

    // The order is shared with MinutesBox and with the pointer array in DoDataExchange; change all
    // three together.
    const char16_t* const labels[] = {u"Подготовка:", u"Готовка:", u"Всего:"};
    const char* const names[] = {"prepMinutes", "cookMinutes", "totalMinutes"};
    for (int i = 0; i < 3; ++i) {
        m_pMinutes[i] = new QSpinBox(this);
        m_pMinutes[i]->setObjectName(QString::fromLatin1(names[i]));
        m_pMinutes[i]->setRange(0, RcpExtrasCodec::kMaxMinutes);
        m_pMinutes[i]->setSuffix(QStringLiteral(" мин"));
        m_pMinutes[i]->setSpecialValueText(QStringLiteral("—"));
        m_pMinutesText[i] = new QLabel(this);
        // The lambda outlives this pass of the loop, so it keeps its own copy of the pointer. The
        // label is also the connection's context, which ends the connection when the label is
        // destroyed. At 45 minutes the label is empty; at 90 it shows the text from ExtrasText.
        QLabel* shown = m_pMinutesText[i];
        // An hour or more is also shown in hours, as the recipe pane shows it.
        connect(m_pMinutes[i], &QSpinBox::valueChanged, shown, [shown](int minutes) {
            shown->setText(minutes >= 60 ? ExtrasText::Minutes(minutes) : QString());
        });
        auto* row = new QHBoxLayout;
        row->addWidget(m_pMinutes[i]);
        row->addWidget(shown, 1);
        auto* label = new QLabel(QString::fromUtf16(labels[i]), this);
        label->setBuddy(m_pMinutes[i]);
        form->addRow(label, row);
    }
    auto* sourceLabel = new QLabel(QStringLiteral("Источник:"), this);
    sourceLabel->setBuddy(m_pSource);
    form->addRow(sourceLabel, m_pSource);

    auto* layout = new QVBoxLayout(this);
    const QSize margin = DialogUnits(7, 7);
    layout->setContentsMargins(margin.width(), margin.height(), margin.width(), margin.height());
    layout->addWidget(&m_edit);
    layout->addSpacing(DialogUnits(0, 4).height());
    layout->addLayout(form);
    layout->addStretch(1);
    setMinimumSize(DialogUnits(272, 143));
}

void CNamePage::OnInitDialog()
{
    // The height is worked out again after the base class has run, replacing the one set in the
    // constructor.
    CRecipePage::OnInitDialog();
    // A large name font needs a taller line than the dialog gives it.
    m_edit.setFixedHeight(qMax(DialogUnits(0, 14).height(), m_edit.OneLineHeight()));
}

void CNamePage::DoDataExchange(bool bSaveAndValidate)
{
    CRecipePage::DoDataExchange(bSaveAndValidate);
    // Same order as m_pMinutes, so one index serves both arrays.
    qint32* const minutes[] = {&m_nPrepMinutes, &m_nCookMinutes, &m_nTotalMinutes};
    if (bSaveAndValidate) {
        // The box keeps two decimals, so 1.3333 shows as 1.33. While it still shows 1.33 the
        // member keeps 1.3333; typing 2 stores 2. Comparing doubles exactly works here because
        // both sides were read from the same box.
        if (m_pServings->value() != m_dShownServings)
            m_dServings = m_pServings->value();
        // Texts as they came stay so, spaces and all; typed ones are tidied.
        if (m_pServingsUnit->text() != m_strServingsUnit)
            m_strServingsUnit = m_pServingsUnit->text().simplified();
        for (int i = 0; i < 3; ++i)
            *minutes[i] = m_pMinutes[i]->value();
        // Only the ends are trimmed, so spacing inside a source stays as typed, while simplified()
        // above also reduces inner runs of spaces to one.
        if (m_pSource->text() != m_strSource)
            m_strSource = m_pSource->text().trimmed();
        return;
    }
    m_pServings->setValue(m_dServings);
    // Read back from the box rather than copied from m_dServings, because setValue rounds to the
    // box's decimals and limits to its range. With the unrounded number here, an untouched box
    // would look changed.
    m_dShownServings = m_pServings->value();
    m_pServingsUnit->setText(m_strServingsUnit);
    for (int i = 0; i < 3; ++i)
        m_pMinutes[i]->setValue(*minutes[i]);
    m_pSource->setText(m_strSource);
}
