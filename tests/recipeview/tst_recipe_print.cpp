/*
 * Prints, previews and exports recipes and books through the program's own frames and commands,
 * then reads the PDF files back with pdfinfo, pdftotext and pdftoppm to check pages, text, paper
 * and margins. The last two tests cover the recipe menu and the clipboard. Tests start from a
 * fresh document, recipe and frame, while the printer and the settings are global and are set back
 * by init. A command that opens a modal dialog returns after the dialog closes, so its answer is
 * registered with WhenModal beforehand. Show puts up a single recipe; the book tests fill m_books
 * instead.
 */
#include "ui/AppPrinter.h"
#include "settings/AppSettings.h"
#include "app/ChildFrame.h"
#include "commands/CommandRouter.h"
#include "app/TarvelApp.h"
#include "document/TarvelDoc.h"
#include "model/Recipe.h"
#include "recipeview/PreviewPageView.h"
#include "recipeview/PrintPreviewDialog.h"
#include "recipeview/PrintProgressDialog.h"
#include "recipeview/RecipePager.h"
#include "recipeview/RecipePrinting.h"
#include "recipeview/RecipeView.h"
#include "res/CommandIds.h"
#include "tree/LeftView.h"
#include "ModalDriver.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

#include <memory>

namespace {

// The height is in twips, 20 to the point: 280 is 14 points, 240 is 12. The mask also names
// effects, colour and offset, which keep the values a new CHARFORMAT has.
CHARFORMAT Format(const QString& face, qint32 twips)
{
    CHARFORMAT cf;
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_SIZE | CFM_COLOR | CFM_FACE
        | CFM_OFFSET | CFM_CHARSET;
    cf.yHeight = twips;
    cf.bCharSet = 204;
    cf.szFaceName = face;
    return cf;
}

QString Run(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    // A program that cannot be started, takes over 30 seconds or ends with an error gives an empty
    // string, the same as one that printed nothing. The helpers built on this then return no lines
    // or 0 pages, and the comparison in the test fails.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString PdfInfo(const QString& path, const QString& field)
{
    // pdfinfo writes one "Field:   value" line for a field, so ^ and $ have to match at line ends.
    // The field name goes into the pattern as it is and must not hold characters special to it. A
    // field that is missing gives an empty string.
    const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(field), QRegularExpression::MultilineOption);
    return re.match(Run(QStringLiteral("pdfinfo"), {path})).captured(1).trimmed();
}

int PdfPages(const QString& path)
{
    // 0 if the file is missing or cannot be read, since an empty string converts to 0.
    return PdfInfo(path, QStringLiteral("Pages")).toInt();
}

// The lines of one page, counted from 1, without surrounding spaces. Blank lines are dropped, so
// gaps between the sections of a recipe do not show in the result.
QStringList PdfLines(const QString& path, int page)
{
    const QString text = Run(QStringLiteral("pdftotext"),
                             {"-f", QString::number(page), "-l", QString::number(page), path, "-"});
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // pdftotext ends a page with a form feed, which would otherwise count as a line or stick
        // to one.
        line = line.remove(QLatin1Char('\f')).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

// The page as an image at 72 dpi: one pixel is one point, 20 twips.
QImage PdfPageImage(const QString& path, int page, const QString& dir)
{
    const QString stem = dir + QStringLiteral("/page");
    // With -singlefile the name is the stem plus .png, without a page number. Successive calls
    // write over the same file, so the image is loaded at once.
    Run(QStringLiteral("pdftoppm"), {"-r", "72", "-f", QString::number(page), "-l", QString::number(page),
                                     "-png", "-singlefile", path, stem});
    return QImage(stem + QStringLiteral(".png"));
}

// The smallest rectangle around the dark pixels. It starts as a null rectangle, which the first
// pixel replaces; a blank page leaves it null. The limit of 160 lets in the grey edges of smoothed
// letters.
QRect InkBounds(const QImage& image)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// Chooses the file entry of the print dialog, names the file and prints.
void PrintToFileFromDialog(const QString& path, int* printersOffered = nullptr)
{
    // Nothing happens here yet: the answer runs when the next modal dialog is up, so this has to
    // be called before the command that opens it. The path is captured by value because the
    // function has returned by then; printersOffered must point to something that lives until the
    // dialog is closed.
    WhenModal([path, printersOffered](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        if (!dialog) {
            // Closing a dialog that was not expected lets the command return, and the test then
            // fails on its checks and does not hang.
            modal->close();
            return;
        }
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        // -1 tells a dialog without the list of printers from one whose list is empty.
        if (printersOffered)
            *printersOffered = printers ? printers->count() : -1;
        if (printers) {
            for (int i = 0; i < printers->count(); ++i)
                if (printers->itemText(i).contains(QStringLiteral("PDF")))
                    printers->setCurrentIndex(i);
        }
        // The name is filled in after the printer is chosen, so that nothing the choice does to
        // this field can undo it.
        if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename")))
            file->setText(path);
        dialog->accept();
    });
}

} // namespace

// The folder and the application last for the whole run; the document, the recipe and the frames
// are made anew by init for each test and data row. Frames hold a plain pointer to the document
// and the document one to the recipe shown, so they are declared, and have to be destroyed, in an
// order that respects this.
class TestRecipePrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void pdfPageCounts_data();
    void pdfPageCounts();
    void longRecipeFlowsOverPages();
    void printDialogOffersAFile();
    void printSetupNeverEmpty();
    void pageSetup_data();
    void pageSetup();
    void previewPagesAndGuides();
    void previewPrintButtonPrints();
    void previewFollowsLandscape();
    void bookComesOnThePrintersPaper();
    void bookPreviewPrintsItsPages_data();
    void bookPreviewPrintsItsPages();
    void pageRangesAndCopies_data();
    void pageRangesAndCopies();
    void recipeMenuThroughTheFrame();
    void copyRecipeTextThroughTheFrame();

private:
    CChildFrame* AddFrame();
    void Show(const QString& name, const QString& ingredients, const QString& method, const QString& notes);
    CommandRouter::Route TreeRoute(CChildFrame* frame) const;
    // In a folder that goes when the test object does. Rows of one table use the same name and
    // write over the file of the row before.
    QString PdfPath(const QString& name) const { return m_dir.filePath(name + QStringLiteral(".pdf")); }

