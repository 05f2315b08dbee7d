/*
 * Checks printing from the arithmetic up to painted pixels. PageGeometry's conversions between
 * twips, dialog units and device pixels are tested with plain numbers, and RecipePager's page
 * breaking with bare line extents. Later tests lay out real documents on a 96-dpi canvas, ask the
 * pager where its pages start, and finally paint one page to look for dark pixels. They reuse
 * margins of 1800 and 1440 twips, which give a print rectangle of 576 by 864 pixels at (120, 96).
 */
#include "recipeview/PageGeometry.h"
#include "recipeview/RecipePager.h"

#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using Lines = std::vector<RecipePager::LineExtent>;
using Starts = std::vector<int>;
// Makes the two aliases known to the meta-type system, through which addColumn and QFETCH pass the
// values of a column.
Q_DECLARE_METATYPE(Lines)
Q_DECLARE_METATYPE(Starts)

namespace {

// Lines of the given heights, one below the other from the top.
Lines Stacked(std::initializer_list<qreal> heights)
{
    // Every line starts where the one before it ended: heights 10 and 15 give 0 to 10 and 10 to
    // 25.
    Lines lines;
    qreal y = 0;
    for (qreal h : heights) {
        lines.push_back({y, y + h});
        y += h;
    }
    return lines;
}

// A 96-dpi sheet to draw pages on.
QImage Sheet(const RecipePager& pager)
{
    QImage image(pager.PaperRect().size(), QImage::Format_RGB32);
    // A new QImage has undefined contents, so without the fill DarkPixels would count leftovers as
    // ink.
    image.fill(Qt::white);
    return image;
}

// One pixel is enough, because the image only lends its resolution to the layout and is never
// drawn on. QImage counts in dots per metre: 3780 x 0.0254 is 96.01.
QImage Canvas96()
{
    QImage image(1, 1, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780); // 96 dpi
    image.setDotsPerMeterY(3780);
    return image;
}

// Counts pixels darker than mid-grey, so the faint edges of smoothed text are left out. QRect's
// bottom and right lie inside the rectangle, hence the <= in both loops. The area must lie within
// the image.
int DarkPixels(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

} // namespace

// The slots with a _data partner run once per row of that table; the rest build their own
// documents and pagers.
class TestPageLayout : public QObject
{
    Q_OBJECT

private slots:
    void mulDiv_data();
    void mulDiv();
    void roundToTen_data();
    void roundToTen();
    void dialogMargins_data();
    void dialogMargins();
    void printRect();
    void pageStartLines_data();
    void pageStartLines();
    void pagesOfADocument();
    void wrappedParagraphsFillThePage();
    void marginGuidesOnlyWhenAsked();
};

void TestPageLayout::mulDiv_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("numerator");
    QTest::addColumn<int>("denominator");
    QTest::addColumn<int>("result");
    QTest::newRow("twips to hundredths of mm") << 1800 << 2540 << 1440 << 3175;
    // 3180 x 1440 / 2540 is 1802.8, so the result is rounded to the nearest whole number, not cut
    // off.
    QTest::newRow("hundredths of mm to twips") << 3180 << 1440 << 2540 << 1803;
    QTest::newRow("twips to thousandths of inch") << 1800 << 1000 << 1440 << 1250;
    QTest::newRow("half rounds up") << 1 << 1 << 2 << 1;
    // Halves go away from zero on both sides. Here -1 is a proper result, although the last two
    // rows show the same value standing for failure.
    QTest::newRow("negative half rounds down") << -1 << 1 << 2 << -1;
    QTest::newRow("below half") << 5 << 1 << 11 << 0;
    // 30 / -4 is -7.5 and becomes -8: the sign of the quotient counts, whichever operand brings it
    // in.
    QTest::newRow("negative divisor") << 10 << 3 << -4 << -8;
    // The product, 6000000000, is beyond 32 bits although the result is not, so the multiplication
    // has to be done in a wider type.
    QTest::newRow("64-bit product") << 2000000000 << 3 << 4 << 1500000000;
    // 3000000000 does not fit into an int, and the answer is -1, as it is for a zero divisor.
    QTest::newRow("too large") << 2000000000 << 3 << 2 << -1;
    QTest::newRow("zero divisor") << 5 << 3 << 0 << -1;
}

