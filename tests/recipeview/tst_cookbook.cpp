// The printed cookbook: page breaking from line heights alone, and the PDF
// read back page by page.
#include "storage/CollectionFile.h"
#include "model/RcpBook.h"
#include "recipeview/CookbookLayout.h"
#include "recipeview/CookbookPdf.h"
#include "recipeview/RecipeRendering.h"
#include "settings/AppSettings.h"

#include <QBuffer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A page holds ten lines, and the gap between two pieces costs as much as one line. The page
// numbers in layout_data() are worked out from these three values, so changing one means reworking
// the table.
constexpr qreal kLine = 10;
constexpr qreal kPage = 100;
constexpr qreal kGap = 10;

// "H1 R3": a heading of one line, a recipe of three, each line kLine high.
std::vector<CookbookLayout::Piece> Pieces(const QString& words)
{
    // Empty parts are skipped, so an empty string gives no pieces at all. A word not starting with
    // H counts as a recipe. Line tops and bottoms are measured from the piece's own start, not
    // from the page: "R3" gives 0-10, 10-20 and 20-30.
    std::vector<CookbookLayout::Piece> pieces;
    for (const QString& word : words.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        CookbookLayout::Piece piece;
        piece.heading = word.startsWith(QLatin1Char('H'));
        const int lines = word.mid(1).toInt();
        for (int i = 0; i < lines; ++i)
            piece.lines.push_back({i * kLine, (i + 1) * kLine});
        pieces.push_back(piece);
    }
    return pieces;
}

// Returns a reference into the book's own list, so the caller can go on filling in the recipe but
// must not outlive the book. The number of ingredient lines sets the height: two make a short
// recipe, while the tests pass 70 or 80 for one that runs over a page.
Recipe& AddRecipe(RcpBook& book, const QString& name, int ingredientLines = 2)
{
    Recipe& recipe = *book.m_recipes.InsertNew(nullptr, false);
    recipe.m_strName = name;
    QStringList lines;
    for (int i = 0; i < ingredientLines; ++i)
        lines << QStringLiteral("%1 г муки").arg(100 + i);
    // The ingredients are a single string with CRLF between the lines, "100 г муки", "101 г муки"
    // and so on.
    recipe.m_strIngredients = lines.join(QStringLiteral("\r\n"));
    recipe.m_strMethod = QStringLiteral("Смешать и испечь.");
    return recipe;
}

// A chapter is itself an RcpBook, so passing the result back in as the book nests chapters to
// whatever depth a test needs.
RcpBook& AddChapter(RcpBook& book, const QString& name)
{
    RcpBook& chapter = *book.m_chapters.InsertNew(nullptr, false);
    chapter.m_strName = name;
    return chapter;
}

// Only followOn is set by the test; the remaining options come from the settings, so that the
// tests lay out with the same page setup they compare against.
CookbookPages::Options DefaultOptions(const AppSettings& settings, bool followOn)
{
    CookbookPages::Options options = CookbookPages::OptionsFrom(settings);
    options.followOn = followOn;
    return options;
}

// Pages count from 1. The same number as first and last page limits the output to one page, "-"
// sends it to standard output, and -layout keeps a contents name, its dots and its number on one
// text line, which ContentsOf() relies on. If the tool cannot run the result is empty.
QString PageText(const QString& pdf, int page)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                                                QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The multiline option lets ^ match at the "Pages:" line in the middle of the output. With no
// match the captured text is empty and the count comes out as 0, which the callers' comparisons
// then reject.
int PdfPageCount(const QString& pdf)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    process.waitForFinished(60000);
    const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    return pages.match(QString::fromUtf8(process.readAllStandardOutput())).captured(1).toInt();
}

// One contents line as read back from the PDF's text: the page is the number printed there, which
// the tests then check against where the recipe really is.
struct ContentsEntry {
    QString name;
    int page = 0;
};

// The contents lines of a page: a name, dot leaders and a number.
QList<ContentsEntry> ContentsOf(const QString& text)
{
    // The name is matched lazily so that it stops before the blanks and dots; at least three dots
    // are required, which keeps a bare page number from matching. "  Борщ 1 ...... 7" gives the
    // name "Борщ 1" and the page 7.
    static const QRegularExpression line(QStringLiteral("^\\s*(\\S.*?)\\s*\\.{3,}\\s*(\\d+)\\s*$"));
    QList<ContentsEntry> entries;
    for (const QString& l : text.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = line.match(l);
        if (m.hasMatch())
            entries.push_back({m.captured(1), m.captured(2).toInt()});
    }
    return entries;
}

