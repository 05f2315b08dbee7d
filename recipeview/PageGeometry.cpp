/*
 * Converts page margins between twips, the page setup dialog's units and device pixels, and
 * derives the text area from them. All scaling goes through MulDiv, so every conversion rounds
 * halves the same way.
 */
#include "recipeview/PageGeometry.h"

#include <limits>

int PageGeometry::MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const qint64 product = qint64(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const quint64 p = quint64(product < 0 ? -product : product);
    const quint64 d = quint64(denominator < 0 ? -qint64(denominator) : qint64(denominator));
    // Adding half the divisor before dividing rounds to nearest; the sign is put back afterwards.
    // For -5 * 1 / 2 this is (5 + 1) / 2 = 3, returned as -3.
    const quint64 q = (p + d / 2) / d;
    if (q > quint64(std::numeric_limits<int>::max()))
        return -1;
    return negative ? -int(q) : int(q);
}

int PageGeometry::RoundToTen(int value)
{
    // The remainder takes the sign of the value, so both directions round
    // away from zero at the half.
    const int rest = value % 10;
    // 694 leaves 4 and gives 690; -695 leaves -5 and gives -700.
    value -= rest;
    if (rest >= 5)
        value += 10;
    else if (rest <= -5)
        value -= 10;
    return value;
}

QMargins PageGeometry::ToDialogMargins(const QMargins& twips, int unitsPerInch)
{
    // Rounding to tens makes the trip lossy: 1000 twips at 1000 units an inch is 694, shown as
    // 690, which converts back to 994 twips.
    auto convert = [unitsPerInch](int v) { return RoundToTen(MulDiv(v, unitsPerInch, kTwipsPerInch)); };
    return {convert(twips.left()), convert(twips.top()), convert(twips.right()), convert(twips.bottom())};
}

QMargins PageGeometry::FromDialogMargins(const QMargins& dialog, int unitsPerInch)
{
    auto convert = [unitsPerInch](int v) { return MulDiv(RoundToTen(v), kTwipsPerInch, unitsPerInch); };
    return {convert(dialog.left()), convert(dialog.top()), convert(dialog.right()), convert(dialog.bottom())};
}

QRect PageGeometry::PrintRect(const QMargins& twips)
{
    // A QRect built from two points includes both, hence the 1 taken off right and bottom.
    return QRect(QPoint(twips.left(), twips.top()),
                 QPoint(kPaperWidth - twips.right() - 1, kPaperHeight - twips.bottom() - 1));
}

QRect PageGeometry::PrintRectPixels(const QMargins& twips, int dpiX, int dpiY)
{
    const int left = MulDiv(twips.left(), dpiX, kTwipsPerInch);
    const int top = MulDiv(twips.top(), dpiY, kTwipsPerInch);
    // The edge's distance from the paper's corner is scaled in one go, so it is rounded once.
    const int right = MulDiv(kPaperWidth - twips.right(), dpiX, kTwipsPerInch);
    const int bottom = MulDiv(kPaperHeight - twips.bottom(), dpiY, kTwipsPerInch);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect PageGeometry::PrintRectPixels(const QMargins& twips, int dpiX, int dpiY, const QSize& sheet)
{
    const int left = MulDiv(twips.left(), dpiX, kTwipsPerInch);
    const int top = MulDiv(twips.top(), dpiY, kTwipsPerInch);
    // The sheet is already in pixels, so only the margin is scaled: 5100 pixels with 1440 twips at
    // 600 dpi puts the edge at 4500 and the last pixel at 4499.
    const int right = sheet.width() - MulDiv(twips.right(), dpiX, kTwipsPerInch);
    const int bottom = sheet.height() - MulDiv(twips.bottom(), dpiY, kTwipsPerInch);
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}