    QTemporaryDir m_dir;
    std::unique_ptr<CTarvelApp> m_app;
    std::unique_ptr<CTarvelDoc> m_doc;
    // The recipe Show fills. It belongs to the test and is not in the document's books, so the
    // tree has no row for it.
    std::unique_ptr<RecipeNode> m_recipe;
    // init adds the first one, and the tests take m_frames[0] as the frame to work in.
    std::vector<std::unique_ptr<CChildFrame>> m_frames;
};

void TestRecipePrint::initTestCase()
{
    // Before the application object is made, so that whatever it looks up in the standard paths is
    // already in the test folders.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    // pdftotext and pdftoppm come in the same package, so one of the three programs is looked for.
    QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty(), "poppler-utils missing");
    m_app = std::make_unique<CTarvelApp>();
}

void TestRecipePrint::init()
{
    // Fixed fonts, because the page counts expected below depend on the height of the lines. The
    // settings are in place before AddFrame, as a new frame takes its margins from them.
    AppSettings& s = GetAppSettings();
    s = AppSettings();
    s.m_fontName.cf = Format(QStringLiteral("DejaVu Serif"), 280);
    s.m_fontIngredients.cf = Format(QStringLiteral("DejaVu Sans"), 240);
    s.m_fontMethod.cf = Format(QStringLiteral("DejaVu Sans"), 240);
    s.m_fontNote.cf = Format(QStringLiteral("DejaVu Sans"), 240);
    // The tests change this shared printer: paper, orientation, range and copies. PDF output needs
    // no printer on the machine. The output file name is not set here, so a test that prints
    // without a dialog sets its own.
    QPrinter& printer = GetAppPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setCopyCount(1);
    printer.setPrintRange(QPrinter::AllPages);

    m_doc = std::make_unique<CTarvelDoc>();
    // The title becomes the name of the print job, which pdfPageCounts finds again in the PDF
    // file.
    m_doc->SetTitle(QStringLiteral("Супы"));
    m_recipe = std::make_unique<RecipeNode>();
    AddFrame();
}

void TestRecipePrint::cleanup()
{
    // Frames go before the document they point to, and the document before the recipe it points to
    // as the current one.
    m_frames.clear();
    m_doc.reset();
    m_recipe.reset();
}

// The pointer returned stays good when more frames are added: the vector may move its unique_ptrs,
// but not the frames they own.
CChildFrame* TestRecipePrint::AddFrame()
{
    auto frame = std::make_unique<CChildFrame>(m_doc.get());
    frame->resize(900, 600);
    frame->show();
    frame->InitialUpdate();
    m_frames.push_back(std::move(frame));
    return m_frames.back().get();
}

void TestRecipePrint::Show(const QString& name, const QString& ingredients, const QString& method,
                           const QString& notes)
{
    m_recipe->m_strName = name;
    m_recipe->m_strIngredients = ingredients;
    m_recipe->m_strMethod = method;
    m_recipe->m_strNotes = notes;
    // Set directly and without selecting anything in the tree, then passed on to the views of the
    // document. With null as the sender no view is left out.
    m_doc->m_pCurRecipe = m_recipe.get();
    m_doc->UpdateAllViews(nullptr);
}