// Compares whole trimmed lines, because a plain search for the page number "2" would also be met
// by "12" or by an amount in a recipe.
bool HasLine(const QString& text, const QString& wanted)
{
    for (const QString& l : text.split(QLatin1Char('\n'))) {
        if (l.trimmed() == wanted)
            return true;
    }
    return false;
}

} // namespace

// Qt Test runs initTestCase() first, then the other slots in the order declared, once per row
// where a matching _data slot exists. The tests share only m_dir and build their books afresh.
class TestCookbook : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layout_data();
    void layout();
    void pdfPages_data();
    void pdfPages();
    void emptyBook();
    void ownRecipesHeading_data();
    void ownRecipesHeading();
    void cancelled();
    void outlineAndLinks_data();
    void outlineAndLinks();
    void picturesAndDescriptions();
#ifdef TARVEL_EXE
    void commandLine_data();
    void commandLine();
#endif

private:
    // Returns the path of the PDF written, or an empty string if the file could not be opened or
    // the export failed, so callers check for empty before reading it back.
    QString WritePdf(const RcpBook& root, bool followOn, const QString& name);

    QTemporaryDir m_dir;
};

// A skip here skips the whole class, layout() included, since Qt Test runs no test function after
// initTestCase() has skipped.
void TestCookbook::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils, tools/deps.sh) is not installed");
}

// "starts" holds the page, counted from 0, on which each piece begins, in the order of the words
// in "shapes"; "pages" is the total.
void TestCookbook::layout_data()
{
    QTest::addColumn<QString>("shapes");
    QTest::addColumn<bool>("followOn");
    QTest::addColumn<QList<int>>("starts");
    QTest::addColumn<int>("pages");

    QTest::newRow("nothing makes no pages") << "" << false << QList<int>{} << 0;
    QTest::newRow("each recipe on a page of its own") << "R2 R2 R2" << false << QList<int>{0, 1, 2} << 3;
    // Two recipes take 30 + 10 + 30 = 70; a third would need 70 + 10 + 30 = 110 of the 100, so it
    // opens the next page.
    QTest::newRow("following on while a recipe fits whole") << "R3 R3 R3" << true << QList<int>{0, 0, 1} << 2;
    QTest::newRow("the gap counts towards the fit") << "R5 R5" << true << QList<int>{0, 1} << 2;
    QTest::newRow("a heading keeps its first recipe") << "H1 R3 R3" << false << QList<int>{0, 0, 1} << 2;
    QTest::newRow("a heading starts a page unless following on") << "R2 H1 R2" << false << QList<int>{0, 1, 1} << 2;
    QTest::newRow("a sub-chapter's heading stays under its parent's") << "H1 H1 R2" << false << QList<int>{0, 0, 0}
                                                                      << 1;
    QTest::newRow("a heading follows on") << "R2 H1 R2" << true << QList<int>{0, 0, 0} << 1;
    // After 80 for the recipe and a gap of 10 the heading would end exactly at 100 and fit, but
    // the recipe under it would not. Both therefore move to the next page.
    QTest::newRow("no heading alone at the foot") << "R8 H1 R3" << true << QList<int>{0, 1, 1} << 2;
    // 25 lines fill two pages of ten and half of a third, pages 0 to 2. Without following on, R1
    // then starts page 3, which makes four pages.
    QTest::newRow("a recipe taller than a page runs over") << "R25 R1" << false << QList<int>{0, 3} << 4;
    // With the heading's 10 and the gap's 10 gone, page 0 takes 8 lines, page 1 takes 10 and page
    // 2 the last 7. A recipe too tall for one page would gain nothing by waiting for a fresh one.
    QTest::newRow("a tall recipe starts under its heading") << "H1 R25" << false << QList<int>{0, 0} << 3;
    // The gap decides this: 10 + 10 + 90 = 110 does not fit under the heading, yet 90 fits a page
    // whole. The recipe moves on unbroken and the heading stays, as the two cannot share a page in
    // any case.
    QTest::newRow("a recipe that does not fit under its heading") << "H1 R9" << false << QList<int>{0, 1} << 2;
}

