/*
 * Runs the real application object against a temporary settings directory and drives its Options
 * sheet through the actual widgets. A test arms a callback for the next modal dialog and then
 * issues the command or click that opens it, so font and colour dialogs nest inside the sheet's
 * own callback. After the sheet closes, results are read from three places: the global
 * AppSettings, the panes of the open windows, and the ini file. The application is built anew for
 * each test, while the temporary directory and the global settings object last for the whole run.
 */
#include "settings/AppSettings.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "settings/SettingsStore.h"
#include "app/TarvelApp.h"
#include "document/TarvelDoc.h"
#include "storage/CollectionFile.h"
#include "options/DlgSettings.h"
#include "options/FontDialog.h"
#include "recipeview/RecipeView.h"
#include "res/CommandIds.h"
#include "tree/LeftView.h"
#include "ModalDriver.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QtTest>

// The Options command in the running application: every pane of every open
// collection follows the sheet, and the choices outlive the run.
class TestOptionsShell : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs initTestCase once, then init and cleanup around every test, and around every
    // data row of a data-driven one. They must stay private slots under these names to be found.
    void initTestCase();
    void init();
    void cleanup();

    void optionsRunsWithoutCollection();
    void everyPaneFollowsOk();
    void cancelAfterApplyKeepsApplied();
    void choicesAreKeptForTheNextStart();
    // Paired by name: the _data slot supplies the rows and the slot without the suffix runs once
    // per row.
    void unchangedFontDialogKeepsTheStyle_data();
    void unchangedFontDialogKeepsTheStyle();

private:
    // Two collections of one recipe each, the first in two windows, every
    // window showing its collection's recipe.
    void OpenTwoCollections();
    std::vector<CChildFrame*> Frames() const;
    // Runs Options and hands the sheet to the callback, which closes it.
    void RunOptions(std::function<void(CDlgSettings*)> drive);

    // Declared before m_app so that it is destroyed after it; the directory holds the settings and
    // collection files the application uses.
    QTemporaryDir m_dir;
    std::unique_ptr<CTarvelApp> m_app;
};

namespace {

// The callback must be armed before the click, because the click does not return until the font
// dialog has closed. The colour is a COLORREF with red in the low byte, so 0x0000FF is pure red
// and 0x800000 is dark blue. Font and colour are captured by value.
void ChooseFont(QWidget* page, const char* button, const QFont& font, COLORREF color)
{
    WhenModal([font, color](QWidget* modal) {
        auto* dlg = qobject_cast<CFontDialog*>(modal);
        QVERIFY(dlg);
        dlg->SetCurrentFont(font);
        dlg->SetColor(color);
        dlg->accept();
    });
    page->findChild<QPushButton*>(QString::fromLatin1(button))->click();
}

// Selects the chosen-background option before opening the colour dialog, since a colour alone is
// only half the choice: the settings hold a default flag beside the colour.
void ChooseBackground(QWidget* page, const QColor& color)
{
    page->findChild<QRadioButton*>(QStringLiteral("chosenBackground"))->click();
    WhenModal([color](QWidget* modal) {
        auto* dlg = qobject_cast<QColorDialog*>(modal);
        QVERIFY(dlg);
        dlg->setCurrentColor(color);
        dlg->accept();
    });
    page->findChild<QPushButton*>(QStringLiteral("colorButton"))->click();
}

// The sheet must have a button box containing the requested standard button, because button()
// returns null for one that is absent.
void Press(CDlgSettings* sheet, QDialogButtonBox::StandardButton which)
{
    sheet->findChild<QDialogButtonBox*>()->button(which)->click();
}

QFont Font(const QString& family, int points, QFont::Weight weight)
{
    QFont font(family);
    font.setPointSize(points);
    font.setWeight(weight);
    return font;
}

// Reads the first fragment of the first block, so the document must start with text. In the recipe
// pane that text is the recipe's name, which is how the tests see the name font.
QTextCharFormat FirstCharacterFormat(const QTextDocument* doc)
{
    return doc->begin().begin().fragment().charFormat();
}

} // namespace

void TestOptionsShell::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Redirects user-scope ini settings away from the real user's configuration. This has to
    // happen before the first init() starts an application that reads them.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
}

void TestOptionsShell::init()
{
    m_app = std::make_unique<CTarvelApp>();
    QVERIFY(m_app->InitInstance({}));
}

