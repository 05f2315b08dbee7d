/*
 * Draws the program's pictures with QPainter and keeps them for as long as the application runs.
 * Each drawing function paints on a small logical grid; Render scales that grid to a pixel size,
 * and MakeIcon repeats this for several sizes. Get builds the tree, rating and program pictures on
 * first use, while ToolbarIcon adds its icons one by one as they are asked for, preferring the
 * desktop theme's icon where there is one. All of it sits in one cache that is dropped when the
 * application ends, so nothing here may be called before a QGuiApplication exists.
 */
#include "res/Icons.h"

#include "res/CommandIds.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <cmath>
#include <functional>
#include <memory>

// The pictures are drawn on a grid of logical pixels (16 x 16 for icons).
// Straight edges sit on pixel boundaries and one-pixel lines on pixel
// centres, so the 16-pixel images stay sharp; larger sizes are the same
// drawing scaled up.

namespace {

using DrawFn = std::function<void(QPainter&)>;

// The painter is scaled, not the finished image, so larger sizes gain detail. The size is given in
// grid units: 11 x 14 at scale 2 gives 22 x 28 pixels.
QImage Render(QSize logical, qreal scale, const DrawFn& draw)
{
    const QSize device(qRound(logical.width() * scale), qRound(logical.height() * scale));
    QImage image(device, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    draw(p);
    return image;
}

// Every size is drawn afresh at size / grid: on the 16 grid, 32 pixels means scale 2. At 24 the
// scale is 1.5, so some edges fall inside a pixel and are smoothed.
QIcon MakeIcon(const DrawFn& draw, int grid = 16, std::initializer_list<int> sizes = {16, 24, 32, 48, 64})
{
    QIcon icon;
    for (int size : sizes)
        icon.addPixmap(QPixmap::fromImage(Render(QSize(grid, grid), qreal(size) / grid, draw)));
    return icon;
}

// Fills the cells x..x+w-1, y..y+h-1 and outlines them along their outer cells.
void Box(QPainter& p, int x, int y, int w, int h, const QColor& fill, const QColor& line)
{
    p.fillRect(QRectF(x, y, w, h), fill);
    // An invalid colour, QColor(), stands for no outline.
    if (line.isValid()) {
        p.setPen(QPen(line, 1));
        p.setBrush(Qt::NoBrush);
        // The half-unit shift puts the pen in the middle of the outer cells: x = 1 and w = 12 give
        // a line from 1.5 to 12.5, covering columns 1 and 12.
        p.drawRect(QRectF(x + 0.5, y + 0.5, w - 1, h - 1));
    }
}

void Cell(QPainter& p, int x, int y, const QColor& c) { p.fillRect(QRectF(x, y, 1, 1), c); }

// Both ends are included, so 7 to 9 fills three cells. It is a fill, not a stroke, and needs no
// half-unit shift.
void HLine(QPainter& p, int x0, int x1, int y, const QColor& c) { p.fillRect(QRectF(x0, y, x1 - x0 + 1, 1), c); }

// Takes the points as they are, so callers give .5 coordinates where a one-unit outline should
// fill whole cells. Mitred joins keep the corners square, and an invalid line colour leaves the
// outline out.
void Shape(QPainter& p, const QPolygonF& poly, const QColor& fill, const QColor& line, qreal width = 1)
{
    p.setBrush(fill);
    p.setPen(line.isValid() ? QPen(line, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin) : QPen(Qt::NoPen));
    p.drawPolygon(poly);
}

// --- books -----------------------------------------------------------------

struct BookColours {
    // The cover's face, its outline and spine, and the highlight beside the spine.
    QColor cover, dark, light;
};

const BookColours kDarkRed{QColor(0x9c, 0x1b, 0x1b), QColor(0x55, 0x0a, 0x0a), QColor(0xc7, 0x4a, 0x4a)};
const BookColours kDarkBlue{QColor(0x1f, 0x3c, 0x96), QColor(0x0c, 0x1a, 0x4f), QColor(0x56, 0x74, 0xc8)};
const BookColours kRed{QColor(0xd0, 0x2c, 0x2c), QColor(0x7a, 0x12, 0x12), QColor(0xef, 0x7a, 0x7a)};
const BookColours kBlue{QColor(0x2f, 0x5c, 0xd0), QColor(0x13, 0x2c, 0x74), QColor(0x82, 0xa2, 0xee)};

const QColor kPage(0xff, 0xff, 0xff);
const QColor kPageEdge(0x9a, 0x9a, 0x9a);
const QColor kPageShade(0xe2, 0xe2, 0xe2);
const QColor kTextLine(0x8c, 0x95, 0xa3);

// Painted from back to front. The page block fills columns 4 to 14 and rows 2 to 14, the cover
// columns 1 to 12 and rows 1 to 13, so only columns 13 and 14 and row 14 of the pages stay in
// sight.
void ClosedBook(QPainter& p, const BookColours& c)
{
    // Page block behind the cover, showing at the right and the bottom.
    Box(p, 4, 2, 11, 13, kPage, kPageEdge);
    HLine(p, 5, 13, 13, kPageShade);
    // Shading every other row, 3 to 11, suggests single leaves.
    for (int y = 3; y <= 12; y += 2)
        Cell(p, 13, y, kPageShade);
    // Cover and spine.
    Box(p, 1, 1, 12, 13, c.cover, c.dark);
    // The outline already fills column 1, so the spine takes columns 2 and 3 and the highlight
    // column 4.
    p.fillRect(QRectF(2, 2, 2, 11), c.dark);
    p.fillRect(QRectF(4, 2, 1, 11), c.light);
    // Title label.
    Box(p, 6, 4, 5, 3, QColor(0xf4, 0xe4, 0xb8), QColor());
    HLine(p, 7, 9, 5, c.dark);
}

void OpenBook(QPainter& p, const BookColours& c)
{
    // Cover under the spread, showing as a band below the pages.
    Shape(p, QPolygonF{{0.5, 3.5}, {8, 5.5}, {15.5, 3.5}, {15.5, 13.5}, {8, 15.5}, {0.5, 13.5}}, c.cover, c.dark);
    p.fillRect(QRectF(7.5, 12, 1, 3), c.dark);
    // Two pages bowing up from the gutter.
    QPainterPath left;
    // The right page below mirrors this one about x = 8 (1.5 becomes 14.5, 7.5 becomes 8.5); a
    // change to one needs the same change in the other.
    left.moveTo(1.5, 2.5);
    left.quadTo(5, 1.2, 7.5, 3.5);
    left.lineTo(7.5, 12.5);
    left.quadTo(5, 10.6, 1.5, 11.5);
    left.closeSubpath();
    QPainterPath right;
    right.moveTo(14.5, 2.5);
    right.quadTo(11, 1.2, 8.5, 3.5);
    right.lineTo(8.5, 12.5);
    right.quadTo(11, 10.6, 14.5, 11.5);
    right.closeSubpath();
    p.setPen(QPen(kPageEdge, 1));
    p.setBrush(kPage);
    p.drawPath(left);
    p.drawPath(right);
    p.setPen(QPen(kTextLine, 1, Qt::SolidLine, Qt::FlatCap));
    // Each line drops half a unit towards the gutter, following the bow of the page.
    for (qreal y : {5.5, 7.5, 9.5}) {
        p.drawLine(QPointF(3, y - 0.3), QPointF(6.5, y + 0.2));
        p.drawLine(QPointF(9.5, y + 0.2), QPointF(13, y - 0.3));
    }
}

// --- recipe sheets ---------------------------------------------------------

// The sheet's cells: columns 3..12, rows 2..13, the top right corner folded.
constexpr int kSheetL = 3, kSheetT = 2, kSheetR = 12, kSheetB = 13, kFold = 3;

// The sides are given as cells, both ends included, and the points lie at cell centres. For the
// recipe sheet, 3, 2, 12, 13 with fold 3, the cut corner runs from (9.5, 2.5) to (12.5, 5.5).
QPolygonF SheetOutline(int l, int t, int r, int b, int fold)
{
    return QPolygonF{{l + 0.5, t + 0.5}, {r + 0.5 - fold, t + 0.5}, {r + 0.5, t + 0.5 + fold},
                     {r + 0.5, b + 0.5}, {l + 0.5, b + 0.5}};
}

// The triangle shares the slanted edge of SheetOutline, so it needs the same top, right and fold
// values and has to be drawn after the outline.
void SheetFold(QPainter& p, int t, int r, int fold, const QColor& fill, const QColor& line)
{
    Shape(p, QPolygonF{{r + 0.5 - fold, t + 0.5}, {r + 0.5 - fold, t + 0.5 + fold}, {r + 0.5, t + 0.5 + fold}},
          fill, line);
}

struct SheetColours {
    QColor fill, line, text, fold;
};

// Ratings 0 and 1 both get the white sheet, as would a value outside -2 to 2; RecipeSheet tells
// rating 1 apart by its dotted border.
SheetColours SheetColoursFor(int rating)
{
    switch (rating) {
    case -2: return {QColor(0x9a, 0x96, 0x2a), QColor(0x4a, 0x47, 0x0c), QColor(0x5c, 0x59, 0x14), QColor(0xc4, 0xc0, 0x6a)};
    case -1: return {QColor(0xb4, 0xb4, 0xb4), QColor(0x55, 0x55, 0x55), QColor(0x74, 0x74, 0x74), QColor(0xdc, 0xdc, 0xdc)};
    case 2: return {QColor(0x3f, 0xae, 0x3f), QColor(0x15, 0x55, 0x15), QColor(0x1d, 0x6e, 0x1d), QColor(0x98, 0xd8, 0x98)};
    default: return {kPage, QColor(0x60, 0x60, 0x60), kTextLine, kPageShade};
    }
}

const QColor kYellow(0xf2, 0xc2, 0x00);
const QColor kRedDot(0xdc, 0x1e, 0x1e);

void RecipeSheet(QPainter& p, int rating)
{
    const SheetColours c = SheetColoursFor(rating);
    const bool dotted = rating == 1;
    // The dotted sheet gets no outline here, because single cells take its place.
    Shape(p, SheetOutline(kSheetL, kSheetT, kSheetR, kSheetB, kFold), c.fill, dotted ? QColor() : c.line);
    if (dotted) {
        // Border cells clockwise from the top left corner, alternately
        // yellow and red.
        QList<QPoint> cells;
        // Each loop starts just past the end of the one before, so no corner is listed twice,
        // which would upset the alternation. The runs hold 7, 2, 9, 9 and 10 cells.
        for (int x = kSheetL; x <= kSheetR - kFold; ++x) cells << QPoint(x, kSheetT);
        for (int i = 1; i < kFold; ++i) cells << QPoint(kSheetR - kFold + i, kSheetT + i);
        for (int y = kSheetT + kFold; y <= kSheetB; ++y) cells << QPoint(kSheetR, y);
        for (int x = kSheetR - 1; x >= kSheetL; --x) cells << QPoint(x, kSheetB);
        for (int y = kSheetB - 1; y > kSheetT; --y) cells << QPoint(kSheetL, y);
        for (int i = 0; i < cells.size(); ++i)
            Cell(p, cells[i].x(), cells[i].y(), i % 2 ? kRedDot : kYellow);
    }
    // Drawn after the border so that the fold's edge covers the dots along the slant.
    SheetFold(p, kSheetT, kSheetR, kFold, c.fold, dotted ? kRedDot : c.line);
    // Title, then the lines of the text.
    HLine(p, kSheetL + 2, kSheetR - kFold - 1, kSheetT + 2, c.text);
    // Gives text rows 7, 9 and 11, below the fold.
    for (int y = kSheetT + 5; y <= kSheetB - 2; y += 2)
        HLine(p, kSheetL + 2, kSheetR - 2, y, c.text);
}

void SelectedRecipeSheet(QPainter& p, int rating)
{
    p.setPen(QPen(QColor(0x10, 0x1e, 0x78), 1));
    p.setBrush(Qt::NoBrush);
    // The frame takes the outermost cells of the grid, clear of the sheet, which begins at column
    // 3 and row 2.
    p.drawRect(QRectF(0.5, 0.5, 15, 15));
    RecipeSheet(p, rating);
}

// The index is the rating plus 2, so 0 to 4 stand for -2 to 2. It is not checked here and must
// stay in that range.
void RatingSheet(QPainter& p, int index)
{
    static const QColor fills[] = {QColor(0x9a, 0x96, 0x2a), QColor(0xb4, 0xb4, 0xb4), kPage,
                                   QColor(0xff, 0xd8, 0x2a), QColor(0x3f, 0xae, 0x3f)};
    const QColor fill = fills[index];
    // Of the five fills only white is lighter than 200, and it gets fixed greys. The others get
    // darker shades of themselves: the yellow has a lightness of 148.
    const QColor line = fill.lightness() > 200 ? QColor(0x60, 0x60, 0x60) : fill.darker(220);
    const QColor text = fill.lightness() > 200 ? kTextLine.darker(110) : fill.darker(160);
    // Fitted to the 11 x 14 grid that Get renders these on: columns 1 to 9 and rows 0 to 13.
    Shape(p, SheetOutline(1, 0, 9, 13, 3), fill, line);
    SheetFold(p, 0, 9, 3, fill.lighter(130), line);
    HLine(p, 3, 5, 2, text);
    for (int y = 5; y <= 11; y += 2)
        HLine(p, 3, 7, y, text);
}

// --- toolbar pictures ------------------------------------------------------

const QColor kOutline(0x4a, 0x4a, 0x4a);

void PlainSheet(QPainter& p, int l, int t, int r, int b, bool lines)
{
    Shape(p, SheetOutline(l, t, r, b, 3), kPage, QColor(0x60, 0x60, 0x60));
    SheetFold(p, t, r, 3, kPageShade, QColor(0x60, 0x60, 0x60));
    if (lines)
        for (int y = t + 3; y <= b - 2; y += 2)
            HLine(p, l + 2, (y < t + 4 ? r - 4 : r - 2), y, kTextLine);
}

void PlusBadge(QPainter& p)
{
    // A plus sign in the lower right corner, arms two cells thick.
    const QPolygonF plus{{11, 9},  {13, 9},  {13, 11}, {15, 11}, {15, 13}, {13, 13},
                         {13, 15}, {11, 15}, {11, 13}, {9, 13},  {9, 11},  {11, 11}};
    // A white pen two units wide leaves a rim of one unit around the plus, setting it off from the
    // picture beneath; the green fill then covers the inner half.
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(plus);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1f, 0x8f, 0x2a));
    p.drawPolygon(plus);
    // The lighter bars stop one unit short of each arm's end, which leaves darker tips.
    p.fillRect(QRectF(11, 10, 2, 4), QColor(0x4c, 0xc2, 0x4c));
    p.fillRect(QRectF(10, 11, 4, 2), QColor(0x4c, 0xc2, 0x4c));
}