// Checks the start pages against the table first, then walks the slices of the pages in order to
// see that the lines are dealt out completely.
void TestCookbook::layout()
{
    QFETCH(QString, shapes);
    QFETCH(bool, followOn);
    QFETCH(QList<int>, starts);
    QFETCH(int, pages);

    const std::vector<CookbookLayout::Piece> pieces = Pieces(shapes);
    const CookbookLayout layout(pieces, kPage, kGap, followOn);
    QCOMPARE(layout.PageCount(), pages);
    QList<int> got;
    for (size_t i = 0; i < pieces.size(); ++i)
        got << layout.StartPage(int(i));
    QCOMPARE(got, starts);

    // Every line goes out once, in order, within its page.
    int piece = 0;
    // The line expected next within the current piece. Together with piece it is a cursor that
    // must advance without a jump or a repeat across slices and pages.
    int line = 0;
    for (int page = 0; page < layout.PageCount(); ++page) {
        for (const CookbookLayout::Slice& slice : layout.PageSlices(page)) {
            // A change of piece is allowed only once the last one has given out its lines, and
            // only to the piece directly after it.
            if (slice.piece != piece) {
                QCOMPARE(line, int(pieces[size_t(piece)].lines.size()));
                QCOMPARE(slice.piece, piece + 1);
                piece = slice.piece;
                line = 0;
            }
            QCOMPARE(slice.firstLine, line);
            QVERIFY(slice.endLine > slice.firstLine);
            const auto& lines = pieces[size_t(piece)].lines;
            QVERIFY(slice.y + lines[size_t(slice.endLine - 1)].bottom - lines[size_t(slice.firstLine)].top <= kPage);
            line = slice.endLine;
        }
    }
    // The loop checks a piece for completeness only when the next one begins, so the last piece is
    // checked here. With no pieces there is no back() to look at.
    if (!pieces.empty()) {
        QCOMPARE(piece, int(pieces.size()) - 1);
        QCOMPARE(line, int(pieces.back().lines.size()));
    }
}

QString TestCookbook::WritePdf(const RcpBook& root, bool followOn, const QString& name)
{
    const AppSettings settings;
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // The file is closed when the function returns, so what was buffered is on disk before a tool
    // opens the path.
    if (!CookbookPdf::Write(file, root, DefaultOptions(settings, followOn)))
        return {};
    return file.fileName();
}

void TestCookbook::pdfPages_data()
{
    QTest::addColumn<bool>("followOn");
    QTest::addColumn<int>("chapters");
    // Each chapter brings two recipes and three headings, and the book adds two recipes and one
    // heading. Three chapters thus make 8 + 9 + 1 = 18 contents lines, and forty make 82 + 120 + 1
    // = 203.
    QTest::newRow("a page per recipe") << false << 3;
    QTest::newRow("following on") << true << 3;
    // Contents longer than a page push every number on.
    QTest::newRow("contents over several pages") << false << 40;
}

// Builds a book with a section inside each chapter and recipes at three levels, then follows the
// printed contents to the pages they name. The recipe names are unique, as the lookup goes by name
// alone.
void TestCookbook::pdfPages()
{
    QFETCH(bool, followOn);
    QFETCH(int, chapters);

    RcpBook book;
    book.m_strName = QStringLiteral("Домашняя кухня");
    QStringList recipes;
    for (int c = 0; c < chapters; ++c) {
        RcpBook& chapter = AddChapter(book, QStringLiteral("Глава %1").arg(c + 1));
        RcpBook& inner = AddChapter(chapter, QStringLiteral("Раздел %1").arg(c + 1));
        recipes << QStringLiteral("Борщ %1").arg(c + 1);
        AddRecipe(inner, recipes.last());
        recipes << QStringLiteral("Crème brûlée %1").arg(c + 1);
        AddRecipe(chapter, recipes.last());
    }
    // Longer than a page.
    recipes << QStringLiteral("Пирог");
    AddRecipe(book, recipes.last(), 80);
    recipes << QStringLiteral("Оладьи");
    AddRecipe(book, recipes.last());

    const QString pdf = WritePdf(book, followOn, QStringLiteral("book.pdf"));
    QVERIFY(!pdf.isEmpty());
    const int pageCount = PdfPageCount(pdf);
    // The title page, the contents and at least one page of recipes.
    QVERIFY(pageCount > 2);

    const QString title = PageText(pdf, 1);
    QVERIFY2(title.contains(book.m_strName), qPrintable(title));
    QVERIFY(title.contains(QStringLiteral("Рецептов: %1").arg(recipes.size())));

    QList<ContentsEntry> contents;
    // The contents begin on page 2 and end before the first page without a dotted line, so the
    // recipes made here must not contain text of that shape.
    for (int page = 2; page <= pageCount; ++page) {
        const QString text = PageText(pdf, page);
        const QList<ContentsEntry> entries = ContentsOf(text);
        if (entries.isEmpty())
            break;
        contents += entries;
    }
    // Each chapter and section, and the headings of the own recipes of the
    // book and of each chapter, which have chapters before them.
    QCOMPARE(contents.size(), recipes.size() + 3 * chapters + 1);
    int found = 0;
    for (const ContentsEntry& entry : contents) {
        QVERIFY2(entry.page > 1 && entry.page <= pageCount, qPrintable(entry.name));
        // Headings are not looked up; a chapter's name is listed twice, once for the chapter and
        // once over its own recipes.
        if (!recipes.contains(entry.name))
            continue;
        ++found;
        // The recipe pane shows a recipe's name in capitals.
        const QString text = PageText(pdf, entry.page);
        QVERIFY2(text.contains(RecipeRendering::UpperCaseName(entry.name)),
                 qPrintable(QStringLiteral("%1 not on page %2").arg(entry.name).arg(entry.page)));
    }
    // Guards against the loop passing because names went unrecognised and were skipped as
    // headings.
    QCOMPARE(found, recipes.size());

    // Starts at 2 because the title page is not held to a number or a header. The number printed
    // must equal the page's place in the PDF, title page included.
    for (int page = 2; page <= pageCount; ++page) {
        const QString text = PageText(pdf, page);
        QVERIFY2(HasLine(text, QString::number(page)), qPrintable(QStringLiteral("page %1 unnumbered").arg(page)));
        QVERIFY2(text.contains(book.m_strName), qPrintable(QStringLiteral("page %1 has no header").arg(page)));
    }
}

