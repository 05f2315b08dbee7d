#pragma once

#include "edit/RecipePage.h"

class QAbstractButton;
class QButtonGroup;

// The recipe's notes and the cook's rating of it.
class CNotePage : public CRecipePage {
    Q_OBJECT
public:
    explicit CNotePage(QWidget* parent = nullptr);

    void DoDataExchange(bool bSaveAndValidate) override;

    // The selected rating button, 0 to 4 for ratings -2 to +2; -1 for none.
    int m_nRatingIndex = -1;

    // The rating button of index 0..4 (for keyboard and tests).
    QAbstractButton* RatingButton(int nIndex) const;

private:
    QButtonGroup* m_pRatingGroup;
};