void TestOptionsShell::cleanup()
{
    // A test that drops m_app itself and stops before starting another leaves nothing to shut down
    // here.
    if (!m_app)
        return;
    // The documents are marked unmodified first, so the exit that follows finds no unsaved
    // changes.
    for (const auto& doc : m_app->GetDocuments())
        doc->SetModifiedFlag(false);
    m_app->OnAppExit();
    m_app.reset();
}

void TestOptionsShell::OpenTwoCollections()
{
    // Each collection is written to disk and opened through the application, as a user's file
    // would be. The paths are the same in every test, so a later test writes its files over the
    // earlier ones.
    for (const QString& name : {QStringLiteral("first"), QStringLiteral("second")}) {
        RcpBookList books;
        RcpBookNode* book = books.InsertNew(nullptr, false);
        book->m_strName = name;
        RecipeNode* recipe = book->m_recipes.InsertNew(nullptr, false);
        recipe->m_strName = name + QStringLiteral(" soup");
        recipe->m_strIngredients = QStringLiteral("water");
        const QString path = m_dir.filePath(name + QStringLiteral(".tvl"));
        WriteCollectionFile(path, books);
        CTarvelDoc* doc = m_app->OpenDocumentFile(path);
        QVERIFY(doc);
        // The current recipe is set directly on the document, so the views have to be told to
        // refresh. The null sender means that no view is left out.
        doc->m_pCurRecipe = doc->m_books.m_pHead->m_recipes.m_pHead;
        doc->UpdateAllViews(nullptr);
    }
    // The second window goes to the first collection only: two windows there plus one for the
    // other collection gives the three checked below.
    m_app->CreateFrame(m_app->GetDocuments().front().get());
    QCOMPARE(Frames().size(), size_t(3));
}

std::vector<CChildFrame*> TestOptionsShell::Frames() const
{
    std::vector<CChildFrame*> frames;
    // Collected afresh on every call, grouped by document. The pointers are borrowed from the
    // application and are good only while those windows exist.
    for (const auto& doc : m_app->GetDocuments())
        for (CChildFrame* frame : m_app->FramesOf(doc.get()))
            frames.push_back(frame);
    return frames;
}

void TestOptionsShell::RunOptions(std::function<void(CDlgSettings*)> drive)
{
    // Capturing this local by reference works because the command returns only after the sheet is
    // closed. The flag is set after the type check, so it stays false if no dialog appeared or a
    // different one did.
    bool driven = false;
    WhenModal([drive, &driven](QWidget* modal) {
        auto* sheet = qobject_cast<CDlgSettings*>(modal);
        QVERIFY(sheet);
        driven = true;
        drive(sheet);
        // A failed check inside drive returns early and leaves the sheet open; rejecting it lets
        // the blocked command return.
        if (sheet->isVisible())
            sheet->reject();
    });
    CMainFrame* main = m_app->GetMainFrame();
    QVERIFY(main->ExecuteCommand(ID_OPTIONS));
    QVERIFY(driven);
}

void TestOptionsShell::optionsRunsWithoutCollection()
{
    // Starting with empty arguments opens no collection, which is the precondition for this test.
    QVERIFY(m_app->GetDocuments().empty());
    QVERIFY(m_app->GetMainFrame()->CommandState(ID_OPTIONS).m_bEnabled);
    RunOptions([](CDlgSettings* sheet) {
        QCOMPARE(sheet->windowTitle(), QStringLiteral("Options"));
        QCOMPARE(sheet->findChild<QTabWidget*>()->currentIndex(), 0);
        QVERIFY(sheet->isModal());
        sheet->findChild<QTabWidget*>()->setCurrentIndex(1);
        // Font heights are stored in twentieths of a point, so 15 points must come out as 300.
        ChooseFont(&sheet->m_pageRecipe, "methodFontButton", Font("DejaVu Sans", 15, QFont::Bold), 0x0000FF);
        Press(sheet, QDialogButtonBox::Ok);
    });
    // Stored with nothing open; a collection opened later shows it.
    QCOMPARE(GetAppSettings().m_fontMethod.cf.yHeight, 300);
    QVERIFY(!GetAppSettings().m_fontMethod.bEmpty);
}