namespace {

// A page of the PDF as an image, 20 dots an inch.
QImage PageImage(const QString& pdf, int page, const QString& stem)
{
    QProcess process;
    // With -singlefile the tool writes exactly stem.png, without adding a page number, so the path
    // to load is known. A failed run leaves a null image. At this resolution an A4 page is about
    // 165 by 234 pixels, enough to place blocks of colour.
    process.start(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("20"),
                                               QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                               QString::number(page), QStringLiteral("-singlefile"), pdf, stem});
    process.waitForFinished(60000);
    return QImage(stem + QStringLiteral(".png"));
}

// Where the pixels near colour are: their share of the image, how far right
// the first of them lies and how far down the last (as shares of the page).
struct Colouring {
    double share = 0;
    // The starting values of left, top and bottom are the far ends for qMin and qMax. When no
    // pixel matches they stay so, and left > 0.5 would hold for a missing picture; check share
    // first.
    double left = 1;
    double top = 1;
    double bottom = 0;
};

Colouring Colour(const QImage& image, QColor color)
{
    Colouring found;
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each channel may differ by up to 49, which lets through slight changes from scaling
            // and rendering while keeping the pure colours used here, white paper and black text
            // apart.
            if (qAbs(c.red() - color.red()) < 50 && qAbs(c.green() - color.green()) < 50
                && qAbs(c.blue() - color.blue()) < 50) {
                ++count;
                found.left = qMin(found.left, double(x) / image.width());
                found.top = qMin(found.top, double(y) / image.height());
                // The lower edge of the pixel row is y + 1, so a match in the last row gives
                // exactly 1.
                found.bottom = qMax(found.bottom, double(y + 1) / image.height());
            }
        }
    // For a null image this is 0 / 0 and gives NaN, which fails both the threshold checks and the
    // comparison with 0.
    found.share = double(count) / (image.width() * image.height());
    return found;
}

// How far down a page its first word that is word starts, as a share of the page.
double WordTop(const QString& pdf, int page, const QString& word)
{
    // With -bbox the tool prints the page's size and a box for each word, measured from the top of
    // the page. Dividing one by the other gives a share that can be compared with those in
    // Colouring: yMin 84.2 on a page 842 high is 0.1.
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                                QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpression height(QStringLiteral("<page width=\"[\\d.]+\" height=\"([\\d.]+)\""));
    // The > before the word and the < after it make this a match of a whole word, punctuation
    // included, which is why a caller passes "Метки:" with its colon. Escaping keeps such
    // characters literal.
    const QRegularExpression box(QStringLiteral("yMin=\"([\\d.]+)\"[^>]*>") + QRegularExpression::escape(word) + u'<');
    const double pageHeight = height.match(html).captured(1).toDouble();
    const QRegularExpressionMatch m = box.match(html);
    // -1 stands for a word not found or a height not read. It would satisfy a bare "less than", so
    // a caller needs a lower bound too or must have seen the word in the page's text already.
    return m.hasMatch() && pageHeight > 0 ? m.captured(1).toDouble() / pageHeight : -1;
}