void DrawNew(QPainter& p)
{
    PlainSheet(p, 3, 1, 12, 14, false);
    // A small spark: something new.
    const QColor spark(0xf0, 0xb0, 0x00);
    p.fillRect(QRectF(3, 0, 1, 5), spark);
    p.fillRect(QRectF(1, 2, 5, 1), spark);
    Cell(p, 3, 2, QColor(0xff, 0xf0, 0x80));
}

void DrawOpen(QPainter& p)
{
    const QColor back(0xc8, 0x92, 0x1e), front(0xf6, 0xc8, 0x4a), line(0x7a, 0x55, 0x0a);
    Shape(p, QPolygonF{{0.5, 2.5}, {5.5, 2.5}, {6.5, 3.5}, {13.5, 3.5}, {13.5, 13.5}, {0.5, 13.5}}, back, line);
    // The paper lies between the back and the front of the folder, so only its upper part shows
    // above the front.
    Box(p, 2, 5, 10, 4, kPage, QColor());
    Shape(p, QPolygonF{{3.5, 6.5}, {15.5, 6.5}, {12.5, 13.5}, {0.5, 13.5}}, front, line);
}

void DrawSave(QPainter& p)
{
    const QColor body(0x2f, 0x5f, 0xb4), line(0x12, 0x2a, 0x5e);
    Shape(p, QPolygonF{{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}}, body, line);
    Box(p, 4, 2, 8, 5, kPage, QColor());
    HLine(p, 5, 10, 3, kTextLine);
    HLine(p, 5, 10, 5, kTextLine);
    Box(p, 4, 10, 8, 5, QColor(0xd0, 0xd4, 0xdc), QColor(0x70, 0x76, 0x84));
    p.fillRect(QRectF(9, 11, 2, 3), QColor(0x40, 0x46, 0x54));
}

