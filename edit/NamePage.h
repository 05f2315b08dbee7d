#pragma once

#include "edit/RecipePage.h"

class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;

// The recipe's name: one line, where Enter confirms the sheet; below it the
// servings (an amount and its word), the times in minutes and the source.
class CNamePage : public CRecipePage {
    Q_OBJECT
public:
    explicit CNamePage(QWidget* parent = nullptr);

    void DoDataExchange(bool bSaveAndValidate) override;

    double m_dServings = 0; // 0: not given
    QString m_strServingsUnit;
    qint32 m_nPrepMinutes = 0;
    qint32 m_nCookMinutes = 0;
    qint32 m_nTotalMinutes = 0;
    QString m_strSource;

    QDoubleSpinBox* ServingsBox() const { return m_pServings; }
    QLineEdit* ServingsUnitEdit() const { return m_pServingsUnit; }
    // 0 preparation, 1 cooking, 2 total.
    QSpinBox* MinutesBox(int which) const { return m_pMinutes[which]; }
    QLineEdit* SourceEdit() const { return m_pSource; }

protected:
    void OnInitDialog() override;

private:
    QDoubleSpinBox* m_pServings;
    QLineEdit* m_pServingsUnit;
    QSpinBox* m_pMinutes[3];
    QLabel* m_pMinutesText[3];
    QLineEdit* m_pSource;
    // The amount the box showed for m_dServings: a box that still shows it
    // keeps m_dServings with all its digits.
    double m_dShownServings = 0;
};
