#pragma once

#include "edit/RecipePage.h"

// How the recipe is made: several lines, where Enter starts a new line.
class CMethodPage : public CRecipePage {
    Q_OBJECT
public:
    explicit CMethodPage(QWidget* parent = nullptr);
};