void TestPageLayout::mulDiv()
{
    QFETCH(int, number);
    QFETCH(int, numerator);
    QFETCH(int, denominator);
    QFETCH(int, result);
    QCOMPARE(PageGeometry::MulDiv(number, numerator, denominator), result);
}

// Rounds to the nearest multiple of ten, with fives going away from zero: 3175 becomes 3180 and
// -15 becomes -20, while -14 becomes -10.
void TestPageLayout::roundToTen_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("rounded");
    QTest::newRow("up") << 3175 << 3180;
    QTest::newRow("down") << 3174 << 3170;
    QTest::newRow("exact") << 2540 << 2540;
    QTest::newRow("zero") << 0 << 0;
    QTest::newRow("five") << 5 << 10;
    QTest::newRow("four") << 4 << 0;
    QTest::newRow("minus four") << -4 << 0;
    QTest::newRow("minus five") << -5 << -10;
    QTest::newRow("minus fifteen") << -15 << -20;
    QTest::newRow("minus sixteen") << -16 << -20;
    QTest::newRow("minus fourteen") << -14 << -10;
}

void TestPageLayout::roundToTen()
{
    QFETCH(int, value);
    QFETCH(int, rounded);
    QCOMPARE(PageGeometry::RoundToTen(value), rounded);
}

void TestPageLayout::dialogMargins_data()
{
    QTest::addColumn<int>("units");
    QTest::addColumn<QMargins>("twips");
    QTest::addColumn<QMargins>("shown");
    QTest::addColumn<QMargins>("kept"); // after OK with the values unchanged
    // Margins are kept in twips, 1440 to the inch, and shown in hundredths of a millimetre. 1800
    // twips are 3175, shown as 3180, and that is 1803 twips on the way back, so confirming the
    // dialog unchanged moves this margin by 3 twips.
    QTest::newRow("metric defaults") << 1 << QMargins(1800, 1440, 1800, 1440) << QMargins(3180, 2540, 3180, 2540)
                                     << QMargins(1803, 1440, 1803, 1440);
    QTest::newRow("inch defaults") << 0 << QMargins(1800, 1440, 1800, 1440) << QMargins(1250, 1000, 1250, 1000)
                                   << QMargins(1800, 1440, 1800, 1440);
    QTest::newRow("any other unit is inches") << 7 << QMargins(1800, 1440, 1800, 1440)
                                              << QMargins(1250, 1000, 1250, 1000) << QMargins(1800, 1440, 1800, 1440);
    // The shift happens once: 1803 twips are 3180.3, shown as 3180 again, and come back as 1803.
    QTest::newRow("metric twice") << 1 << QMargins(1803, 1440, 1803, 1440) << QMargins(3180, 2540, 3180, 2540)
                                  << QMargins(1803, 1440, 1803, 1440);
    QTest::newRow("zero") << 1 << QMargins(0, 0, 0, 0) << QMargins(0, 0, 0, 0) << QMargins(0, 0, 0, 0);
    // 2 twips are 3.5 hundredths of a millimetre (rounded to 4, then to 0);
    // 3 twips 5.3 (to 5, then 10, 5.67 twips back: 6).
    QTest::newRow("metric, small") << 1 << QMargins(2, 3, 5, 8) << QMargins(0, 10, 10, 10)
                                   << QMargins(0, 6, 6, 6);
    // 7 twips are 4.86 thousandths of an inch: 5, then 10, 14.4 twips back.
    QTest::newRow("inch, small") << 0 << QMargins(7, 6, 0, 1440 * 10) << QMargins(10, 0, 0, 10000)
                                 << QMargins(14, 0, 0, 14400);
}

