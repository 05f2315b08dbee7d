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

protected:
    void OnInitDialog() override;
    // The arrow keys on a rating button move the check with the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Only the checked button (the first when none is) is a Tab stop, as in
    // any radio group.
    void UpdateRatingTabStop();

    QButtonGroup* m_pRatingGroup;
};
