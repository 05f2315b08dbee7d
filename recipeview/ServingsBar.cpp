/*
 * Lets the user choose the servings or factor, the units and whether links are expanded, and turns
 * that choice into the ScaleOptions used to show a recipe. Reset stores a recipe's servings and
 * decides whether the spin box or the factor list is visible; Options later computes from the same
 * stored servings and the visible box. User changes go out as Changed, while m_bResetting keeps
 * the changes Reset makes itself silent. The choice of units also goes into the application
 * settings.
 */
#include "recipeview/ServingsBar.h"

#include "kitchen/ScaleOptions.h"
#include "settings/AppSettings.h"
#include "ui/WrappingLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

#include <cmath>

ServingsBar::ServingsBar(QWidget* parent)
    : QWidget(parent),
      m_pServingsLabel(new QLabel(QStringLiteral("Порции:"), this)),
      m_pServings(new QSpinBox(this)),
      m_pFactor(new QComboBox(this)),
      m_pUnits(new QComboBox(this)),
      m_pExpandLinks(new QCheckBox(QStringLiteral("Раскрыть ссылки"), this))
{
    setObjectName(QStringLiteral("servingsBar"));
    m_pServings->setObjectName(QStringLiteral("servings"));
    m_pServings->setRange(1, 999);
    m_pServingsLabel->setBuddy(m_pServings);
    m_pFactor->setObjectName(QStringLiteral("factor"));
    for (const ScaleFactor& factor : kScaleFactors)
        m_pFactor->addItem(QString::fromUtf16(factor.text), factor.value);
    m_pFactor->setCurrentIndex(kScaleFactorOne);
    m_pUnits->setObjectName(QStringLiteral("units"));
    // The order of the two entries counts: index 1 means metric here, in the handler below and in
    // Options.
    m_pUnits->addItem(QStringLiteral("как в рецепте"));
    m_pUnits->addItem(QStringLiteral("метрические"));
    m_pUnits->setCurrentIndex(GetAppSettings().m_bMetricUnits ? 1 : 0);
    auto* unitsLabel = new QLabel(QStringLiteral("Единицы:"), this);
    unitsLabel->setBuddy(m_pUnits);

    // Each label stays with its box; in a narrow pane the groups go onto
    // more lines rather than being cut off.
    auto* layout = new WrappingLayout(this, 12, 2);
    layout->setContentsMargins(4, 2, 4, 2);
    const auto group = [this, layout](std::initializer_list<QWidget*> widgets) {
        auto* box = new QWidget(this);
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        for (QWidget* widget : widgets)
            row->addWidget(widget);
        layout->addWidget(box);
    };
    group({m_pServingsLabel, m_pServings, m_pFactor});
    group({unitsLabel, m_pUnits});
    m_pExpandLinks->setObjectName(QStringLiteral("expandLinks"));
    group({m_pExpandLinks});
    // On the pane's own background, like the strip beside the text.
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);

    const auto changed = [this] {
        if (!m_bResetting)
            emit Changed();
    };
    // Connected only after the boxes are filled, because adding the first item or setting an index
    // emits currentIndexChanged, which would write the units setting.
    connect(m_pServings, &QSpinBox::valueChanged, this, changed);
    connect(m_pFactor, &QComboBox::currentIndexChanged, this, changed);
    connect(m_pExpandLinks, &QCheckBox::toggled, this, changed);
    connect(m_pUnits, &QComboBox::currentIndexChanged, this, [changed](int index) {
        GetAppSettings().m_bMetricUnits = index == 1;
        changed();
    });
    Reset(RecipeServings());
}

// The units and the link box keep their state from one recipe to the next; only servings and
// factor start over.
void ServingsBar::Reset(const RecipeServings& servings)
{
    m_bResetting = true;
    m_servings = servings;
    const bool known = servings.IsKnown();
    m_pServingsLabel->setText(known ? QStringLiteral("Порции:") : QStringLiteral("Количество:"));
    m_pServings->setVisible(known);
    m_pFactor->setVisible(!known);
    m_pServingsLabel->setBuddy(known ? static_cast<QWidget*>(m_pServings) : m_pFactor);
    if (known) {
        // setValue emits valueChanged before it returns, so the flag must still be set here. An
        // amount of 2.5 shows as 3, and 0.5 as 1.
        m_pServings->setValue(int(std::lround(std::min(999.0, std::max(1.0, servings.amount)))));
        m_pServings->setToolTip(servings.text);
    }
    m_pFactor->setCurrentIndex(kScaleFactorOne);
    m_bResetting = false;
}

bool ServingsBar::ExpandsLinks() const
{
    return m_pExpandLinks->isChecked();
}

ScaleOptions ServingsBar::Options() const
{
    ScaleOptions options;
    if (m_servings.IsKnown()) {
        // The spin box shows whole servings; its starting value is the recipe's own.
        const double base = std::lround(std::min(999.0, std::max(1.0, m_servings.amount)));
        // The rounding must match the one in Reset, or an untouched box would scale the recipe.
        // With an amount of 2.5 the box starts at 3 and gives factor 1, not 1.2; set to 6 it gives
        // 6 / 2.5 = 2.4.
        options.factor = m_pServings->value() == base ? 1 : m_pServings->value() / m_servings.amount;
    } else {
        options.factor = m_pFactor->currentData().toDouble();
    }
    options.metric = m_pUnits->currentIndex() == 1;
    options.glassMillilitres = GetAppSettings().m_nGlassMillilitres;
    return options;
}