void TestPageLayout::dialogMargins()
{
    QFETCH(int, units);
    QFETCH(QMargins, twips);
    QFETCH(QMargins, shown);
    QFETCH(QMargins, kept);
    // The factor is used in both directions, as multiplier on the way to the dialog and as divisor
    // on the way back.
    const int perInch = PageGeometry::DialogUnitsPerInch(units);
    QCOMPARE(PageGeometry::ToDialogMargins(twips, perInch), shown);
    QCOMPARE(PageGeometry::FromDialogMargins(shown, perInch), kept);
    // What the user typed is rounded to a multiple of ten first.
    const QMargins typed = shown + QMargins(4, -4, 5, 0);
    // The shown values are multiples of ten, so adding 4 or taking 4 away rounds back to them,
    // while adding 5 goes up to the next ten. Margins are in the order left, top, right, bottom.
    const QMargins rounded = shown + QMargins(0, 0, 10, 0);
    QCOMPARE(PageGeometry::FromDialogMargins(typed, perInch), PageGeometry::FromDialogMargins(rounded, perInch));
}

void TestPageLayout::printRect()
{
    const QRect twips = PageGeometry::PrintRect(QMargins(1800, 1440, 1800, 1440));
    // The sheet is 12240 by 15840 twips, 8.5 by 11 inches; each dimension loses the two margins on
    // its axis.
    QCOMPARE(twips, QRect(1800, 1440, 12240 - 3600, 15840 - 2880));
    // At 1440 dpi a pixel is a twip; at 96 dpi the default margins are
    // 120 and 96 pixels on a sheet of 816 x 1056.
    QCOMPARE(PageGeometry::PrintRectPixels(QMargins(1800, 1440, 1800, 1440), 1440, 1440), twips);
    // 1800 twips are 1.25 inches, or 120 pixels, and 1440 twips are 96. The width is 816 - 240 =
    // 576 and the height 1056 - 192 = 864.
    QCOMPARE(PageGeometry::PrintRectPixels(QMargins(1800, 1440, 1800, 1440), 96, 96), QRect(120, 96, 576, 864));
    // Different resolutions across and down show a mix-up of the axes: 1.25 inches at 600 dpi is
    // 750, 1 inch at 300 dpi is 300.
    QCOMPARE(PageGeometry::PrintRectPixels(QMargins(1800, 1440, 1800, 1440), 600, 300),
             QRect(750, 300, 5100 - 1500, 3300 - 600));
}

void TestPageLayout::pageStartLines_data()
{
    QTest::addColumn<Lines>("lines");
    QTest::addColumn<qreal>("pageHeight");
    QTest::addColumn<Starts>("starts");
    QTest::newRow("no lines: one blank page") << Lines{} << 30.0 << Starts{0};
    QTest::newRow("one line") << Stacked({10}) << 30.0 << Starts{0};
    // A line whose bottom lies exactly at the page's end still fits.
    QTest::newRow("exactly one page") << Stacked({10, 10, 10}) << 30.0 << Starts{0};
    QTest::newRow("one line over") << Stacked({10, 10, 10, 10}) << 30.0 << Starts{0, 3};
    QTest::newRow("a line that does not fit starts the next page")
        << Stacked({10, 15, 10, 10}) << 30.0 << Starts{0, 2};
    // The tall line can't fit anywhere, so it is placed regardless, and the line after it starts a
    // new page. Waiting for a page with enough room would never end.
    QTest::newRow("line taller than a page gets its own")
        << Stacked({10, 50, 10}) << 30.0 << Starts{0, 1, 2};
    QTest::newRow("first line taller than a page") << Stacked({50}) << 30.0 << Starts{0};
    QTest::newRow("page measured from its first line's top")
        << Stacked({20, 20, 20, 20, 20}) << 45.0 << Starts{0, 2, 4};
    // The space between lines counts: the second ends at exactly 30 and stays, the third ends at
    // 40 and moves on.
    QTest::newRow("lines apart") << Lines{{0, 10}, {25, 30}, {31, 40}} << 30.0 << Starts{0, 2};
    QTest::newRow("many pages") << Stacked({10, 10, 10, 10, 10, 10, 10}) << 20.0 << Starts{0, 2, 4, 6};
}

