#pragma once

#include "edit/RecipePage.h"

// The recipe's ingredients: several lines, where Enter starts a new line.
class CIngredientPage : public CRecipePage {
    Q_OBJECT
public:
    explicit CIngredientPage(QWidget* parent = nullptr);
};