// What Ctrl+P and the menus reach with the tree pane active.
CommandRouter::Route TestRecipePrint::TreeRoute(CChildFrame* frame) const
{
    // The recipe pane is not in the route. A command meant for it arrives only if the frame passes
    // it on.
    return {frame->GetTreePane(), m_doc.get(), frame};
}

// An empty pane still prints one sheet, a blank one. For the long text, 1360 method lines with the
// name and the ingredient at about 46 to a page make 29.6 pages, so 30.
void TestRecipePrint::pdfPageCounts_data()
{
    QTest::addColumn<int>("methodLines"); // -1: nothing shown
    QTest::addColumn<int>("pages");
    QTest::newRow("empty pane") << -1 << 1;
    QTest::newRow("one page") << 5 << 1;
    // 12-point lines, about 46 to the 9 inches between the margins.
    QTest::newRow("about thirty pages") << 1360 << 30;
}

// Printed without a dialog on the application's printer, writing a PDF file.
void TestRecipePrint::pdfPageCounts()
{
    QFETCH(int, methodLines);
    QFETCH(int, pages);
    // For -1 Show is not called at all, and the pane has no recipe.
    if (methodLines >= 0) {
        QStringList lines;
        for (int i = 0; i < methodLines; ++i)
            lines << QStringLiteral("строка %1").arg(i);
        Show(QStringLiteral("Борщ"), QStringLiteral("свёкла"), lines.join(QStringLiteral("\r\n")), QString());
    }
    CRecipeView* pane = m_frames[0]->GetRecipePane();
    const QString path = PdfPath(QStringLiteral("count"));
    // Printing without a dialog writes to the file the printer names at that moment, so the name
    // comes first.
    GetAppPrinter().setOutputFileName(path);
    pane->OnFilePrintDirect();

    QCOMPARE(PdfPages(path), pages);
    // The margins are in twips, 1440 to the inch: 1.25 inches at the sides, 1 inch at top and
    // bottom. The pager has to count the same pages as were written to the file.
    QCOMPARE(RecipePager(*pane->document(), GetAppPrinter(), QMargins(1800, 1440, 1800, 1440)).PageCount(), pages);
    // The job is named after the document.
    QCOMPARE(PdfInfo(path, QStringLiteral("Title")), QStringLiteral("Супы"));
    if (methodLines < 0)
        QVERIFY(PdfLines(path, 1).isEmpty());
}

// Each page goes on where the one before stopped; nothing but recipe text
// is printed, inside the margins.
void TestRecipePrint::longRecipeFlowsOverPages()
{
    // 150 lines with the name, the ingredient and the note are 153, at about 46 to a page 3.3
    // pages, so 4.
    QStringList lines;
    for (int i = 0; i < 150; ++i)
        lines << QStringLiteral("строка %1").arg(i);
    Show(QStringLiteral("Борщ"), QStringLiteral("свёкла"), lines.join(QStringLiteral("\r\n")), QStringLiteral("Со сметаной"));
    const QString path = PdfPath(QStringLiteral("long"));
    GetAppPrinter().setOutputFileName(path);
    m_frames[0]->GetRecipePane()->OnFilePrintDirect();

    const int pages = PdfPages(path);
    QCOMPARE(pages, 4);
    QStringList printed;
    for (int page = 1; page <= pages; ++page) {
        const QStringList text = PdfLines(path, page);
        // A page without text in the middle would go unnoticed in the joined list, so it is
        // checked here.
        QVERIFY(!text.isEmpty());
        printed += text;
    }
    QStringList expected{QStringLiteral("БОРЩ"), QStringLiteral("свёкла")};
    expected += lines;
    expected << QStringLiteral("Со сметаной");
    // Comparing the joined pages as one list finds a line lost at a page break as well as one
    // printed twice, and anything added such as a page number. The name is printed in capitals.
    QCOMPARE(printed, expected);

    // Letter-sized, the text inside the 1.25-inch and 1-inch margins (90 and
    // 72 points), starting at the top-left corner of that area.
    QCOMPARE(PdfInfo(path, QStringLiteral("Page size")).left(16), QStringLiteral("612 x 792 pts (l"));
    for (int page : {1, 2}) {
        // At one pixel to the point the margins can be read off directly. The ink may begin a few
        // pixels inside, since letters do not fill their line box: 90 to 94 from the left, 72 to
        // 79 from the top.
        const QRect ink = InkBounds(PdfPageImage(path, page, m_dir.path()));
        QVERIFY2(ink.left() >= 90 && ink.left() < 95, qPrintable(QString::number(ink.left())));
        QVERIFY2(ink.top() >= 72 && ink.top() < 80, qPrintable(QString::number(ink.top())));
        QVERIFY(ink.right() < 612 - 90);
        QVERIFY(ink.bottom() < 792 - 72);
    }
}