void TestPageLayout::pageStartLines()
{
    QFETCH(Lines, lines);
    QFETCH(qreal, pageHeight);
    QFETCH(Starts, starts);
    QCOMPARE(RecipePager::PageStartLines(lines, pageHeight), starts);
}

void TestPageLayout::pagesOfADocument()
{
    QImage canvas = Canvas96();
    QTextDocument empty;
    const RecipePager blank(empty, canvas, QMargins(1800, 1440, 1800, 1440));
    // An empty document still prints as one blank page that starts at position 0.
    QCOMPARE(blank.PageCount(), 1);
    QCOMPARE(blank.PageStart(0), 0);
    QCOMPARE(blank.PaperRect(), QRect(0, 0, 816, 1056));
    QCOMPARE(blank.PrintRect(), QRect(120, 96, 576, 864));

    // 200 paragraphs of one short line each: every page starts where the
    // previous one stopped, at a paragraph's first character.
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    QStringList paragraphs;
    // Padding to three digits keeps the paragraphs alike in length, and each is short enough to
    // stay on one line, so counting paragraphs is the same as counting lines.
    for (int i = 0; i < 200; ++i)
        paragraphs << QStringLiteral("строка %1").arg(i, 3, 10, QLatin1Char('0'));
    doc.setPlainText(paragraphs.join(QLatin1Char('\n')));
    const RecipePager pager(doc, canvas, QMargins(1800, 1440, 1800, 1440));
    QVERIFY(pager.PageCount() > 2);
    // The number of the paragraph that opens page 2, counted from 0, is also how many paragraphs
    // page 1 holds.
    const int perPage = doc.findBlock(pager.PageStart(1)).blockNumber();
    QVERIFY(perPage > 10);
    for (int page = 0; page < pager.PageCount(); ++page) {
        const QTextBlock block = doc.findBlock(pager.PageStart(page));
        QCOMPARE(block.position(), pager.PageStart(page));
        QCOMPARE(block.blockNumber(), page * perPage);
    }
    // Division rounded up, so a partly filled last page counts: with 45 lines to a page, 244 / 45
    // gives 5.
    QCOMPARE(pager.PageCount(), (200 + perPage - 1) / perPage);

    // Narrower margins hold more lines; a margin larger than the sheet
    // still ends the job.
    const RecipePager tall(doc, canvas, QMargins(1800, 0, 1800, 0));
    QVERIFY(doc.findBlock(tall.PageStart(1)).blockNumber() > perPage);
    // Margins of 9000 twips above and below add up to 18000 on a sheet of 15840, which leaves no
    // height at all. Each line is then too tall for its page and gets one to itself, giving 200
    // pages.
    const RecipePager crushed(doc, canvas, QMargins(1800, 9000, 1800, 9000));
    QCOMPARE(crushed.PageCount(), 200);
}

