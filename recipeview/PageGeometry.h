#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QtGlobal>

// The printed page of a recipe and the page setup arithmetic. Lengths on
// paper are twips (1/1440 inch). A recipe's layout is always a letter-sized
// sheet, whatever paper the printer has.
class PageGeometry
{
public:
    static constexpr int kPaperWidth = 12240;  // 8.5 inches
    static constexpr int kPaperHeight = 15840; // 11 inches
    static constexpr int kTwipsPerInch = 1440;

    // Page setup units per inch: hundredths of a millimetre for the metric
    // setting (units 1), thousandths of an inch for any other.
    static int DialogUnitsPerInch(int units) { return units == 1 ? 2540 : 1000; }

    // number * numerator / denominator with a 64-bit product, rounded to the
    // nearest integer, halves away from zero; -1 when the denominator is 0 or
    // the result does not fit.
    static int MulDiv(int number, int numerator, int denominator);
    // The nearest multiple of 10, halves away from zero.
    static int RoundToTen(int value);

    // Margins in twips as the page setup dialog shows them, and back.
    static QMargins ToDialogMargins(const QMargins& twips, int unitsPerInch);
    static QMargins FromDialogMargins(const QMargins& dialog, int unitsPerInch);

    // The part of the sheet the text goes in, in twips from the sheet's corner.
    static QRect PrintRect(const QMargins& twips);
    // The same in pixels of a device with the given resolution.
    static QRect PrintRectPixels(const QMargins& twips, int dpiX, int dpiY);
    // The same on a sheet of the given size in the device's pixels, for the
    // printed cookbook, which follows the paper.
    static QRect PrintRectPixels(const QMargins& twips, int dpiX, int dpiY, const QSize& sheet);
};