// A picture of one flat colour, encoded in memory, so that Colour() can later find it on the
// rendered page by that colour alone.
QByteArray Png(QColor color, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// A chapter's description and picture under its heading; a recipe's picture
// beside its name, its others after its notes, and its tags under the name.
void TestCookbook::picturesAndDescriptions()
{
    // Checked here as well because initTestCase() looks only for pdftotext, and this test alone
    // needs page images.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        QSKIP("pdftoppm (poppler-utils, tools/deps.sh) is not installed");
    RcpBook book;
    book.m_strName = QStringLiteral("Домашняя кухня");
    RcpBook& soups = AddChapter(book, QStringLiteral("Супы"));
    RcpBookExtras chapter;
    chapter.m_strDescription = QStringLiteral("Горячие и холодные супы.");
    // Blue marks the chapter's picture, red the recipe's first and green its second. The colours
    // must stay far enough apart for Colour() to tell them from one another.
    chapter.m_pictures.push_back(RcpPicture::FromBytes(QStringLiteral("image/png"), Png(Qt::blue, 400, 200)));
    soups.SetExtras(&chapter);
    Recipe& shchi = AddRecipe(soups, QStringLiteral("Щи"));
    RcpRecipeExtras extras;
    extras.m_tags = QStringList{QStringLiteral("постное")};
    extras.m_pictures.push_back(RcpPicture::FromBytes(QStringLiteral("image/png"), Png(Qt::red, 600, 400)));
    extras.m_pictures.push_back(
        RcpPicture::FromBytes(QStringLiteral("image/png"), Png(Qt::green, 300, 200), QStringLiteral("Подача")));
    shchi.SetExtras(&extras);
    shchi.m_strNotes = QStringLiteral("Подавать горячими.");
    RcpBook& other = AddChapter(book, QStringLiteral("Выпечка"));
    AddRecipe(other, QStringLiteral("Пирог"));

    const QString pdf = WritePdf(book, false, QStringLiteral("pictures.pdf"));
    QVERIFY(!pdf.isEmpty());
    // The title, the contents, then the chapter with its recipe under it.
    const QString text = PageText(pdf, 3);
    QVERIFY2(text.contains(QStringLiteral("Горячие и холодные супы.")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("ЩИ")));
    QVERIFY(text.contains(QStringLiteral("Метки: постное")));
    const QImage page = PageImage(pdf, 3, m_dir.filePath(QStringLiteral("page3")));
    QVERIFY(!page.isNull());
    const Colouring blue = Colour(page, Qt::blue);
    const Colouring red = Colour(page, Qt::red);
    const Colouring green = Colour(page, Qt::green);
    // The shares come before the positions, since the positions mean nothing unless the colour was
    // found.
    QVERIFY2(blue.share > 0.01, qPrintable(QString::number(blue.share)));
    QVERIFY2(red.share > 0.01, qPrintable(QString::number(red.share)));
    QVERIFY2(green.share > 0.005, qPrintable(QString::number(green.share)));
    // Each one's own picture beside its name, in the right third, and the
    // text running beside it rather than below.
    QVERIFY2(blue.left > 0.5 && red.left > 0.5, qPrintable(QStringLiteral("%1 %2").arg(blue.left).arg(red.left)));
    // The description has to start above the lower edge of the blue picture; text set below the
    // picture would start further down.
    const double description = WordTop(pdf, 3, QStringLiteral("Горячие"));
    QVERIFY2(description > 0 && description < blue.bottom,
             qPrintable(QStringLiteral("%1 below %2").arg(description).arg(blue.bottom)));
    QVERIFY(WordTop(pdf, 3, QStringLiteral("Метки:")) < red.bottom);
    // The notes, then the other picture, then its caption, each where the
    // layout put it.
    const double notes = WordTop(pdf, 3, QStringLiteral("Подавать"));
    const double caption = WordTop(pdf, 3, QStringLiteral("Подача"));
    // The notes may begin up to a tenth of the page above the red picture's lower edge, as the
    // text beside it can be shorter than the picture. The caption has to start close to the green
    // picture's lower edge, with a little slack for the coarse image.
    QVERIFY2(notes > red.bottom - 0.1 && notes < green.top && caption > green.bottom - 0.02 && caption < green.bottom + 0.05,
             qPrintable(QStringLiteral("%1 %2 %3 %4").arg(notes).arg(green.top).arg(green.bottom).arg(caption)));
    // The other chapter has no picture of its own.
    const QImage next = PageImage(pdf, 4, m_dir.filePath(QStringLiteral("page4")));
    QCOMPARE(Colour(next, Qt::blue).share, 0.0);
}

// A book with no recipes still exports: a title page that counts zero and a contents page with its
// title and no lines.
void TestCookbook::emptyBook()
{
    RcpBook book;
    book.m_strName = QStringLiteral("Пустая");
    const QString pdf = WritePdf(book, false, QStringLiteral("empty.pdf"));
    QVERIFY(!pdf.isEmpty());
    QCOMPARE(PdfPageCount(pdf), 2);
    QVERIFY(PageText(pdf, 1).contains(QStringLiteral("Рецептов: 0")));
    const QString contents = PageText(pdf, 2);
    QVERIFY(contents.contains(QStringLiteral("Содержание")));
    QVERIFY(ContentsOf(contents).isEmpty());
}

// The expected lines are in printed order. The book at the root has no line of its own, so its
// name appears only as the heading put over its own recipes, and those go one level deeper under
// it.
void TestCookbook::ownRecipesHeading_data()
{
    QTest::addColumn<bool>("withChapter");
    QTest::addColumn<QStringList>("contents");
    // "name/depth", a heading's name in brackets.
    QTest::newRow("after the chapters, under the book's name again")
        << true << QStringList{"[Супы]/0", "Щи/1", "[Обеды]/0", "Пирог/1", "Оладьи/1"};
    QTest::newRow("no chapters, no heading") << false << QStringList{"Пирог/0", "Оладьи/0"};
}

// A book's own recipes come after its chapters, as in the tree; with
// chapters before them they get a heading of their own, which starts a page
// and keeps its first recipe with it, so that they do not read as the last
// chapter's.
void TestCookbook::ownRecipesHeading()
{
    QFETCH(bool, withChapter);
    QFETCH(QStringList, contents);
    RcpBook book;
    book.m_strName = QStringLiteral("Обеды");
    AddRecipe(book, QStringLiteral("Пирог"));
    AddRecipe(book, QStringLiteral("Оладьи"));
    // The chapter is added after the book's own recipes, yet its lines are expected first: the
    // order in the contents does not follow the order of insertion here.
    if (withChapter)
        AddRecipe(AddChapter(book, QStringLiteral("Супы")), QStringLiteral("Щи"));
    const AppSettings settings;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // The layout needs a paged device to measure for. The test reads only the contents from it, so
    // an in-memory buffer is enough and no tool has to read a PDF.
    QPdfWriter writer(&out);
    const CookbookPages pages(book, writer, DefaultOptions(settings, false));
    QStringList got;
    QMap<QString, int> page;
    for (const CookbookPages::ContentsLine& line : pages.Contents()) {
        got << (line.chapter ? "[" + line.name + "]" : line.name) + "/" + QString::number(line.depth);
        // Keyed by name, which works because no name occurs twice here. A missing name would read
        // as page 0, but the comparison of the whole list comes first.
        page[line.name] = line.page;
    }
    QCOMPARE(got, contents);
    if (withChapter) {
        QCOMPARE(page.value("Пирог"), page.value("Обеды"));
        QVERIFY(page.value("Пирог") > page.value("Щи"));
    }
}

// The progress callback agrees twice and refuses the third time. Write() must then return false,
// and a count still at 3 shows that it was not asked again after the refusal.
void TestCookbook::cancelled()
{
    RcpBook book;
    for (int i = 0; i < 5; ++i)
        AddRecipe(book, QStringLiteral("Рецепт %1").arg(i));
    const AppSettings settings;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    int asked = 0;
    const bool done = CookbookPdf::Write(out, book, DefaultOptions(settings, false), [&asked](int, int) {
        return ++asked < 3;
    });
    QVERIFY(!done);
    QCOMPARE(asked, 3);
}

void TestCookbook::outlineAndLinks_data()
{
    QTest::addColumn<bool>("followOn");
    QTest::addColumn<int>("extraChapters"); // enough make the contents run over pages
    QTest::newRow("a page per recipe") << false << 0;
    QTest::newRow("following on") << true << 0;
    QTest::newRow("contents over several pages") << false << 60;
}

// Read back with pypdf: a bookmark for each book, chapter and recipe, nested
// as in the tree and leading to the page its contents line names, at the
// top of its heading; a link over each contents line to the same place; the
// name and the author in the document information.
void TestCookbook::outlineAndLinks()
{
    QFETCH(bool, followOn);
    QFETCH(int, extraChapters);
    const QString python = QStringLiteral("/usr/bin/python3");
    RcpBookList books;
    RcpBook& soups = *books.InsertNew(nullptr, false);
    soups.m_strName = QStringLiteral("Супы");
    RcpBook& cold = AddChapter(soups, QStringLiteral("Холодные"));
    AddRecipe(AddChapter(cold, QStringLiteral("На квасе")), QStringLiteral("Окрошка"));
    AddRecipe(cold, QStringLiteral("Свекольник"));
    AddRecipe(soups, QStringLiteral("Щи"));
    AddRecipe(soups, QStringLiteral("Борщ"), 70);
    RcpBook& cakes = *books.InsertNew(nullptr, false);
    cakes.m_strName = QStringLiteral("Выпечка");
    AddRecipe(cakes, QStringLiteral("Пирог"));
    AddRecipe(cakes, QStringLiteral("Оладьи"));
    // Names with their depth, in tree order: chapters come before a book's own recipes, so
    // "Холодные" and what it holds precede "Щи".
    QStringList expected{"Супы/0", "Холодные/1", "На квасе/2", "Окрошка/3", "Свекольник/2", "Щи/1", "Борщ/1",
                         "Выпечка/0", "Пирог/1", "Оладьи/1"};
    for (int i = 0; i < extraChapters; ++i) {
        RcpBook& more = AddChapter(cakes, QStringLiteral("Раздел %1").arg(i + 1));
        AddRecipe(more, QStringLiteral("Кекс %1").arg(i + 1));
        // The sections belong before the cakes' own two recipes, the last two entries. With 10
        // entries the section goes in at 8; the list then has 11, so its recipe goes in at 9,
        // right behind it.
        expected.insert(expected.size() - 2, QStringLiteral("Раздел %1/1").arg(i + 1));
        expected.insert(expected.size() - 2, QStringLiteral("Кекс %1/2").arg(i + 1));
    }
    // The title holds quotes and parentheses on purpose. Parentheses delimit strings in PDF
    // syntax, so a title written without care for them would not read back the same.
    const std::unique_ptr<RcpBook> root = CookbookPdf::WholeCollection(books, QStringLiteral("Сборник \"(1)\""));
    const AppSettings settings;
    CookbookPages::Options options = DefaultOptions(settings, followOn);
    options.author = QStringLiteral("Анна Повар");
    const QString pdf = m_dir.filePath(QStringLiteral("outline.pdf"));
    {
        // The inner scope closes the file before the reader process opens it.
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(CookbookPdf::Write(file, *root, options));
    }
    QProcess reader;
    reader.start(python, {QStringLiteral(READ_PDF_OUTLINE), pdf});
    QVERIFY(reader.waitForFinished(60000));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    const QJsonObject read = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    QCOMPARE(read["title"].toString(), root->m_strName.ToString());
    QCOMPARE(read["author"].toString(), options.author);

    // The pages the contents print, from the PDF's text.
    const int pageCount = PdfPageCount(pdf);
    QList<ContentsEntry> contents;
    int contentsPages = 0;
    for (int page = 2; page <= pageCount; ++page) {
        const QList<ContentsEntry> entries = ContentsOf(PageText(pdf, page));
        if (entries.isEmpty())
            break;
        contents += entries;
        ++contentsPages;
    }
    // Makes sure the row with extra chapters really has contents over several pages, and that the
    // others do not.
    QCOMPARE(contentsPages > 1, extraChapters > 0);

    // A link per contents line, the book's own recipes' heading too, each
    // over its line, in the contents' order, to the page the line prints.
    const QJsonArray links = read["links"].toArray();
    QCOMPARE(links.size(), contents.size());
    const QJsonArray heights = read["heights"].toArray();
    // Dividing by 20 brings the margin into the unit of the page heights, from which it is
    // subtracted below.
    const qreal topMargin = settings.m_rectPageMargin.top / 20.0;
    for (qsizetype i = 0; i < links.size(); ++i) {
        const QJsonObject link = links[i].toObject();
        QVERIFY(link["page"].toInt() >= 2 && link["page"].toInt() < 2 + contentsPages);
        QCOMPARE(link["to"].toInt(), contents[i].page);
        // PDF coordinates grow upwards from the foot of the page, so the top is the larger number,
        // here and in the comparisons that follow.
        QVERIFY(link["top"].toDouble() > link["bottom"].toDouble());
        // The first link has nothing before it; an empty object's missing values equal none of its
        // own, so both comparisons with the previous link fall through. Otherwise, links on one
        // page have to meet edge to edge, within 0.02.
        const QJsonObject before = i > 0 ? links[i - 1].toObject() : QJsonObject();
        if (before["page"] == link["page"])
            QVERIFY(qAbs(link["top"].toDouble() - before["bottom"].toDouble()) < 0.02);
        // What starts a page is at the top of its text, unless it follows on
        // after the end of what came before; what follows is further down.
        const qreal top = link["to_top"].toDouble();
        // The array of heights counts from 0 and the pages from 1.
        const qreal textTop = heights[link["to"].toInt() - 1].toDouble() - topMargin;
        // Of two lines leading to the same page, the later one must point lower down, which is a
        // smaller number.
        if (before["to"] == link["to"]) {
            QVERIFY2(top < before["to_top"].toDouble(), qPrintable(contents[i].name));
        } else if (!followOn) {
            QVERIFY2(qAbs(top - textTop) < 1, qPrintable(QStringLiteral("%1 at %2").arg(contents[i].name).arg(top)));
        }
        QVERIFY(top > 0 && top < textTop + 1);
    }

    // The bookmarks: the contents lines but the book names repeated over
    // their own recipes, nested as in the tree, to the same places.
    const QJsonArray outline = read["outline"].toArray();
    QStringList got;
    // A name met a second time is taken for the heading over a book's own recipes and passed over.
    // This holds only while chapters and recipes here have names of their own; a recipe sharing a
    // chapter's name would be skipped as well.
    QSet<QString> seen;
    qsizetype next = 0;
    for (qsizetype i = 0; i < contents.size(); ++i) {
        if (seen.contains(contents[i].name))
            continue;
        seen.insert(contents[i].name);
        QVERIFY(next < outline.size());
        const QJsonObject item = outline[next++].toObject();
        QCOMPARE(item["title"].toString(), contents[i].name);
        QCOMPARE(item["page"].toInt(), contents[i].page);
        QCOMPARE(item["top"].toDouble(), links[i].toObject()["to_top"].toDouble());
        got << item["title"].toString() + '/' + QString::number(item["depth"].toInt());
    }
    // No bookmark may be left over once the contents lines have been matched.
    QCOMPARE(next, outline.size());
    QCOMPARE(got, expected);
}

#ifdef TARVEL_EXE
// IN and OUT stand for whole arguments and are replaced by real paths in the test. An empty
// message means that nothing at all may be printed to standard error; inPdf is looked at only when
// the exit code is 0.
void TestCookbook::commandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("inPdf");

    // The text looked for belongs to the second book, in capitals as recipe names are printed, so
    // it shows that the export went past the first book.
    QTest::newRow("whole collection") << QStringList{"--export-pdf", "IN", "-o", "OUT"} << 0 << "" << "ЗАКУСКА";
    QTest::newRow("one book") << QStringList{"--export-pdf", "IN", "--book", "Супы", "-o", "OUT"} << 0 << ""
                              << "Супы";
    QTest::newRow("no such book") << QStringList{"--export-pdf", "IN", "--book", "Нет", "-o", "OUT"} << 1
                                  << "no book named" << "";
    QTest::newRow("no output") << QStringList{"--export-pdf", "IN"} << 2 << "needs -o" << "";
    QTest::newRow("two books") << QStringList{"--export-pdf", "IN", "--book", "a", "--book", "b", "-o", "OUT"} << 2
                               << "more than once" << "";
}

