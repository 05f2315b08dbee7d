#pragma once

#include <QRect>
#include <QSize>

class QPainter;

// Pages laid out for a printer, as the print preview shows them: how many,
// the sheet they come out on, and each one drawn from the sheet's top-left
// corner in the printer's pixels.
class PreviewPages
{
public:
    virtual ~PreviewPages() = default;

    virtual int PageCount() const = 0;
    // The sheet the pages come out on: a printer's paper as set up, landscape
    // included; for any other target the layout's own sheet.
    virtual QSize SheetSize() const = 0;
    // The target's resolution, pixels per inch across.
    virtual int DpiX() const = 0;
    // Draws one page (0-based). Margin guides are dotted lines across the
    // whole sheet, for the preview only.
    virtual void DrawPage(QPainter& painter, int page, bool marginGuides) const = 0;

protected:
    // The dotted guides along the edges of print, across a sheet of at least
    // paper's size.
    static void DrawMarginGuides(QPainter& painter, const QRect& print, const QSize& paper, const QSize& sheet);
};
