/*
 * Builds a list of text pieces from a recipe's stored extras: the servings, then the labelled
 * times in a fixed order. The servings piece runs its number through the amount formatter, and a
 * part that was not given adds no piece, so the list can be empty.
 */
#include "kitchen/RecipeFacts.h"

#include "formats/ExtrasText.h"
#include "model/RcpExtras.h"

#include <cmath>

namespace RecipeFacts {

QString AmountText(double amount)
{
    if (!std::isfinite(amount))
        return QString();
    // No more than three decimals, and none that are only zeros.
    QString text = QString::number(std::round(amount * 1000) / 1000, 'f', 3);
    // The point stops this loop, so zeros of the whole part survive: "10.000" becomes "10." and
    // then "10", while "1.500" ends as "1,5".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text.replace(u'.', u',');
}

QString ServingsText(const RcpRecipeExtras& extras)
{
    const QString word = extras.m_strServingsUnit.trimmed();
    if (extras.m_dServings <= 0)
        return word;
    const QString amount = AmountText(extras.m_dServings);
    return word.isEmpty() ? amount : amount + u' ' + word;
}

QStringList Pieces(const RcpRecipeExtras& extras)
{
    QStringList pieces;
    const QString servings = ServingsText(extras);
    if (!servings.isEmpty())
        pieces << servings;
    const std::pair<const char16_t*, qint32> times[] = {
        {u"подготовка", extras.m_nPrepMinutes},
        {u"готовка", extras.m_nCookMinutes},
        {u"всего", extras.m_nTotalMinutes},
    };
    // The total is shown as stored, not summed from the other two.
    for (const auto& [label, minutes] : times) {
        if (minutes > 0)
            pieces << QString::fromUtf16(label) + u' ' + ExtrasText::Minutes(minutes);
    }
    return pieces;
}

} // namespace RecipeFacts