void DrawPrint(QPainter& p)
{
    Box(p, 4, 1, 8, 6, kPage, QColor(0x70, 0x70, 0x70));
    // The body covers the foot of the sheet behind it, and the second sheet is then drawn over the
    // body, as if coming out at the front.
    Shape(p, QPolygonF{{0.5, 6.5}, {15.5, 6.5}, {15.5, 12.5}, {0.5, 12.5}}, QColor(0xc4, 0xc8, 0xd0), kOutline);
    HLine(p, 1, 14, 7, QColor(0xe6, 0xe8, 0xec));
    Cell(p, 13, 9, QColor(0x2a, 0xb0, 0x2a));
    Box(p, 4, 10, 8, 6, kPage, QColor(0x70, 0x70, 0x70));
    HLine(p, 6, 9, 12, kTextLine);
    HLine(p, 6, 9, 14, kTextLine);
}

void DrawCut(QPainter& p)
{
    p.setPen(QPen(QColor(0x70, 0x78, 0x84), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(5.5, 9.5), QPointF(11.5, 0.8));
    p.drawLine(QPointF(10.5, 9.5), QPointF(4.5, 0.8));
    p.setPen(QPen(QColor(0x2a, 0x2a, 0x2a), 1));
    p.drawPoint(QPointF(8, 6.6));
    p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(4.5, 12), 2.5, 2.5);
    p.drawEllipse(QPointF(11.5, 12), 2.5, 2.5);
}