// The print dialog offers a file even where there is no printer at all; the
// command reaches the recipe pane from the tree pane through the frame.
void TestRecipePrint::printDialogOffersAFile()
{
    Show(QStringLiteral("Щи"), QStringLiteral("капуста"), QStringLiteral("варить"), QString());
    CChildFrame* frame = m_frames[0].get();
    // Establishes that the tree pane does not print by itself, so the commands below are answered
    // through the frame.
    QVERIFY(!frame->GetTreePane()->HasHandler(ID_FILE_PRINT));
    QVERIFY(CommandRouter::QueryState(ID_FILE_PRINT, TreeRoute(frame)).m_bEnabled);
    QVERIFY(CommandRouter::QueryState(ID_FILE_PRINT_PREVIEW, TreeRoute(frame)).m_bEnabled);
    QVERIFY(CommandRouter::QueryState(ID_PAGE_SETUP, TreeRoute(frame)).m_bEnabled);

    const QString path = PdfPath(QStringLiteral("dialog"));
    int offered = 0;
    PrintToFileFromDialog(path, &offered);
    QVERIFY(CommandRouter::Execute(ID_FILE_PRINT, TreeRoute(frame)));
    // offered starts at 0 and becomes -1 without a list, so this also fails if the dialog never
    // came up.
    QVERIFY(offered > 0);
    QCOMPARE(PdfPages(path), 1);
    QCOMPARE(PdfLines(path, 1), (QStringList{"ЩИ", "капуста", "варить"}));
}

// Print Setup, with no collection open, always has something to choose.
void TestRecipePrint::printSetupNeverEmpty()
{
    // Stays -1 if no dialog comes up. The dialog is rejected, which leaves the printer as it was.
    int offered = -1;
    WhenModal([&offered](QWidget* modal) {
        auto* printers = modal->findChild<QComboBox*>(QStringLiteral("printers"));
        offered = printers ? printers->count() : -1;
        static_cast<QDialog*>(modal)->reject();
    });
    m_app->OnFilePrintSetup();
    QVERIFY(offered > 0);
}

// Margins are kept in twips but shown rounded. 1.25 inches are 31.75 mm, shown as 31.8, and OK
// stores 31.8 / 25.4 * 1440 = 1803 where 1800 was. 20.04 typed becomes 20.0 in a box with one
// decimal and so 1134. In inches 0.51 gives 734. The four values run left, top, right, bottom.
void TestRecipePrint::pageSetup_data()
{
    QTest::addColumn<int>("units");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("typedLeft"); // 0: left as shown
    QTest::addColumn<QList<double>>("shown");
    QTest::addColumn<RECT>("kept");
    const QList<double> mm{31.8, 25.4, 31.8, 25.4};
    const QList<double> in{1.25, 1.0, 1.25, 1.0};
    QTest::newRow("metric, OK") << 1 << true << 0.0 << mm << RECT{1803, 1440, 1803, 1440};
    QTest::newRow("metric, typed") << 1 << true << 20.04 << mm << RECT{1134, 1440, 1803, 1440};
    QTest::newRow("metric, cancel") << 1 << false << 20.0 << mm << RECT{1800, 1440, 1800, 1440};
    QTest::newRow("inches, OK") << 0 << true << 0.0 << in << RECT{1800, 1440, 1800, 1440};
    QTest::newRow("inches, typed") << 0 << true << 0.51 << in << RECT{734, 1440, 1800, 1440};
}

// Reached from the tree pane through the frame; an older frame keeps its
// margins, a newer one starts from the stored ones.
void TestRecipePrint::pageSetup()
{
    QFETCH(int, units);
    QFETCH(bool, ok);
    QFETCH(double, typedLeft);
    QFETCH(QList<double>, shown);
    QFETCH(RECT, kept);
    GetAppSettings().m_nUnits = units;
    // Open before the setup is run in the first frame, so it shows whether the new margins spread
    // to frames already there.
    CChildFrame* older = AddFrame();
    CChildFrame* frame = m_frames[0].get();
    const QPageLayout before = GetAppPrinter().pageLayout();

    QList<double> seen;
    WhenModal([&](QWidget* modal) {
        // Read in the order of the table's lists and of RECT, and before anything is typed. A box
        // that is missing makes the list shorter, and the comparison fails.
        for (const char* name : {"leftMargin", "topMargin", "rightMargin", "bottomMargin"})
            if (auto* box = modal->findChild<QDoubleSpinBox*>(QLatin1String(name)))
                seen << box->value();
        // setValue rounds to the decimals of the box, as typing would.
        if (typedLeft > 0)
            modal->findChild<QDoubleSpinBox*>(QStringLiteral("leftMargin"))->setValue(typedLeft);
        if (ok)
            static_cast<QDialog*>(modal)->accept();
        else
            static_cast<QDialog*>(modal)->reject();
    });
    QVERIFY(CommandRouter::Execute(ID_PAGE_SETUP, TreeRoute(frame)));

    QCOMPARE(seen, shown);
    // OK changes both the frame's own margins and the stored ones; after Cancel kept is the 1800
    // and 1440 both began with.
    QCOMPARE(frame->GetRecipePane()->GetPageMargins(), kept);
    QCOMPARE(GetAppSettings().m_rectPageMargin, kept);
    QCOMPARE(older->GetRecipePane()->GetPageMargins(), (RECT{1800, 1440, 1800, 1440}));
    // A frame made now starts from the stored margins.
    QCOMPARE(AddFrame()->GetRecipePane()->GetPageMargins(), kept);
    if (!ok)
        QCOMPARE(GetAppPrinter().pageLayout(), before);
}