void TestCookbook::commandLine()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(QString, inPdf);

    RcpBookList books;
    RcpBook& soups = *books.InsertNew(nullptr, false);
    soups.m_strName = QStringLiteral("Супы");
    AddRecipe(soups, QStringLiteral("Щи"));
    RcpBook& starters = *books.InsertNew(nullptr, false);
    starters.m_strName = QStringLiteral("Закуски");
    AddRecipe(starters, QStringLiteral("Закуска"));
    const QString in = m_dir.filePath(QStringLiteral("cli.tvl"));
    const QString out = m_dir.filePath(QStringLiteral("cli.pdf"));
    // The rows share one output path. A PDF left by an earlier row would make a failing command
    // look as if it had written one.
    QFile::remove(out);
    WriteCollectionFile(in, books);
    // The anchors limit the replacement to an argument that is exactly IN or OUT, leaving options
    // and book names alone.
    args.replaceInStrings(QRegularExpression(QStringLiteral("^IN$")), in);
    args.replaceInStrings(QRegularExpression(QStringLiteral("^OUT$")), out);

    QProcess process;
    // No display at all: the command picks its platform itself.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Nor a runtime folder, which the toolkit would warn of.
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // A locale of US paper sizes changes nothing: the paper is A4 unless
    // page setup says otherwise.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
    process.start(TARVEL_EXE, args);
    QVERIFY(process.waitForFinished(120000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    QVERIFY2(process.exitCode() == exitCode, qPrintable(err));
    QVERIFY2(err.contains(message), qPrintable(err));
    // A command that succeeds says nothing, the toolkit neither.
    if (message.isEmpty())
        QCOMPARE(err, QString());
    // A command that fails must leave no output file behind.
    QCOMPARE(QFile::exists(out), exitCode == 0);
    if (exitCode == 0) {
        // The pages are joined so that the text may stand on whichever page the layout puts it.
        QString all;
        for (int page = 1; page <= PdfPageCount(out); ++page)
            all += PageText(out, page);
        QVERIFY2(all.contains(inPdf), qPrintable(all));
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {out});
        info.waitForFinished(60000);
        const QString text = QString::fromUtf8(info.readAllStandardOutput());
        // pdfinfo adds the paper's name to the size when it recognises it, so the test needs no
        // measurements of its own.
        QVERIFY2(text.contains(QStringLiteral(" pts (A4)")), qPrintable(text));
    }
}
#endif

QTEST_MAIN(TestCookbook)
#include "tst_cookbook.moc"