void DrawCopy(QPainter& p)
{
    PlainSheet(p, 1, 0, 9, 10, true);
    // Drawn second, so it hides the part of the first sheet that it overlaps.
    PlainSheet(p, 6, 5, 14, 15, true);
}

void DrawPaste(QPainter& p)
{
    const QColor board(0xb5, 0x7e, 0x3c), line(0x5e, 0x3c, 0x12);
    Box(p, 1, 2, 11, 13, board, line);
    Box(p, 4, 1, 5, 3, QColor(0xa8, 0xac, 0xb4), QColor(0x50, 0x54, 0x5c));
    PlainSheet(p, 6, 5, 14, 15, true);
}

void DrawAddBook(QPainter& p) { ClosedBook(p, kDarkRed); PlusBadge(p); }
void DrawAddChapter(QPainter& p) { ClosedBook(p, kDarkBlue); PlusBadge(p); }
void DrawAddRecipe(QPainter& p) { RecipeSheet(p, 0); PlusBadge(p); }

void DrawModify(QPainter& p)
{
    PlainSheet(p, 1, 0, 10, 13, true);
    // A pencil lying from the lower left to the upper right.
    p.save();
    // From here the pencil lies along the x axis, with its point at negative x. The turn sends
    // that point, (-6.8, 0), to about (5.2, 13.8) on the grid and the other end to the upper
    // right.
    p.translate(10, 9);
    p.rotate(-45);
    const QColor wood(0xf2, 0xc6, 0x8a), body(0xf0, 0xa0, 0x10), dark(0x6a, 0x40, 0x08);
    p.setPen(QPen(dark, 0.8));
    p.setBrush(body);
    p.drawRect(QRectF(-3.5, -1.6, 8, 3.2));
    p.setBrush(QColor(0xe0, 0x70, 0x80));
    p.drawRect(QRectF(4.5, -1.6, 1.6, 3.2));
    p.setBrush(wood);
    p.drawPolygon(QPolygonF{{-3.5, -1.6}, {-6.8, 0}, {-3.5, 1.6}});
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    // The lead has the slope of the wooden cone, so it fills just the cone's last 1.2 units.
    p.drawPolygon(QPolygonF{{-5.6, -0.6}, {-6.8, 0}, {-5.6, 0.6}});
    p.restore();
}