void TestOptionsShell::everyPaneFollowsOk()
{
    OpenTwoCollections();
    RunOptions([](CDlgSettings* sheet) {
        ChooseFont(&sheet->m_pageTree, "labelFontButton", Font("DejaVu Sans Mono", 13, QFont::Bold), 0x800000);
        sheet->findChild<QTabWidget*>()->setCurrentIndex(1);
        ChooseFont(&sheet->m_pageRecipe, "nameFontButton", Font("DejaVu Sans", 24, QFont::Bold), 0x0000FF);
        ChooseBackground(&sheet->m_pageRecipe, QColor(0xFF, 0xF0, 0xC0));
        Press(sheet, QDialogButtonBox::Ok);
    });

    const AppSettings& settings = GetAppSettings();
    QCOMPARE(settings.m_fontTreeLabel.cf.szFaceName, QStringLiteral("DejaVu Sans Mono"));
    for (CChildFrame* frame : Frames()) {
        CLeftView* tree = frame->GetTreePane();
        // Compares with the application's own conversion first, then with literal values, so that
        // a mistake in the conversion cannot hide by appearing on both sides.
        QCOMPARE(tree->font(), MakeDisplayFont(settings.m_fontTreeLabel));
        QCOMPARE(tree->font().family(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(tree->palette().color(QPalette::Text), QColor(0, 0, 0x80));

        CRecipeView* recipe = frame->GetRecipePane();
        QCOMPARE(recipe->palette().color(QPalette::Base), QColor(0xFF, 0xF0, 0xC0));
        const QTextCharFormat name = FirstCharacterFormat(recipe->document());
        // value(0) yields an empty string when no family is set, so the comparison fails cleanly
        // instead of indexing an empty list.
        QCOMPARE(name.fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Sans"));
        QCOMPARE(name.fontPointSize(), 24.0);
        QCOMPARE(name.fontWeight(), int(QFont::Bold));
        QCOMPARE(name.foreground().color(), QColor(255, 0, 0));
        // The match is case-sensitive and the stored name ends in "soup", so the capitals must be
        // in the document's text itself, not merely a display effect of the font.
        QVERIFY(recipe->toPlainText().contains(QStringLiteral("SOUP")));
    }
}

void TestOptionsShell::cancelAfterApplyKeepsApplied()
{
    OpenTwoCollections();
    // A copy, because the global object it is compared with later can change while the sheet is
    // open.
    const RcpFont noteBefore = GetAppSettings().m_fontNote;
    RunOptions([](CDlgSettings* sheet) {
        sheet->findChild<QTabWidget*>()->setCurrentIndex(1);
        ChooseFont(&sheet->m_pageRecipe, "nameFontButton", Font("DejaVu Serif", 19, QFont::Normal), 0x008000);
        Press(sheet, QDialogButtonBox::Apply);
        // These two choices come after Apply and must vanish with Cancel. One touches a font Apply
        // never changed, the other a font it did, so both kinds of rollback are covered.
        ChooseFont(&sheet->m_pageRecipe, "notesFontButton", Font("DejaVu Sans", 30, QFont::Bold), 0x0000FF);
        ChooseFont(&sheet->m_pageRecipe, "nameFontButton", Font("DejaVu Sans", 30, QFont::Bold), 0x0000FF);
        Press(sheet, QDialogButtonBox::Cancel);
    });

    const AppSettings& settings = GetAppSettings();
    // 19 points times 20 is 380, the applied size; 600 would mean the cancelled 30 points had got
    // through.
    QCOMPARE(settings.m_fontName.cf.yHeight, 380);
    QCOMPARE(settings.m_fontName.cf.szFaceName, QStringLiteral("DejaVu Serif"));
    QCOMPARE(settings.m_fontNote.cf, noteBefore.cf);
    QCOMPARE(settings.m_fontNote.bEmpty, noteBefore.bEmpty);
    for (CChildFrame* frame : Frames()) {
        const QTextCharFormat name = FirstCharacterFormat(frame->GetRecipePane()->document());
        QCOMPARE(name.fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Serif"));
        QCOMPARE(name.fontPointSize(), 19.0);
        QCOMPARE(name.foreground().color(), QColor(0, 0x80, 0));
    }
}

void TestOptionsShell::choicesAreKeptForTheNextStart()
{
    RunOptions([](CDlgSettings* sheet) {
        ChooseFont(&sheet->m_pageTree, "labelFontButton", Font("DejaVu Serif", 11, QFont::Normal), 0x808000);
        sheet->findChild<QTabWidget*>()->setCurrentIndex(1);
        ChooseFont(&sheet->m_pageRecipe, "ingredientsFontButton", Font("DejaVu Sans", 12, QFont::Bold), 0x000080);
        ChooseBackground(&sheet->m_pageRecipe, QColor(0x10, 0x20, 0x30));
        Press(sheet, QDialogButtonBox::Ok);
    });
    // Must be a copy: the global settings are reset below, and a reference would then compare the
    // new values with themselves.
    const AppSettings chosen = GetAppSettings();
    QVERIFY(!chosen.m_fontIngredients.bEmpty);
    // The full shutdown runs before the ini file is opened, so the file is checked as a finished
    // run leaves it.
    QVERIFY(m_app->OnAppExit());
    m_app->ExitInstance();
    m_app.reset();
    {
        QSettings reg(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Morvane Software"),
                      QStringLiteral("Tarvel"));
        // The flags are stored as numbers and compared as text; "0" under Empty means a font has
        // been chosen.
        QCOMPARE(reg.value("Settings/Recipe View/Ingredients Font/Empty").toString(), QStringLiteral("0"));
        QCOMPARE(reg.value("Settings/Recipe View/Ingredients Font/FaceName").toString(), QStringLiteral("DejaVu Sans"));
        QCOMPARE(reg.value("Settings/Tree View/Label Font/Empty").toString(), QStringLiteral("0"));
        QCOMPARE(reg.value("Settings/Recipe View/Background/Default").toString(), QStringLiteral("0"));
    }

    // The next start reads them all back.
    GetAppSettings() = AppSettings();
    // The settings object outlives the application, so without the reset above the old values
    // would still be in memory and the test would pass without reading anything. The application
    // started here is the one cleanup() later closes.
    init();
    // Every field comes back; the mask is the one every read font gets.
    const AppSettings& back = GetAppSettings();
    CHARFORMAT ingredients = chosen.m_fontIngredients.cf;
    CHARFORMAT label = chosen.m_fontTreeLabel.cf;
    ingredients.dwMask = label.dwMask = 0xF800001F;
    QCOMPARE(back.m_fontIngredients.cf, ingredients);
    QVERIFY(!back.m_fontIngredients.bEmpty);
    QCOMPARE(back.m_fontTreeLabel.cf, label);
    QVERIFY(!back.m_fontTreeLabel.bEmpty);
    // Red 0x10 goes in the low byte, green 0x20 next and blue 0x30 above, giving 0x302010.
    QCOMPARE(back.m_crBackground, 0x302010u);
    QVERIFY(!back.m_bDefaultBackground);
}

void TestOptionsShell::unchangedFontDialogKeepsTheStyle_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::newRow("bold") << "DejaVu Sans" << true << false;
    QTest::newRow("bold italic") << "DejaVu Serif" << true << true;
    // DejaVu Sans names its slanted faces Oblique, so the italic flag has to survive without a
    // style called Italic to match.
    QTest::newRow("italic, a family whose slant is oblique") << "DejaVu Sans" << false << true;
    QTest::newRow("regular") << "DejaVu Sans Mono" << false << false;
}

// The font dialog opens on the font chosen before, in the interface's
// language; OK without a change keeps its style.
void TestOptionsShell::unchangedFontDialogKeepsTheStyle()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    // A reference into the live settings, written after init() has loaded them and before the
    // sheet opens. The height of 280 is 14 points.
    CHARFORMAT& cf = GetAppSettings().m_fontMethod.cf;
    cf.szFaceName = family;
    cf.yHeight = 280;
    cf.dwEffects = (bold ? CFE_BOLD : 0u) | (italic ? CFE_ITALIC : 0u);
    GetAppSettings().m_fontMethod.bEmpty = false;
    RunOptions([](CDlgSettings* sheet) {
        sheet->findChild<QTabWidget*>()->setCurrentIndex(1);
        WhenModal([](QWidget* modal) {
            QVERIFY(qobject_cast<CFontDialog*>(modal));
            // Accepts without touching any control, so whatever comes back is what the dialog made
            // of the font it was given.
            static_cast<QDialog*>(modal)->accept();
        });
        sheet->m_pageRecipe.findChild<QPushButton*>(QStringLiteral("methodFontButton"))->click();
        Press(sheet, QDialogButtonBox::Ok);
    });
    QCOMPARE(GetAppSettings().m_fontMethod.cf.szFaceName, family);
    // Masked to a single bit, so other effect flags do not influence the result.
    QCOMPARE(bool(GetAppSettings().m_fontMethod.cf.dwEffects & CFE_BOLD), bold);
    QCOMPARE(bool(GetAppSettings().m_fontMethod.cf.dwEffects & CFE_ITALIC), italic);
}

// Supplies the main function and the QApplication, which outlives every application object the
// tests create. The moc include below is needed because the Q_OBJECT class is defined in a source
// file.
QTEST_MAIN(TestOptionsShell)
#include "tst_options_shell.moc"