// 152 lines make 4 pages. Page Down and Page Up lead to page 2 and back, two-page mode then shows
// 1-2, and the next step goes on by two to 3-4.
void TestRecipePrint::previewPagesAndGuides()
{
    QStringList lines;
    for (int i = 0; i < 150; ++i)
        lines << QStringLiteral("строка %1").arg(i);
    Show(QStringLiteral("Борщ"), QStringLiteral("свёкла"), lines.join(QStringLiteral("\r\n")), QString());

    QStringList statuses;
    bool guidesSeen = false;
    WhenModal([&](QWidget* modal) {
        auto* preview = qobject_cast<PrintPreviewDialog*>(modal);
        if (!preview) {
            modal->close();
            return;
        }
        // Reads the label afresh at each call, as its text changes with the page.
        auto status = [preview] { return preview->findChild<QLabel*>(QStringLiteral("status"))->text(); };
        statuses << status();
        QTest::keyClick(preview, Qt::Key_PageDown);
        statuses << status();
        QTest::keyClick(preview, Qt::Key_PageUp);
        for (QPushButton* button : preview->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("&Two Page"))
                button->click();
        statuses << status();
        for (QPushButton* button : preview->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Вперёд"))
                button->click();
        statuses << status();
        // The dotted guides: along the top margin, left of the text, a part
        // of the pixels are dark.
        const QImage shot = preview->grab().toImage();
        int dark = 0;
        // Looks through the whole dialog from the top and stops at the first row with more than a
        // sixth of its pixels dark, which a row of the short text lines does not reach.
        for (int y = 0; y < shot.height() && !guidesSeen; ++y) {
            dark = 0;
            for (int x = 0; x < shot.width(); ++x)
                dark += qGray(shot.pixel(x, y)) < 100;
            // A horizontal guide is a long row with many dark dots.
            guidesSeen = dark > shot.width() / 6;
        }
        // Ends the preview, so that the Execute below returns.
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    QVERIFY(CommandRouter::Execute(ID_FILE_PRINT_PREVIEW, TreeRoute(m_frames[0].get())));
    QCOMPARE(statuses, (QStringList{"Page 1", "Page 2", "Pages 1-2", "Pages 3-4"}));
    QVERIFY(guidesSeen);
}

void TestRecipePrint::previewPrintButtonPrints()
{
    Show(QStringLiteral("Щи"), QStringLiteral("капуста"), QStringLiteral("варить"), QString());
    const QString path = PdfPath(QStringLiteral("from-preview"));
    WhenModal([path](QWidget* modal) {
        // The print dialog opens from inside the click, while the preview is still up, so its
        // answer has to be registered before the button is pressed.
        PrintToFileFromDialog(path);
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Печать..."))
                button->click();
    });
    m_frames[0]->GetRecipePane()->OnFilePrintPreview();
    QCOMPARE(PdfLines(path, 1), (QStringList{"ЩИ", "капуста", "варить"}));
}

// Dark pixels on the sheet of page, leaving out the rows and columns that the
// dotted margin guides run along.
int InkOnSheet(PreviewPageView& view, int page)
{
    // Works on what the view shows now, so page, counted from 0, must be on the screen. One pixel
    // is taken off around the sheet to leave out its border.
    const QImage shot = view.grab().toImage();
    const QRect sheet = view.SheetRect(page).adjusted(1, 1, -1, -1);
    auto dark = [&shot](int x, int y) { return qGray(shot.pixel(x, y)) < 128; };
    // The guides are found first and the ink counted in a second pass, since a column can be
    // judged only after the whole sheet is read. On a sheet 400 pixels wide, a row with more than
    // 100 dark ones is taken for a guide.
    std::vector<bool> guideRow(size_t(shot.height())), guideColumn(size_t(shot.width()));
    for (int y = sheet.top(); y <= sheet.bottom(); ++y) {
        int n = 0;
        for (int x = sheet.left(); x <= sheet.right(); ++x)
            n += dark(x, y);
        guideRow[size_t(y)] = n > sheet.width() / 4;
    }
    for (int x = sheet.left(); x <= sheet.right(); ++x) {
        int n = 0;
        for (int y = sheet.top(); y <= sheet.bottom(); ++y)
            n += dark(x, y);
        guideColumn[size_t(x)] = n > sheet.height() / 4;
    }
    int ink = 0;
    // A pixel counts if it is dark and neither its row nor its column is a guide. Where text
    // crosses a guide some ink is lost, so the sum is good for telling text from none and not as
    // an exact figure.
    for (int y = sheet.top(); y <= sheet.bottom(); ++y)
        for (int x = sheet.left(); x <= sheet.right(); ++x)
            ink += !guideRow[size_t(y)] && !guideColumn[size_t(x)] && dark(x, y);
    return ink;
}

void TestRecipePrint::bookPreviewPrintsItsPages_data()
{
    QTest::addColumn<bool>("followOn");
    QTest::addColumn<int>("pages");
    // The title, the contents, then the three recipes.
    QTest::newRow("a page for each recipe") << false << 5;
    // The three recipes have one line each and fit on one page: title, contents and that page make
    // 3 in place of 2 + 3 = 5.
    QTest::newRow("recipes follow on") << true << 3;
}

// The preview of the book shows the cookbook's pages, as many as its Print
// button then prints.
void TestRecipePrint::bookPreviewPrintsItsPages()
{
    QFETCH(bool, followOn);
    QFETCH(int, pages);
    GetAppSettings().m_bCookbookFollowOn = followOn;
    // The book is made of the document's own records; the recipe Show fills would not be in it.
    RcpBook& book = *m_doc->m_books.InsertNew(nullptr, false);
    book.m_strName = QStringLiteral("Супы");
    for (const char* name : {"Борщ", "Щи", "Уха"}) {
        Recipe& recipe = *book.m_recipes.InsertNew(nullptr, false);
        recipe.m_strName = QString::fromUtf8(name);
        recipe.m_strIngredients = QStringLiteral("вода");
    }
    // Comes after the books are filled by hand and before the command that lays them out.
    m_doc->ResetRecords();

    const QString path = PdfPath(QStringLiteral("book-preview"));
    int shown = 0;
    int titleInk = 0;
    int lastInk = 0;
    // The layout's progress comes first; the answer waits for the preview.
    auto answer = std::make_shared<std::function<void(QWidget*)>>();
    *answer = [&, answer](QWidget* modal) {
        // The progress dialog is left alone, and the same answer is registered again for the modal
        // that follows it.
        if (qobject_cast<PrintProgressDialog*>(modal)) {
            WhenModal(*answer);
            return;
        }
        auto* preview = qobject_cast<PrintPreviewDialog*>(modal);
        if (!preview) {
            modal->close();
            return;
        }
        PreviewPageView* view = preview->findChild<PreviewPageView*>();
        // Taken before paging, while the title page is the one shown.
        titleInk = InkOnSheet(*view, 0);
        // More steps than there are pages, so the preview ends on the last one. CurrentPage counts
        // from 0, and one more than it is the number of pages.
        for (int i = 0; i < 10; ++i)
            QTest::keyClick(preview, Qt::Key_PageDown);
        shown = preview->CurrentPage() + 1;
        lastInk = InkOnSheet(*view, shown - 1);
        // Registered before the click, which opens the print dialog on top of the preview.
        PrintToFileFromDialog(path);
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Печать..."))
                button->click();
    };
    // The function holds a shared pointer to itself in order to register itself again. That cycle
    // would keep it alive for good, so it is emptied once the command has returned and nothing
    // runs it any more.
    WhenModal(*answer);
    QVERIFY(CommandRouter::Execute(ID_PREVIEW_BOOK, TreeRoute(m_frames[0].get())));
    *answer = nullptr;

    QCOMPARE(shown, pages);
    // The text shows on the sheets, not only the guides: the title, and the
    // last recipe with the page's head and foot.
    QVERIFY2(titleInk > 20, qPrintable(QString::number(titleInk)));
    QVERIFY2(lastInk > 20, qPrintable(QString::number(lastInk)));
    QCOMPARE(PdfInfo(path, QStringLiteral("Pages")).toInt(), pages);
}

// The book exported as PDF comes out on the paper it prints on: the one
// the application's printer has from page setup.
void TestRecipePrint::bookComesOnThePrintersPaper()
{
    RcpBook& book = *m_doc->m_books.InsertNew(nullptr, false);
    book.m_strName = QStringLiteral("Супы");
    book.m_recipes.InsertNew(nullptr, false)->m_strName = QStringLiteral("Щи");
    m_doc->ResetRecords();
    // Set on the printer directly, as page setup would. A5 differs from the Letter paper init
    // sets, so a default would show up.
    GetAppPrinter().setPageSize(QPageSize(QPageSize::A5));

    const QString exported = PdfPath(QStringLiteral("book-exported"));
    WhenModal([exported](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        dialog->selectFile(exported);
        // QFileDialog has accept() protected, while QDialog's is public, so it is called through
        // the base class.
        static_cast<QDialog*>(dialog)->accept();
    });
    QVERIFY(CommandRouter::Execute(ID_EXPORT_PDF, TreeRoute(m_frames[0].get())));
    // The file may be finished after the command has returned. The expression makes a new
    // QFileInfo at each try, so the size is not a remembered one.
    QTRY_VERIFY(QFileInfo(exported).size() > 0);

    const QString printed = PdfPath(QStringLiteral("book-printed"));
    PrintToFileFromDialog(printed);
    QVERIFY(CommandRouter::Execute(ID_PRINT_BOOK, TreeRoute(m_frames[0].get())));

    const QString paper = PdfInfo(printed, QStringLiteral("Page size"));
    QVERIFY2(paper.contains(QStringLiteral("(A5)")), qPrintable(paper));
    // The printed file is known to be A5 by now, so being equal to it is enough for the exported
    // one.
    QCOMPARE(PdfInfo(exported, QStringLiteral("Page size")), paper);
}

// Landscape chosen in page setup: the printout comes out on landscape
// sheets, and the preview shows the same sheets, the guides on them.
void TestRecipePrint::previewFollowsLandscape()
{
    Show(QStringLiteral("Щи"), QStringLiteral("капуста"), QStringLiteral("варить"), QString());
    CRecipeView* pane = m_frames[0]->GetRecipePane();
    bool landscapeOffered = false;
    WhenModal([&](QWidget* modal) {
        // If the button is missing, the dialog is still accepted so that the call returns, and the
        // check of landscapeOffered fails.
        if (auto* landscape = modal->findChild<QRadioButton*>(QStringLiteral("landscape"))) {
            landscapeOffered = true;
            landscape->click();
        }
        static_cast<QDialog*>(modal)->accept();
    });
    pane->OnPageSetup();
    QVERIFY(landscapeOffered);
    const QString path = PdfPath(QStringLiteral("landscape"));
    GetAppPrinter().setOutputFileName(path);
    pane->OnFilePrintDirect();
    // Letter paper with its sides exchanged: 11 inches are 792 points across, 8.5 inches are 612
    // down.
    QCOMPARE(PdfInfo(path, QStringLiteral("Page size")).left(10), QStringLiteral("792 x 612 "));

    QSize sheet;
    QImage shot;
    WhenModal([&](QWidget* modal) {
        auto* preview = qobject_cast<PrintPreviewDialog*>(modal);
        if (!preview) {
            modal->close();
            return;
        }
        auto* view = preview->findChild<PreviewPageView*>();
        QVERIFY(view);
        const QRect rect = view->SheetRect(0);
        sheet = rect.size();
        // Grabs the sheet's part of the view alone, so the image starts at the corner of the sheet
        // and a distance in it can be set against the paper's inches.
        shot = view->grab(rect).toImage();
        QTest::keyClick(preview, Qt::Key_Escape);
    });
    pane->OnFilePrintPreview();
    // 11 by 8.5 inches, wider than high.
    QVERIFY2(qAbs(double(sheet.width()) / sheet.height() - 792.0 / 612.0) < 0.01,
             qPrintable(QStringLiteral("%1 x %2").arg(sheet.width()).arg(sheet.height())));
    // The top margin's guide runs across the whole sheet, 1 inch of its 8.5
    // down.
    const int guideY = qRound(shot.height() * 1.0 / 8.5);
    // Rounding may put the guide a pixel or two off, so the darkest of five rows counts. On a
    // sheet 340 pixels high the guide is expected at row 40, and rows 38 to 42 are looked at.
    int dark = 0;
    for (int y = guideY - 2; y <= guideY + 2; ++y) {
        int row = 0;
        for (int x = 0; x < shot.width(); ++x)
            row += qGray(shot.pixel(x, y)) < 160;
        dark = qMax(dark, row);
    }
    QVERIFY2(dark > shot.width() / 4, qPrintable(QString::number(dark)));
}

// A range that goes past the end stops at the last page, so 3 to 99 gives 3 and 4. Two copies of
// pages 1 and 2 come out as 1 2 1 2 when collated and as 1 1 2 2 when not.
void TestRecipePrint::pageRangesAndCopies_data()
{
    QTest::addColumn<int>("from"); // 0: all pages
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    QTest::addColumn<QList<int>>("pages"); // the pages of the text, as they come out
    QTest::newRow("all") << 0 << 0 << 1 << false << QList<int>{1, 2, 3, 4};
    QTest::newRow("two and three") << 2 << 3 << 1 << false << QList<int>{2, 3};
    QTest::newRow("range past the end") << 3 << 99 << 1 << false << QList<int>{3, 4};
    QTest::newRow("collated copies") << 1 << 2 << 2 << true << QList<int>{1, 2, 1, 2};
    QTest::newRow("uncollated copies") << 1 << 2 << 2 << false << QList<int>{1, 1, 2, 2};
}

void TestRecipePrint::pageRangesAndCopies()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(QList<int>, pages);
    QStringList lines;
    for (int i = 0; i < 150; ++i)
        lines << QStringLiteral("строка %1").arg(i);
    Show(QStringLiteral("Борщ"), QString(), lines.join(QStringLiteral("\r\n")), QString());
    QPrinter& printer = GetAppPrinter();
    const QString path = PdfPath(QStringLiteral("range"));
    printer.setOutputFileName(path);
    // from is 0 in the row that prints everything; the range set below does not count then.
    printer.setPrintRange(from ? QPrinter::PageRange : QPrinter::AllPages);
    printer.setFromTo(from, to);
    printer.setCopyCount(copies);
    printer.setCollateCopies(collate);
    // Made from the same document, printer and margins that are printed, so that its page starts
    // can serve as the expected result.
    const RecipePager pager(*m_frames[0]->GetRecipePane()->document(), printer, QMargins(1800, 1440, 1800, 1440));
    QCOMPARE(pager.PageCount(), 4);
    QVERIFY(RecipePrinting::PrintPages(printer, pager));

    // Each printed sheet is known by its first line.
    QStringList firstLines;
    // value(0) gives an empty string for a page without text, which then fails the comparison and
    // not the access.
    for (int page = 1; page <= PdfPages(path); ++page)
        firstLines << PdfLines(path, page).value(0);
    QStringList expected;
    for (int page : pages) {
        // Pages in the table count from 1, the pager's from 0. The lines are short enough to fill
        // one paragraph each, so the paragraph at a page's start is its first printed line.
        const int start = pager.PageStart(page - 1);
        expected << m_frames[0]->GetRecipePane()->document()->findBlock(start).text();
    }
    QCOMPARE(firstLines, expected);
}

// Menu 111 of the frame's recipe pane: Modify goes to the tree through the
// frame, and is grayed while the tree has nothing selected.
void TestRecipePrint::recipeMenuThroughTheFrame()
{
    Show(QStringLiteral("Щи"), QStringLiteral("капуста"), QStringLiteral("варить"), QString());
    CRecipeView* pane = m_frames[0]->GetRecipePane();
    QVERIFY(QTest::qWaitForWindowExposed(m_frames[0].get()));
    QStringList states;
    // The menu runs its own event loop inside sendEvent, so the timer is started first and reads
    // the menu from within that loop. Closing the popup lets sendEvent return. If no menu comes
    // up, states stays empty and the comparison fails.
    QTimer::singleShot(50, [&states] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            for (QAction* action : popup->actions())
                if (!action->isSeparator())
                    states << QStringLiteral("%1 %2").arg(action->text().remove(QLatin1Char('&')), action->isEnabled() ? "on" : "off");
            popup->close();
        }
    });
    // Opened as if by the menu key, so no place under the mouse is involved.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(-1, -1), QPoint(-1, -1));
    QApplication::sendEvent(pane, &event);
    QCOMPARE(states, (QStringList{"Копировать off", "Выбрать всё on", "Модифицировать... off",
                                  "Добавить в список покупок off", "Добавить фото... on", "Вставить фото off"}));
}