// Paragraphs of two lines each: a page is full before the next one starts,
// and the pages together hold every line once.
void TestPageLayout::wrappedParagraphsFillThePage()
{
    QImage canvas = Canvas96();
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    QStringList paragraphs;
    for (int i = 0; i < 100; ++i)
        paragraphs << QStringLiteral("Шаг %1. Помешивать и пробовать, при необходимости добавить соли и перца, "
                                     "варить на медленном огне.").arg(i);
    doc.setPlainText(paragraphs.join(QLatin1Char('\n')));
    const RecipePager pager(doc, canvas, QMargins(1800, 1440, 1800, 1440));
    QVERIFY(pager.PageCount() > 1);
    // Measured against the canvas, so that the line height is in the same 96-dpi pixels as the
    // print rectangle.
    const QFontMetricsF metrics(doc.defaultFont(), &canvas);
    const int linesPerPage = int(pager.PrintRect().height() / metrics.height());
    // Two lines to a paragraph: the second page starts with the paragraph
    // after the last whole one, or in the middle of a paragraph.
    const int firstOfPage2 = pager.PageStart(1);
    const QTextBlock block = doc.findBlock(firstOfPage2);
    // Paragraphs before the page start count as two lines each, plus one if the page begins inside
    // a paragraph. If page 2 opens on the second line of paragraph 22, that makes 45.
    const int linesBefore = 2 * block.blockNumber() + (firstOfPage2 > block.position() ? 1 : 0);
    // The line count from the font metrics is an estimate of what the layout does, so one line
    // more or less is accepted.
    QVERIFY2(qAbs(linesBefore - linesPerPage) <= 1,
             qPrintable(QStringLiteral("%1 lines on page 1, %2 fit").arg(linesBefore).arg(linesPerPage)));
}

void TestPageLayout::marginGuidesOnlyWhenAsked()
{
    QImage canvas = Canvas96();
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    doc.setPlainText(QStringLiteral("Борщ\n\nсвёкла, капуста"));
    const RecipePager pager(doc, canvas, QMargins(1800, 1440, 1800, 1440));
    const QRect print = pager.PrintRect();

    for (bool guides : {false, true}) {
        QImage sheet = Sheet(pager);
        QPainter painter(&sheet);
        pager.DrawPage(painter, 0, guides);
        // Painting has to be finished before the pixels are read.
        painter.end();
        // The top and left strips stop short of the print rectangle, so text can't be counted
        // there. The other two run the full length of the sheet, just outside the rectangle:
        // bottom() is 959 and right() is 695, so the strips lie at 960 and 696.
        const int topLine = DarkPixels(sheet, QRect(0, print.top(), print.left() - 1, 1));
        const int leftLine = DarkPixels(sheet, QRect(print.left(), 0, 1, print.top() - 1));
        const int bottomLine = DarkPixels(sheet, QRect(0, print.bottom() + 1, sheet.width(), 1));
        const int rightLine = DarkPixels(sheet, QRect(print.right() + 1, 0, 1, sheet.height()));
        const QString which = QStringLiteral("%1: %2 %3 %4 %5")
                                  .arg(guides ? "with guides" : "without")
                                  .arg(topLine).arg(leftLine).arg(bottomLine).arg(rightLine);
        if (guides) {
            // Dotted: a part of the pixels, across the whole sheet.
            QVERIFY2(topLine > print.left() / 5 && topLine < print.left(), qPrintable(which));
            QVERIFY2(leftLine > print.top() / 5 && leftLine < print.top(), qPrintable(which));
            // More than 163 of the 816 pixels must be dark, but not all of them, as they would be
            // in a solid line.
            QVERIFY2(bottomLine > sheet.width() / 5 && bottomLine < sheet.width(), qPrintable(which));
            QVERIFY2(rightLine > sheet.height() / 5 && rightLine < sheet.height(), qPrintable(which));
        } else {
            QCOMPARE(topLine + leftLine + bottomLine + rightLine, 0);
        }
        // The text starts at the print rectangle's top-left and stays inside.
        QVERIFY2(DarkPixels(sheet, QRect(print.left() + 1, print.top() + 1, 40, 20)) > 0, qPrintable(which));
        // The area is the top margin above the text, drawn in by a pixel to leave out the guide
        // lines, so it must be blank in both rounds.
        QCOMPARE(DarkPixels(sheet, QRect(print.left() + 1, 1, print.width() - 2, print.top() - 2)), 0);
    }
}

QTEST_MAIN(TestPageLayout)
#include "tst_page_layout.moc"
