#pragma once

#include "edit/RecipePage.h"

class QAbstractButton;
class QButtonGroup;
class QLineEdit;
class TagCompleter;

// The recipe's notes, its tags and the cook's rating of it.
class CNotePage : public CRecipePage {
    Q_OBJECT
public:
    explicit CNotePage(QWidget* parent = nullptr);

    void DoDataExchange(bool bSaveAndValidate) override;

    // The selected rating button, 0 to 4 for ratings -2 to +2; -1 for none.
    int m_nRatingIndex = -1;

    // The rating button of index 0..4 (for keyboard and tests).
    QAbstractButton* RatingButton(int nIndex) const;

    QStringList m_tags;
    QLineEdit* TagsEdit() const { return m_pTags; }
    // What the tags field offers as one types: the tags in use.
    void SetTagCandidates(const QStringList& tags);

protected:
    void OnInitDialog() override;
    // The arrow keys on a rating button move the check with the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Only the checked button (the first when none is) is a Tab stop, as in
    // any radio group.
    void UpdateRatingTabStop();

    QButtonGroup* m_pRatingGroup;
    QLineEdit* m_pTags;
    TagCompleter* m_pTagCompleter;
};
