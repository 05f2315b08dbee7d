#pragma once

#include "edit/RecipePage.h"

// The recipe's name: one line, where Enter confirms the sheet.
class CNamePage : public CRecipePage {
    Q_OBJECT
public:
    explicit CNamePage(QWidget* parent = nullptr);

protected:
    void OnInitDialog() override;
};
