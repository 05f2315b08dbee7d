#pragma once

#include "kitchen/RecipeServings.h"
#include "kitchen/ScaleOptions.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;

// The strip over the recipe pane's text that chooses how the recipe is
// shown: for how many servings ("Порции: [4]"), or, for a recipe whose
// servings are unknown, how many times the amounts ("×2", "×½"); and in the
// recipe's own units or metric ones. What it chooses belongs to its pane;
// the units chosen are also remembered for panes opened later.
class ServingsBar : public QWidget
{
    Q_OBJECT

public:
    explicit ServingsBar(QWidget* parent = nullptr);

    // A new recipe: back to its own servings, or to ×1.
    void Reset(const RecipeServings& servings);
    // The factor and units chosen, with the glass the settings say.
    ScaleOptions Options() const;
    // "Раскрыть ссылки": an ingredient line that links to a recipe shows
    // that recipe's lines below it.
    bool ExpandsLinks() const;
    QCheckBox* ExpandLinksBox() const { return m_pExpandLinks; }

signals:
    void Changed();

private:
    RecipeServings m_servings;
    QLabel* m_pServingsLabel;
    QSpinBox* m_pServings;
    QComboBox* m_pFactor;
    QComboBox* m_pUnits;
    QCheckBox* m_pExpandLinks;
    bool m_bResetting = false;
};