// The shown recipe's text reaches the system clipboard from the tree pane's
// Copy text and, with the recipe pane active, from the Edit menu's Copy.
void TestRecipePrint::copyRecipeTextThroughTheFrame()
{
    Show(QStringLiteral("Щи"), QStringLiteral("капуста, 1\u00A0кг"), QStringLiteral("варить"), QString());
    CChildFrame* frame = m_frames[0].get();
    // Without notes the method's blank line ends the text; the no-break
    // space stays one.
    const QString shown = QStringLiteral("ЩИ\n\nкапуста, 1\u00A0кг\n\nварить\n\n");
    // Another text goes in first, so that a command which copies nothing cannot pass on what the
    // clipboard held before. The same is done before the second command, as the first has left the
    // expected text there.
    QApplication::clipboard()->setText(QStringLiteral("прежнее"));
    QVERIFY(CommandRouter::Execute(ID_COPY_RECIPE_TEXT, TreeRoute(frame)));
    QCOMPARE(QApplication::clipboard()->text(), shown);

    QApplication::clipboard()->setText(QStringLiteral("прежнее"));
    // Here the recipe pane comes first in the route, as when it has the focus. Nothing is selected
    // in it, and the whole recipe is copied.
    const CommandRouter::Route recipeActive{frame->GetRecipePane(), m_doc.get(), frame};
    QVERIFY(CommandRouter::Execute(ID_COPY_ITEM, recipeActive));
    QCOMPARE(QApplication::clipboard()->text(), shown);
}

// Supplies main(); the moc output follows because the test class is declared in this .cpp file.
QTEST_MAIN(TestRecipePrint)
#include "tst_recipe_print.moc"