void DrawDelete(QPainter& p)
{
    // The same cross is drawn twice: the wide dark strokes leave a rim of 0.75 units, (3.4 - 1.9)
    // / 2, around the red ones.
    p.setPen(QPen(QColor(0x8a, 0x0c, 0x0c), 3.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
    p.setPen(QPen(QColor(0xe8, 0x32, 0x32), 1.9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
    p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
}

QPolygonF UpArrow()
{
    return QPolygonF{{8, 1}, {15, 8}, {10.5, 8}, {10.5, 15}, {5.5, 15}, {5.5, 8}, {1, 8}};
}

void DrawMoveUp(QPainter& p) { Shape(p, UpArrow(), QColor(0x2f, 0x6f, 0xd6), QColor(0x15, 0x3a, 0x82)); }

void DrawMoveDown(QPainter& p)
{
    // Flips the arrow top to bottom: y becomes 16 - y, so its tip moves from y = 1 to y = 15. The
    // transform is not undone, which does no harm because Render uses a new painter for each
    // image.
    p.translate(0, 16);
    p.scale(1, -1);
    DrawMoveUp(p);
}

// A curved arrow turning back to the left.
void DrawUndo(QPainter& p)
{
    const QColor fill(0x2f, 0x6f, 0xd6);
    const QColor line(0x15, 0x3a, 0x82);
    QPainterPath path;
    // One closed outline: along the outer edge of the bend, back along the inner edge, then round
    // the head. The upper shaft lies between y = 4 and 7, centred on the tip at y = 5.5.
    path.moveTo(5, 4);
    path.lineTo(10, 4);
    path.cubicTo(13.5, 4, 15.5, 6.5, 15.5, 9.5);
    path.cubicTo(15.5, 12.5, 13.5, 15, 10, 15);
    path.lineTo(7, 15);
    path.lineTo(7, 12);
    path.lineTo(10, 12);
    path.cubicTo(11.5, 12, 12.5, 11, 12.5, 9.5);
    path.cubicTo(12.5, 8, 11.5, 7, 10, 7);
    path.lineTo(5, 7);
    path.lineTo(5, 10);
    path.lineTo(0.5, 5.5);
    path.lineTo(5, 1);
    path.closeSubpath();
    p.setPen(QPen(line, 1));
    p.setBrush(fill);
    p.drawPath(path);
}

void DrawRedo(QPainter& p)
{
    // Mirrors the undo arrow: x becomes 16 - x, so the tip moves from 0.5 to 15.5.
    p.translate(16, 0);
    p.scale(-1, 1);
    DrawUndo(p);
}

void DrawSort(QPainter& p)
{
    const QColor bar(0x3d, 0x4a, 0x60);
    Box(p, 1, 2, 4, 2, bar, QColor());
    Box(p, 1, 6, 6, 2, bar, QColor());
    Box(p, 1, 10, 8, 2, bar, QColor());
    Box(p, 1, 14, 10, 2, bar, QColor());
    // Arrow pointing down the list.
    p.fillRect(QRectF(12, 1, 2, 9), QColor(0x2f, 0x6f, 0xd6));
    Shape(p, QPolygonF{{9.5, 9}, {16.5, 9}, {13, 13.5}}, QColor(0x2f, 0x6f, 0xd6), QColor());
}

void DrawSearch(QPainter& p)
{
    // The handle comes first, so the lens covers its upper end.
    p.setPen(QPen(QColor(0x5a, 0x3a, 0x1a), 2.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10.2, 10.2), QPointF(14.3, 14.3));
    p.setPen(QPen(QColor(0x3c, 0x44, 0x52), 1.6));
    p.setBrush(QColor(0xcf, 0xe6, 0xff));
    p.drawEllipse(QPointF(6.5, 6.5), 4.6, 4.6);
    p.setPen(QPen(Qt::white, 1.2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock: this
    // highlight starts at 100 degrees and runs for 70, along the upper left.
    p.drawArc(QRectF(3.6, 3.6, 5.8, 5.8), 100 * 16, 70 * 16);
}

void DrawOptions(QPainter& p)
{
    // A gear of eight teeth.
    QPolygonF gear;
    const int teeth = 8;
    const qreal outer = 7.3, inner = 5.3;
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth has four points, two on the outer and two on the inner radius, which makes 32
        // points 11.25 degrees apart. The half step puts the first two at -5.6 and +5.6 degrees,
        // so a tooth is centred on the x axis.
        const qreal a = (i - 0.5) * 6.283185307179586 / (teeth * 4);
        const qreal r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        gear << QPointF(8 + r * std::cos(a), 8 + r * std::sin(a));
    }
    QPainterPath path;
    path.addPolygon(gear);
    path.closeSubpath();
    // A path fills by the odd-even rule unless told otherwise, so this inner circle becomes a
    // hole.
    path.addEllipse(QPointF(8, 8), 2.2, 2.2);
    p.setPen(QPen(QColor(0x3a, 0x40, 0x4c), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(QColor(0x8c, 0x96, 0xa6));
    p.drawPath(path);
    p.setPen(QPen(QColor(0xc4, 0xcb, 0xd6), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(8, 8), 3.6, 3.6);
}

void DrawAbout(QPainter& p)
{
    p.setPen(QPen(QColor(0x15, 0x3a, 0x82), 1));
    p.setBrush(QColor(0x2f, 0x6f, 0xd6));
    p.drawEllipse(QPointF(8, 8), 7.5, 7.5);
    p.fillRect(QRectF(7, 3, 2, 2), Qt::white);
    p.fillRect(QRectF(7, 6, 2, 6), Qt::white);
    p.fillRect(QRectF(6, 6, 1, 1), Qt::white);
    p.fillRect(QRectF(6, 12, 4, 1), Qt::white);
}

// --- program icon ----------------------------------------------------------

// Drawn on a 32-unit grid; res/tarvel.svg draws the same shapes. Below 32
// pixels the fine parts blur, so small sizes use the crisp book instead.
void DrawApp(QPainter& p)
{
    // Pages, then the cover with its spine, a title label and a spoon.
    p.setPen(QPen(QColor(0x8a, 0x8a, 0x8a), 1));
    p.setBrush(QColor(0xff, 0xff, 0xff));
    // The pages lie four units right of the cover and three below it, so they show as strips on
    // those two sides; the grey lines that follow fall inside the strips.
    p.drawRoundedRect(QRectF(6.5, 4.5, 23, 26), 2, 2);
    p.setPen(QPen(QColor(0xcf, 0xcf, 0xcf), 1));
    p.drawLine(QPointF(27.5, 6), QPointF(27.5, 28));
    p.drawLine(QPointF(9, 28.5), QPointF(27, 28.5));
    p.setPen(QPen(QColor(0x55, 0x0a, 0x0a), 1));
    p.setBrush(QColor(0x9c, 0x1b, 0x1b));
    p.drawRoundedRect(QRectF(2.5, 1.5, 23, 26), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x6e, 0x10, 0x10));
    p.drawRect(QRectF(3, 2, 4, 25));
    p.setBrush(QColor(0xc7, 0x4a, 0x4a));
    p.drawRect(QRectF(7, 2, 1, 25));
    p.setPen(QPen(QColor(0xc9, 0xa2, 0x4e), 1));
    p.setBrush(QColor(0xf6, 0xe7, 0xc1));
    p.drawRoundedRect(QRectF(10.5, 5.5, 12, 7), 1, 1);
    p.setPen(QPen(QColor(0x9c, 0x1b, 0x1b), 1));
    p.drawLine(QPointF(13, 9), QPointF(20, 9));
    // Spoon: bowl and handle.
    p.setPen(QPen(QColor(0x9a, 0x74, 0x1c), 1));
    p.setBrush(QColor(0xf2, 0xc4, 0x4a));
    p.drawEllipse(QPointF(16.5, 17.5), 2.5, 3.5);
    // The handle starts at 20.5, half a unit above the lower end of the bowl at 21, so no gap
    // shows between them.
    p.drawRoundedRect(QRectF(15.75, 20.5, 1.5, 4.5), 0.75, 0.75);
}

QIcon MakeAppIcon()
{
    // Sizes 16 and 24 use the 16-unit book, and from 32 up the 32-unit drawing is used at scales 1
    // to 8.
    QIcon icon = MakeIcon([](QPainter& p) { ClosedBook(p, kDarkRed); }, 16, {16, 24});
    for (int size : {32, 48, 64, 128, 256})
        icon.addPixmap(QPixmap::fromImage(Render(QSize(32, 32), size / 32.0, DrawApp)));
    return icon;
}

// --- cache -----------------------------------------------------------------

struct Pictures {
    // Callers pick by position: 0 and 1 are the closed books, red then blue, 2 and 3 the open
    // ones, 4 to 8 the sheets for ratings -2 to 2, and 9 to 13 the same sheets framed. A rating of
    // 0 is therefore at 6, or at 11 when framed.
    QList<QIcon> tree;
    QList<QPixmap> rating;
    // Filled by ToolbarIcon on demand, unlike the other members, which Get fills at once.
    QHash<int, QIcon> toolbar;
    QIcon app;
};

std::unique_ptr<Pictures>& Cache()
{
    // A pointer, not a plain static object, so the pictures can be freed before static
    // destruction, when the application would already be gone.
    static std::unique_ptr<Pictures> cache;
    return cache;
}

// Leaves the pointer empty, so a later Get would draw everything again.
void DropPictures() { Cache().reset(); }

QIcon DrawnToolbarIcon(int id)
{
    switch (id) {
    case ID_FILE_NEW: return MakeIcon(DrawNew);
    case ID_FILE_OPEN: return MakeIcon(DrawOpen);
    case ID_FILE_SAVE: return MakeIcon(DrawSave);
    case ID_FILE_PRINT: return MakeIcon(DrawPrint);
    case ID_CUT_ITEM: return MakeIcon(DrawCut);
    case ID_COPY_ITEM: return MakeIcon(DrawCopy);
    case ID_PASTE_ITEM: return MakeIcon(DrawPaste);
    case ID_EDIT_UNDO: return MakeIcon(DrawUndo);
    case ID_EDIT_REDO: return MakeIcon(DrawRedo);
    case ID_ADD_BOOK: return MakeIcon(DrawAddBook);
    case ID_ADD_CHAPTER: return MakeIcon(DrawAddChapter);
    case ID_ADD_RECIPE: return MakeIcon(DrawAddRecipe);
    case ID_MODIFY_ITEM: return MakeIcon(DrawModify);
    case ID_DELETE_ITEM: return MakeIcon(DrawDelete);
    case ID_MOVE_UP: return MakeIcon(DrawMoveUp);
    case ID_MOVE_DOWN: return MakeIcon(DrawMoveDown);
    case ID_SORT: return MakeIcon(DrawSort);
    case ID_SEARCH: return MakeIcon(DrawSearch);
    case ID_OPTIONS: return MakeIcon(DrawOptions);
    case ID_APP_ABOUT: return MakeIcon(DrawAbout);
    // A command without a picture gives a null icon, which ToolbarIcon takes as the sign not to
    // ask the theme either.
    default: return QIcon();
    }
}

// Desktop theme names for the commands that have a standard one.
const char* ThemeName(int id)
{
    switch (id) {
    case ID_FILE_NEW: return "document-new";
    case ID_FILE_OPEN: return "document-open";
    case ID_FILE_SAVE: return "document-save";
    case ID_FILE_PRINT: return "document-print";
    case ID_CUT_ITEM: return "edit-cut";
    case ID_COPY_ITEM: return "edit-copy";
    case ID_PASTE_ITEM: return "edit-paste";
    case ID_EDIT_UNDO: return "edit-undo";
    case ID_EDIT_REDO: return "edit-redo";
    case ID_DELETE_ITEM: return "edit-delete";
    case ID_MOVE_UP: return "go-up";
    case ID_MOVE_DOWN: return "go-down";
    case ID_SEARCH: return "edit-find";
    case ID_OPTIONS: return "preferences-system";
    case ID_APP_ABOUT: return "help-about";
    default: return nullptr;
    }
}

// There is no locking around the cache, and pixmaps belong to the GUI thread, so all calls have to
// come from there.
Pictures& Get()
{
    Q_ASSERT_X(qGuiApp, "Icons", "pictures need a QGuiApplication");
    auto& cache = Cache();
    if (!cache) {
        cache = std::make_unique<Pictures>();
        qAddPostRoutine(DropPictures); // pixmaps must not outlive the application
        auto& c = *cache;
        // The order of these additions fixes the positions in the tree list, so new pictures
        // belong at the end.
        c.tree << MakeIcon([](QPainter& p) { ClosedBook(p, kDarkRed); })
               << MakeIcon([](QPainter& p) { ClosedBook(p, kDarkBlue); })
               << MakeIcon([](QPainter& p) { OpenBook(p, kRed); })
               << MakeIcon([](QPainter& p) { OpenBook(p, kBlue); });
        for (int rating = -2; rating <= 2; ++rating)
            c.tree << MakeIcon([rating](QPainter& p) { RecipeSheet(p, rating); });
        for (int rating = -2; rating <= 2; ++rating)
            c.tree << MakeIcon([rating](QPainter& p) { SelectedRecipeSheet(p, rating); });

        // Rounded up so that the grid scales by a whole number: a ratio of 1.25 gives 22 x 28
        // pixels, still shown at 11 x 14. The ratio is read once, when the cache is built.
        const qreal dpr = std::ceil(qGuiApp->devicePixelRatio());
        for (int i = 0; i < 5; ++i) {
            QPixmap pm = QPixmap::fromImage(Render(QSize(11, 14), dpr, [i](QPainter& p) { RatingSheet(p, i); }));
            pm.setDevicePixelRatio(dpr);
            c.rating << pm;
        }
        c.app = MakeAppIcon();
    }
    return *cache;
}

} // namespace

// The list belongs to the cache, so the reference must not be used once the application has shut
// down.
const QList<QIcon>& TreeImageList()
{
    return Get().tree;
}

QPixmap RatingPicture(int index)
{
    const auto& rating = Get().rating;
    // An index outside 0 to 4 gives a null pixmap.
    return index >= 0 && index < rating.size() ? rating[index] : QPixmap();
}

QIcon ToolbarIcon(int commandId)
{
    auto& toolbar = Get().toolbar;
    auto it = toolbar.find(commandId);
    if (it == toolbar.end()) {
        QIcon drawn = DrawnToolbarIcon(commandId);
        const char* name = ThemeName(commandId);
        if (name && !drawn.isNull())
            drawn = QIcon::fromTheme(QLatin1String(name), drawn);
        // Null icons are stored as well, so an unknown command is looked up only once.
        it = toolbar.insert(commandId, drawn);
    }
    return *it;
}

QIcon AppIcon()
{
    return Get().app;
}
