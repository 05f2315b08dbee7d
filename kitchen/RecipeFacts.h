#pragma once

#include <QString>
#include <QStringList>

class RcpRecipeExtras;

// How a recipe's servings and times read where a person sees them: the
// recipe pane, its printed pages and the recipe sheet.
namespace RecipeFacts {

// An amount as a recipe writes one: "4", "1,5", "0,25".
QString AmountText(double amount);
// "4 порции", "2 л", "порции" (a word without an amount); empty when the
// recipe says nothing of its servings.
QString ServingsText(const RcpRecipeExtras& extras);
// The servings and the times that are given, each a piece of one line:
// "4 порции", "подготовка 20 мин", "готовка 1 ч 10 мин", "всего 1 ч 30 мин".
QStringList Pieces(const RcpRecipeExtras& extras);

} // namespace RecipeFacts
