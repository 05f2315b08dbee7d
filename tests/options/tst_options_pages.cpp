/*
 * Drives the Options sheet through its own widgets and compares three things: the page copies, the
 * shared m_settings, and a count of refresh calls. A test seeds m_settings first, then opens the
 * sheet, which gets those settings and a callback that bumps the counter. Font and colour dialogs
 * are modal, so a test arms the answer with WhenModal before it clicks the button that opens one,
 * and checks the result once the click returns. Values move from settings to page copy on opening,
 * from dialog to copy on accept, and back to settings on OK or Apply.
 */
#include "settings/AppSettings.h"
#include "options/DlgSettings.h"
#include "options/FontDialog.h"
#include "res/Icons.h"
#include "ModalDriver.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>
#include <QCheckBox>
#include <QtTest>

// The Options sheet and its two pages on their own, with a counter in place
// of the open collections; the font and colour dialogs answered as a user would.
class TestOptionsPages : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and again before each data row, so no row sees
    // the settings or the count left by another.
    void init();

    void sheetOpensOnTreePageAndMakesPagesWhenShown();
    void cancelWritesNothing();
    void okAppliesEveryShownPageAndRefreshes_data();
    void okAppliesEveryShownPageAndRefreshes();
    void applyThenCancelKeepsWhatWasApplied();

    void sampleTree();
    void sampleShowsStoredFont();
    void emptyFontKeepsPageFontAndDialogStartsThere();
    void labelFontChoice();
    void fontDialogKeys_data();
    void fontDialogKeys();

    void previewShowsSectionsInTheirFonts();
    void sectionFontButtons_data();
    void sectionFontButtons();
    void backgroundChoice();

    void savePage_data();
    void savePage();

private:
    // The sheet shown as the main frame shows it, but not modal here.
    CDlgSettings* OpenSheet();
    void Press(QDialogButtonBox::StandardButton which);

    // Must stay declared before m_sheet. Members are destroyed in reverse order, so the sheet,
    // which writes into these settings, goes first.
    AppSettings m_settings;
    // Raised by the callback handed to the sheet. It tells how often the open collections would
    // have been shown again.
    int m_nRefreshes = 0;
    // Owns the sheet even after OK or Cancel has hidden it, so a test can still read its pages and
    // result afterwards.
    std::unique_ptr<CDlgSettings> m_sheet;
};

namespace {

// What a font dialog held at the moment it came up, before the answer changed it. The start colour
// 0xFFFFFFFF matches no colour the tests expect, so a comparison with black (0) cannot pass unless
// the dialog was really read.
struct FontSeen {
    QFont start;
    COLORREF color = 0xFFFFFFFF;
    bool shown = false;
};

// Answers the next font dialog: with this font and colour, or cancelled when
// the font is null. Records what the dialog opened with.
void AnswerFontDialog(const QFont& font, COLORREF color, FontSeen* seen = nullptr)
{
    // The font and colour are captured by value because the lambda runs after this helper has
    // returned. The seen pointer is kept as it is, so its target must live until the click that
    // opens the dialog is over.
    WhenModal([font, color, seen](QWidget* modal) {
        auto* dlg = qobject_cast<CFontDialog*>(modal);
        QVERIFY(dlg);
        auto* chooser = dlg->findChild<QFontDialog*>();
        QVERIFY(chooser);
        // Has to come before the new font and colour are set below, or it would record the answer
        // instead of the starting state.
        if (seen) {
            seen->start = chooser->currentFont();
            seen->color = dlg->GetColor();
            seen->shown = true;
        }
        // A default QFont is the signal to cancel. A test therefore cannot choose a font that
        // compares equal to the default one through this helper.
        if (font == QFont()) {
            dlg->reject();
            return;
        }
        // The face, size and style go to the toolkit's chooser inside the dialog, while the colour
        // is a property of the enclosing dialog. Both have to be set before accept().
        chooser->setCurrentFont(font);
        dlg->SetColor(color);
        dlg->accept();
    });
}

// Answers the next colour dialog with this colour (an invalid one cancels).
void AnswerColorDialog(const QColor& color, QColor* startSeen = nullptr)
{
    // Works like the font helper: the colour is copied into the lambda, and startSeen must point
    // to something that outlives the click.
    WhenModal([color, startSeen](QWidget* modal) {
        auto* dlg = qobject_cast<QColorDialog*>(modal);
        QVERIFY(dlg);
        // Read before setCurrentColor, so it reports the colour the page passed in and not the
        // answer.
        if (startSeen)
            *startSeen = dlg->currentColor();
        if (!color.isValid()) {
            dlg->reject();
            return;
        }
        dlg->setCurrentColor(color);
        dlg->accept();
    });
}

// Builds a font as a user would pick it, in whole points. The stored form counts twentieths of a
// point, so 14 here is expected as a yHeight of 280.
QFont DialogFont(const QString& family, int points, QFont::Weight weight = QFont::Normal, bool italic = false)
{
    QFont font(family);
    font.setPointSize(points);
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

// Builds a font as the settings keep it. The height is in twips, 20 to a point, so 200 is 10
// points. The colour is a COLORREF with red in the lowest byte, so 0x0000FF is red and not blue.
// The empty flag is separate from the format: a font may carry a full face, size and colour and
// still count as empty.
RcpFont StoredFont(const QString& face, qint32 twips, quint32 effects, COLORREF color, bool empty = false)
{
    RcpFont font;
    font.cf.dwMask = 0xF800001F;
    font.cf.dwEffects = effects;
    font.cf.yHeight = twips;
    font.cf.crTextColor = color;
    font.cf.bCharSet = 204;
    font.cf.szFaceName = face;
    font.bEmpty = empty;
    return font;
}

// The format of the character at a position; a paragraph break's format is
// what the next block reports as its block character format.
QTextCharFormat FormatAt(const QTextDocument* doc, int pos)
{
    // A block's length counts its closing paragraph break, so the break sits at position + length
    // - 1. For "Name" at position 0 the length is 5 and the break is at 4, which lies in no text
    // fragment and needs the branch below.
    const QTextBlock block = doc->findBlock(pos);
    if (pos == block.position() + block.length() - 1)
        return block.next().charFormat();
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().contains(pos))
            return it.fragment().charFormat();
    // Reached when no fragment holds the position. The default format has no family and no size,
    // so comparisons with a real font fail.
    return {};
}

// Looks the button up by object name among the page's descendants and gives null when there is
// none. Renaming a button in a page breaks these tests even if its text stays the same.
QPushButton* Button(QWidget* page, const char* name)
{
    return page->findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

void TestOptionsPages::init()
{
    // The old sheet goes first, so none is alive while the settings it was given are replaced.
    m_sheet.reset();
    m_settings = AppSettings();
    // Gives the five fonts a known face and 10 points, but marked empty. A test can then tell a
    // real choice by bEmpty turning false and by the face changing.
    for (RcpFont* f : {&m_settings.m_fontName, &m_settings.m_fontIngredients, &m_settings.m_fontMethod,
                       &m_settings.m_fontNote, &m_settings.m_fontTreeLabel})
        *f = StoredFont(QStringLiteral("DejaVu Serif"), 200, 0, 0, true);
    m_settings.m_crBackground = 0xFFFFFF;
    m_settings.m_bDefaultBackground = true;
    m_nRefreshes = 0;
}

// Makes a new sheet over m_settings, so a test must seed the settings before calling this. The
// pointer stays owned by m_sheet and is good until the next call or the next init().
CDlgSettings* TestOptionsPages::OpenSheet()
{
    m_sheet = std::make_unique<CDlgSettings>(QStringLiteral("Options"), nullptr, 0, m_settings,
                                             [this] { ++m_nRefreshes; });
    // show() returns at once where exec() would block, so the test can go on to work the sheet
    // itself.
    m_sheet->show();
    return m_sheet.get();
}

// The click runs its handlers before it returns, so the settings, the counter and the sheet's
// visibility can be checked on the next line.
void TestOptionsPages::Press(QDialogButtonBox::StandardButton which)
{
    m_sheet->findChild<QDialogButtonBox*>()->button(which)->click();
}

void TestOptionsPages::sheetOpensOnTreePageAndMakesPagesWhenShown()
{
    CDlgSettings* sheet = OpenSheet();
    auto* tabs = sheet->findChild<QTabWidget*>();
    QCOMPARE(sheet->windowTitle(), QStringLiteral("Options"));
    QCOMPARE(tabs->count(), 3);
    // The mnemonic marker is removed so that moving a shortcut to another letter does not break
    // the title check.
    QCOMPARE(tabs->tabText(0).remove(QLatin1Char('&')), QStringLiteral("Настройка просмотра списка рецептов"));
    QCOMPARE(tabs->tabText(1).remove(QLatin1Char('&')), QStringLiteral("Настройка просмотра рецепта"));
    QCOMPARE(tabs->tabText(2).remove(QLatin1Char('&')), QStringLiteral("Сохранение"));
    QCOMPARE(tabs->currentIndex(), 0);
    // The page of the first tab exists as soon as the sheet opens. The recipe page gets its window
    // and preview when its tab is first selected, which is also why OK can skip it when it was
    // never shown.
    QVERIFY(sheet->m_pageTree.HasWindow());
    QVERIFY(!sheet->m_pageRecipe.HasWindow());
    QVERIFY(!sheet->m_pageRecipe.GetPreview());
    QVERIFY(!sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply)->isEnabled());

    // Selecting the tab is what creates the recipe page, so its buttons cannot be looked up
    // earlier.
    tabs->setCurrentIndex(1);
    QVERIFY(sheet->m_pageRecipe.HasWindow());
    // Changes survive going to the other tab and back.
    sheet->m_pageRecipe.findChild<QRadioButton*>(QStringLiteral("chosenBackground"))->click();
    tabs->setCurrentIndex(0);
    tabs->setCurrentIndex(1);
    QVERIFY(!sheet->m_pageRecipe.GetDefaultBackgroundCopy());
    QVERIFY(sheet->m_pageRecipe.findChild<QRadioButton*>(QStringLiteral("chosenBackground"))->isChecked());
}

void TestOptionsPages::cancelWritesNothing()
{
    // A copy by value, so it keeps the old state whatever the sheet writes into m_settings.
    const AppSettings before = m_settings;
    CDlgSettings* sheet = OpenSheet();
    AnswerFontDialog(DialogFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold), 0x0000FF);
    Button(&sheet->m_pageTree, "labelFontButton")->click();
    sheet->findChild<QTabWidget*>()->setCurrentIndex(1);
    AnswerFontDialog(DialogFont(QStringLiteral("DejaVu Sans"), 20), 0x0000FF);
    Button(&sheet->m_pageRecipe, "nameFontButton")->click();
    // Proves that the dialog's answer did reach the page copy. Without this the unchanged settings
    // below could just mean that nothing had been chosen.
    QVERIFY(!sheet->m_pageRecipe.GetFontCopy(RecipeRendering::Name).bEmpty);

    Press(QDialogButtonBox::Cancel);
    QVERIFY(!sheet->isVisible());
    QCOMPARE(m_nRefreshes, 0);
    QCOMPARE(m_settings.m_fontTreeLabel.cf, before.m_fontTreeLabel.cf);
    QVERIFY(m_settings.m_fontTreeLabel.bEmpty);
    QCOMPARE(m_settings.m_fontName.cf, before.m_fontName.cf);
    QVERIFY(m_settings.m_fontName.bEmpty);
}

void TestOptionsPages::okAppliesEveryShownPageAndRefreshes_data()
{
    QTest::addColumn<bool>("showRecipePage");
    QTest::addColumn<int>("refreshes");
    // The expected count equals the number of pages shown: the tree page alone gives 1, and
    // visiting the recipe tab as well gives 2.
    QTest::newRow("tree page only") << false << 1;
    QTest::newRow("both pages") << true << 2;
}

void TestOptionsPages::okAppliesEveryShownPageAndRefreshes()
{
    QFETCH(bool, showRecipePage);
    QFETCH(int, refreshes);

    // A font that is in use, unlike the empty ones from init(). It must come through an OK with no
    // changes exactly as stored, without being rebuilt from what the page displays.
    m_settings.m_fontNote = StoredFont(QStringLiteral("DejaVu Sans"), 240, CFE_ITALIC, 0x808080);
    const AppSettings before = m_settings;
    CDlgSettings* sheet = OpenSheet();
    if (showRecipePage)
        sheet->findChild<QTabWidget*>()->setCurrentIndex(1);
    Press(QDialogButtonBox::Ok);
    QVERIFY(!sheet->isVisible());
    QCOMPARE(sheet->result(), int(QDialog::Accepted));
    // Nothing changed, but every pane is shown again once per applied page.
    QCOMPARE(m_nRefreshes, refreshes);
    QCOMPARE(m_settings.m_fontTreeLabel.cf, before.m_fontTreeLabel.cf);
    QCOMPARE(m_settings.m_fontTreeLabel.bEmpty, before.m_fontTreeLabel.bEmpty);
    QCOMPARE(m_settings.m_fontNote.cf, before.m_fontNote.cf);
    // Applying an untouched page must not turn an empty font into a chosen one.
    QCOMPARE(m_settings.m_fontName.bEmpty, true);
    QCOMPARE(m_settings.m_bDefaultBackground, true);
}

void TestOptionsPages::applyThenCancelKeepsWhatWasApplied()
{
    CDlgSettings* sheet = OpenSheet();
    QPushButton* apply = sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply);
    sheet->findChild<QTabWidget*>()->setCurrentIndex(1);
    CRecipePropPage& page = sheet->m_pageRecipe;

    AnswerFontDialog(DialogFont(QStringLiteral("DejaVu Sans"), 18, QFont::Bold), 0x0000FF);
    Button(&page, "nameFontButton")->click();
    // Index 1 of the glass list stands for 250 millilitres, as the check after Apply shows.
    page.findChild<QComboBox*>(QStringLiteral("glass"))->setCurrentIndex(1);
    QVERIFY(apply->isEnabled());
    apply->click();
    QCOMPARE(m_settings.m_nGlassMillilitres, 250);
    // Once applied, nothing is pending, so the button goes back to disabled until the next change.
    QVERIFY(!apply->isEnabled());
    QCOMPARE(m_nRefreshes, 2);  // both pages have been shown
    // Copied by value so that the state after Apply can be compared with the state after the later
    // Cancel.
    const RcpFont applied = m_settings.m_fontName;
    QVERIFY(!applied.bEmpty);
    // 18 points times 20 twips gives 360.
    QCOMPARE(applied.cf.yHeight, 360);
    QCOMPARE(applied.cf.dwEffects & CFE_BOLD, quint32(CFE_BOLD));
    QCOMPARE(applied.cf.crTextColor, 0x0000FFu);
    QCOMPARE(applied.cf.szFaceName, QStringLiteral("DejaVu Sans"));

    // Further changes go on from the copies and are dropped by Cancel.
    AnswerFontDialog(DialogFont(QStringLiteral("DejaVu Sans Mono"), 9), 0x008000);
    Button(&page, "notesFontButton")->click();
    page.findChild<QRadioButton*>(QStringLiteral("chosenBackground"))->click();
    page.findChild<QComboBox*>(QStringLiteral("glass"))->setCurrentIndex(0);
    QVERIFY(apply->isEnabled());
    Press(QDialogButtonBox::Cancel);
    // The list was set back to index 0 after Apply, so 250 here shows that Cancel dropped that
    // later change and kept the applied one.
    QCOMPARE(m_settings.m_nGlassMillilitres, 250);
    // Still the two refreshes from Apply: Cancel adds none.
    QCOMPARE(m_nRefreshes, 2);
    QCOMPARE(m_settings.m_fontName.cf, applied.cf);
    QVERIFY(m_settings.m_fontNote.bEmpty);
    QCOMPARE(m_settings.m_fontNote.cf.szFaceName, QStringLiteral("DejaVu Serif"));
    QVERIFY(m_settings.m_bDefaultBackground);
}

void TestOptionsPages::sampleTree()
{
    CDlgSettings* sheet = OpenSheet();
    QTreeWidget* tree = sheet->m_pageTree.GetSampleTree();
    QVERIFY(tree);
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* book = tree->topLevelItem(0);
    QCOMPARE(book->text(0), QStringLiteral("Book"));
    QVERIFY(book->isExpanded());
    QCOMPARE(book->childCount(), 2);
    // By number, not by the enum the page uses: the open red book, the open
    // blue book and the white sheet of a recipe rated 0.
    const QImage bookImage = TreeImageList().at(2).pixmap(16).toImage();
    const QImage chapterImage = TreeImageList().at(3).pixmap(16).toImage();
    const QImage recipeImage = TreeImageList().at(6).pixmap(16).toImage();
    // QIcon has no comparison operator, so both icons are rendered at the same size and compared
    // pixel by pixel.
    QCOMPARE(book->icon(0).pixmap(16).toImage(), bookImage);
    for (int c = 0; c < 2; ++c) {
        QTreeWidgetItem* chapter = book->child(c);
        QCOMPARE(chapter->text(0), QStringLiteral("Chapter"));
        QVERIFY(chapter->isExpanded());
        QCOMPARE(chapter->icon(0).pixmap(16).toImage(), chapterImage);
        QCOMPARE(chapter->childCount(), 2);
        for (int r = 0; r < 2; ++r) {
            QCOMPARE(chapter->child(r)->text(0), QStringLiteral("Recipe"));
            QCOMPARE(chapter->child(r)->icon(0).pixmap(16).toImage(), recipeImage);
            QCOMPARE(chapter->child(r)->childCount(), 0);
        }
    }

    // A label can be edited, but the edit is never kept.
    QTreeWidgetItem* recipe = book->child(1)->child(0);
    // The first chapter is selected before the recipe in the second one so that there is an
    // earlier branch to close. The checks at the end of the test depend on this order.
    tree->setCurrentItem(book->child(0));
    tree->setCurrentItem(recipe);
    tree->editItem(recipe);
    // The inline editor is a QLineEdit that the view creates inside its viewport, so it exists
    // only after editItem().
    auto* editor = tree->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(QStringLiteral("Борщ"));
    // Return commits the edit, which makes this a real attempt to rename and not an abandoned one.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(recipe->text(0), QStringLiteral("Recipe"));
    // One branch open at a time: selecting in the second chapter closed the
    // first, which was selected before.
    QVERIFY(!book->child(0)->isExpanded());
    QVERIFY(book->child(1)->isExpanded());
}

void TestOptionsPages::sampleShowsStoredFont()
{
    m_settings.m_fontTreeLabel = StoredFont(QStringLiteral("DejaVu Sans"), 290, CFE_BOLD | CFE_ITALIC, 0x0000FF);
    CDlgSettings* sheet = OpenSheet();
    QTreeWidget* tree = sheet->m_pageTree.GetSampleTree();
    const QFont font = tree->font();
    QCOMPARE(font.family(), QStringLiteral("DejaVu Sans"));
    // LogFontHeight gives a negative height for a font size, as Windows fonts do, so the sign is
    // turned to get pixels. The exact 14.5 points (290 / 20) are kept here through the pixel size.
    QCOMPARE(font.pixelSize(), -LogFontHeight(290, tree->logicalDpiY()));
    QCOMPARE(font.weight(), QFont::Bold);
    QVERIFY(font.italic());
    // The stored 0x0000FF has red in its low byte, which makes it QColor(255, 0, 0).
    QCOMPARE(tree->palette().color(QPalette::Text), QColor(255, 0, 0));

    // The dialog starts from that font at whole points, but in black, not red.
    FontSeen seen;
    // A default font means cancel, so this only records what the dialog opened with.
    AnswerFontDialog(QFont(), 0, &seen);
    Button(&sheet->m_pageTree, "labelFontButton")->click();
    QVERIFY(seen.shown);
    QCOMPARE(seen.start.family(), QStringLiteral("DejaVu Sans"));
    // 290 twips are 14.5 points, and the dialog gets the whole part, 14.
    QCOMPARE(seen.start.pointSize(), 14);
    QCOMPARE(seen.start.weight(), QFont::Bold);
    QVERIFY(seen.start.italic());
    QCOMPARE(seen.color, 0u);
    // Cancelled: nothing changed.
    QCOMPARE(sheet->m_pageTree.GetFontCopy().cf, m_settings.m_fontTreeLabel.cf);
    QVERIFY(!sheet->m_pageTree.IsModified());
}

void TestOptionsPages::emptyFontKeepsPageFontAndDialogStartsThere()
{
    QFont pageFont(QStringLiteral("DejaVu Sans Mono"));
    pageFont.setPointSize(11);
    // Set before the sheet is made, since a window without a parent takes its font from the
    // application.
    QApplication::setFont(pageFont);
    CDlgSettings* sheet = OpenSheet();
    QApplication::setFont(QFont());
    QTreeWidget* tree = sheet->m_pageTree.GetSampleTree();
    QCOMPARE(tree->font().family(), QStringLiteral("DejaVu Sans Mono"));
    QCOMPARE(tree->font().pointSize(), 11);
    // With an empty font the stored colour is not used either, so the labels keep the page's own
    // text colour.
    QCOMPARE(tree->palette().color(QPalette::Text), sheet->m_pageTree.palette().color(QPalette::Text));

    FontSeen seen;
    AnswerFontDialog(DialogFont(QStringLiteral("DejaVu Serif"), 12), 0x000080, &seen);
    Button(&sheet->m_pageTree, "labelFontButton")->click();
    QCOMPARE(seen.start.family(), QStringLiteral("DejaVu Sans Mono"));
    QCOMPARE(seen.start.pointSize(), 11);
    const RcpFont& copy = sheet->m_pageTree.GetFontCopy();
    // Accepting the dialog is what turns an empty font into one in use.
    QVERIFY(!copy.bEmpty);
    QCOMPARE(copy.cf.szFaceName, QStringLiteral("DejaVu Serif"));
    // The charset comes from the stored font and is carried over. The dialog's choice replaces the
    // face but not this field.
    QCOMPARE(copy.cf.bCharSet, quint8(204));
    QCOMPARE(copy.cf.crTextColor, 0x000080u);
}

void TestOptionsPages::labelFontChoice()
{
    m_settings.m_fontTreeLabel = StoredFont(QStringLiteral("DejaVu Sans"), 200, CFE_UNDERLINE, 0x0000FF);
    // A value the dialog has no control for. It must survive the choice, as checked below.
    m_settings.m_fontTreeLabel.cf.yOffset = 30;
    CDlgSettings* sheet = OpenSheet();
    CTreePropPage& page = sheet->m_pageTree;

    // OK in the dialog without touching the colour makes the labels black.
    WhenModal([](QWidget* modal) {
        auto* dlg = qobject_cast<CFontDialog*>(modal);
        QVERIFY(dlg);
        // Answered here and not through AnswerFontDialog, because that helper always sets a colour
        // and this case needs it left alone.
        dlg->findChild<QFontDialog*>()->setCurrentFont(DialogFont(QStringLiteral("DejaVu Serif"), 16, QFont::Bold));
        dlg->accept();
    });
    Button(&page, "labelFontButton")->click();
    const CHARFORMAT& cf = page.GetFontCopy().cf;
    // The stored mask was 0xF800001F, so the choice clears the bit 0x10000000 and keeps the
    // others, while yOffset itself still holds 30.
    QCOMPARE(cf.dwMask, 0xE800001Fu);
    // The effects are exactly bold: the stored underline is replaced by the dialog's style and not
    // merged with it.
    QCOMPARE(cf.dwEffects, quint32(CFE_BOLD));
    QCOMPARE(cf.yHeight, 320);
    QCOMPARE(cf.yOffset, 30);
    QCOMPARE(cf.crTextColor, 0u);
    QCOMPARE(cf.szFaceName, QStringLiteral("DejaVu Serif"));
    QVERIFY(!page.GetFontCopy().bEmpty);
    QVERIFY(page.IsModified());
    QTreeWidget* tree = page.GetSampleTree();
    QCOMPARE(tree->font().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(tree->font().weight(), QFont::Bold);
    QCOMPARE(tree->palette().color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(m_settings.m_fontTreeLabel.cf.crTextColor, 0x0000FFu);  // not applied yet

    // The next opening starts from the last choice.
    FontSeen seen;
    AnswerFontDialog(DialogFont(QStringLiteral("DejaVu Sans"), 9, QFont::Normal, true), 0x800080, &seen);
    Button(&page, "labelFontButton")->click();
    QCOMPARE(seen.start.family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(seen.start.pointSize(), 16);
    // Bold from the first choice is gone, so a second choice also replaces the style.
    QCOMPARE(page.GetFontCopy().cf.dwEffects, quint32(CFE_ITALIC));
    QCOMPARE(tree->palette().color(QPalette::Text), QColor(0x80, 0, 0x80));

    // OK hides the sheet without destroying it, so the page copy can still be compared with the
    // settings after this.
    Press(QDialogButtonBox::Ok);
    QCOMPARE(m_settings.m_fontTreeLabel.cf, page.GetFontCopy().cf);
    QVERIFY(!m_settings.m_fontTreeLabel.bEmpty);
}

void TestOptionsPages::fontDialogKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("Esc cancels") << int(Qt::Key_Escape) << false;
    QTest::newRow("Enter accepts") << int(Qt::Key_Return) << true;
}

// Esc and Enter where the dialog opens (the list of faces) end the whole
// dialog, not only the toolkit's chooser inside it.
void TestOptionsPages::fontDialogKeys()
{
    QFETCH(int, key);
    QFETCH(bool, chosen);
    m_settings.m_fontTreeLabel = StoredFont(QStringLiteral("DejaVu Sans"), 200, 0, 0x0000FF);
    CDlgSettings* sheet = OpenSheet();
    CTreePropPage& page = sheet->m_pageTree;
    const RcpFont before = page.GetFontCopy();

    // The lambda takes these by reference and runs while the button's click is in progress, so
    // they are still alive when it writes them. Both stay false if the dialog never appears.
    bool endedByKey = false;
    bool inChooser = false;
    WhenModal([&](QWidget* modal) {
        auto* dlg = qobject_cast<CFontDialog*>(modal);
        QVERIFY(dlg);
        // The focus widget is only meaningful once the dialog is the active window. Without this
        // wait the key could go elsewhere or to nothing.
        QVERIFY(QTest::qWaitForWindowActive(dlg));
        auto* chooser = dlg->findChild<QFontDialog*>();
        // Chosen before the key is sent, so Enter has a new font to take over and Esc has one to
        // drop.
        chooser->setCurrentFont(DialogFont(QStringLiteral("DejaVu Serif"), 16, QFont::Bold));
        QWidget* face = QApplication::focusWidget();
        QVERIFY(face);
        // Records that the focus really was inside the chooser. The test is about keys the chooser
        // could swallow, and would prove nothing if the focus were on an outer button.
        inChooser = chooser->isAncestorOf(face);
        QTest::keyClick(face, Qt::Key(key));
        endedByKey = !dlg->isVisible();
        // Ends the dialog by hand when the key did not, so that the click below returns and the
        // failure is reported instead of the test hanging.
        if (!endedByKey)
            dlg->reject();
    });
    Button(&page, "labelFontButton")->click();
    QVERIFY(inChooser);
    QVERIFY(endedByKey);
    if (chosen) {
        QCOMPARE(page.GetFontCopy().cf.szFaceName, QStringLiteral("DejaVu Serif"));
        QCOMPARE(page.GetFontCopy().cf.yHeight, 320);
        QVERIFY(page.IsModified());
    } else {
        QCOMPARE(page.GetFontCopy().cf, before.cf);
        QVERIFY(!page.IsModified());
    }

    // The next opening shows the chooser again.
    bool chooserShown = false;
    // A chooser that had closed itself on the key could stay hidden inside the dialog next time,
    // so its visibility is checked on a second opening.
    WhenModal([&](QWidget* modal) {
        auto* dlg = qobject_cast<CFontDialog*>(modal);
        QVERIFY(dlg);
        chooserShown = dlg->findChild<QFontDialog*>()->isVisible();
        dlg->reject();
    });
    Button(&page, "labelFontButton")->click();
    QVERIFY(chooserShown);
}

void TestOptionsPages::previewShowsSectionsInTheirFonts()
{
    m_settings.m_fontName = StoredFont(QStringLiteral("DejaVu Sans"), 280, CFE_BOLD, 0x0000FF);
    // Marked empty, yet the checks below expect its stored face, 10 points and italic in the
    // preview. The sample tree behaves differently and ignores the format of an empty font.
    m_settings.m_fontIngredients = StoredFont(QStringLiteral("DejaVu Serif"), 200, CFE_ITALIC, 0x008000, true);
    m_settings.m_fontMethod = StoredFont(QStringLiteral("DejaVu Sans Mono"), 180, CFE_UNDERLINE, 0x800000);
    m_settings.m_fontNote = StoredFont(QStringLiteral("Liberation Serif"), 160, CFE_STRIKEOUT, 0x808080);
    m_settings.m_bDefaultBackground = false;
    m_settings.m_crBackground = 0xC0FFFF;
    CDlgSettings* sheet = OpenSheet();
    sheet->findChild<QTabWidget*>()->setCurrentIndex(1);
    CRecipePropPage& page = sheet->m_pageRecipe;
    QTextEdit* preview = page.GetPreview();
    QVERIFY(preview->isReadOnly());
    QCOMPARE(preview->toPlainText(), QStringLiteral("Name\n\nIngredients\n\nMethod\n\nNotes"));
    // Position and anchor both at 0 mean that no selection is left over from formatting the
    // sections.
    QCOMPARE(preview->textCursor().position(), 0);
    QCOMPARE(preview->textCursor().anchor(), 0);

    const struct {
        int first, end;
        QString family;
        double points;
    } ranges[] = {{0, 4, "DejaVu Sans", 14}, {6, 17, "DejaVu Serif", 10}, {19, 25, "DejaVu Sans Mono", 9},
                  {27, 32, "Liberation Serif", 8}};
    for (const auto& r : ranges) {
        // The first and last character of a section are enough to catch a range that is off by one
        // at either end.
        for (int pos : {r.first, r.end - 1}) {
            const QTextCharFormat f = FormatAt(preview->document(), pos);
            QCOMPARE(f.fontFamilies().toStringList().value(0), r.family);
            QCOMPARE(f.fontPointSize(), r.points);
        }
    }
    QCOMPARE(FormatAt(preview->document(), 0).fontWeight(), int(QFont::Bold));
    QCOMPARE(FormatAt(preview->document(), 0).foreground().color(), QColor(255, 0, 0));
    QVERIFY(FormatAt(preview->document(), 6).fontItalic());
    QVERIFY(FormatAt(preview->document(), 19).fontUnderline());
    QVERIFY(FormatAt(preview->document(), 27).fontStrikeOut());

    // 0xC0FFFF read with red lowest gives red FF, green FF and blue C0.
    QCOMPARE(preview->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xC0));
    QVERIFY(page.findChild<QRadioButton*>(QStringLiteral("chosenBackground"))->isChecked());
    QVERIFY(Button(&page, "colorButton")->isEnabled());
}

void TestOptionsPages::sectionFontButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("section");
    QTest::addColumn<int>("first");  // the characters of the section's range
    QTest::addColumn<int>("end");
    // The end is one past the paragraph break that closes the section, so "Name" runs to 5 and not
    // to 4. The last section has no break after it in the range and ends with the text at 32.
    QTest::newRow("name") << "nameFontButton" << int(RecipeRendering::Name) << 0 << 5;
    QTest::newRow("ingredients") << "ingredientsFontButton" << int(RecipeRendering::Ingredients) << 6 << 18;
    QTest::newRow("method") << "methodFontButton" << int(RecipeRendering::Method) << 19 << 26;
    QTest::newRow("notes") << "notesFontButton" << int(RecipeRendering::Notes) << 27 << 32;
}

void TestOptionsPages::sectionFontButtons()
{
    QFETCH(QString, button);
    QFETCH(int, section);
    QFETCH(int, first);
    QFETCH(int, end);

    // 10.5 points in green: the dialog opens on 10 points in green.
    for (RcpFont* f : {&m_settings.m_fontName, &m_settings.m_fontIngredients, &m_settings.m_fontMethod,
                       &m_settings.m_fontNote})
        *f = StoredFont(QStringLiteral("DejaVu Serif"), 210, CFE_ITALIC | CFE_PROTECTED, 0x008000, true);
    CDlgSettings* sheet = OpenSheet();
    sheet->findChild<QTabWidget*>()->setCurrentIndex(1);
    CRecipePropPage& page = sheet->m_pageRecipe;
    QTextDocument* doc = page.GetPreview()->document();
    QPushButton* apply = sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply);

    // Cancelled: nothing at all changes.
    FontSeen seen;
    AnswerFontDialog(QFont(), 0, &seen);
    page.findChild<QPushButton*>(button)->click();
    QCOMPARE(seen.start.family(), QStringLiteral("DejaVu Serif"));
    // 210 twips are 10.5 points and the half is dropped. Unlike the label font, a section passes
    // its stored colour to the dialog, as the check of the colour below shows.
    QCOMPARE(seen.start.pointSize(), 10);
    QVERIFY(seen.start.italic());
    QCOMPARE(seen.color, 0x008000u);
    // Opening the dialog and cancelling must not mark the font as in use, even though the dialog
    // was filled from it.
    QVERIFY(page.GetFontCopy(RecipeRendering::Section(section)).bEmpty);
    QVERIFY(!apply->isEnabled());

    AnswerFontDialog(DialogFont(QStringLiteral("DejaVu Sans"), 20, QFont::Bold), 0x0000FF);
    page.findChild<QPushButton*>(button)->click();
    const RcpFont& copy = page.GetFontCopy(RecipeRendering::Section(section));
    QVERIFY(!copy.bEmpty);
    QCOMPARE(copy.cf.dwMask, 0xE800001Fu);
    // Italic gives way to the chosen bold, but the protected bit, which the dialog cannot set, is
    // carried over from the stored font.
    QCOMPARE(copy.cf.dwEffects, quint32(CFE_BOLD | CFE_PROTECTED));
    QCOMPARE(copy.cf.yHeight, 400);
    QCOMPARE(copy.cf.crTextColor, 0x0000FFu);
    QCOMPARE(copy.cf.szFaceName, QStringLiteral("DejaVu Sans"));
    QCOMPARE(copy.cf.bCharSet, quint8(204));
    QVERIFY(apply->isEnabled());
    // Reformatting a section must leave the cursor at the start and not on the section that
    // changed.
    QCOMPARE(page.GetPreview()->textCursor().position(), 0);

    // Only that section's range changed in the preview; the blank lines
    // between the sections belong to none.
    for (int pos = 0; pos < 32; ++pos) {
        // These are the breaks of the three blank lines, the same positions that the data ranges
        // leave out.
        if (pos == 5 || pos == 18 || pos == 26)
            continue;
        const QTextCharFormat f = FormatAt(doc, pos);
        const bool inside = pos >= first && pos < end;
        QCOMPARE(f.fontFamilies().toStringList().value(0),
                 inside ? QStringLiteral("DejaVu Sans") : QStringLiteral("DejaVu Serif"));
        // Compared with the inside flag both ways, so it fails if the section misses the bold as
        // well as if another section gains it.
        QCOMPARE(f.fontWeight() == QFont::Bold, inside);
    }
    // The other copies and the settings are untouched.
    for (int s = 0; s < RecipeRendering::SectionCount; ++s)
        if (s != section)
            QVERIFY(page.GetFontCopy(RecipeRendering::Section(s)).bEmpty);
    QVERIFY(m_settings.m_fontName.bEmpty && m_settings.m_fontNote.bEmpty);
}

void TestOptionsPages::backgroundChoice()
{
    m_settings.m_crBackground = 0xE0E0FF;  // stored but not in use
    CDlgSettings* sheet = OpenSheet();
    sheet->findChild<QTabWidget*>()->setCurrentIndex(1);
    CRecipePropPage& page = sheet->m_pageRecipe;
    QTextEdit* preview = page.GetPreview();
    auto* byDefault = page.findChild<QRadioButton*>(QStringLiteral("defaultBackground"));
    auto* chosen = page.findChild<QRadioButton*>(QStringLiteral("chosenBackground"));
    QPushButton* dots = Button(&page, "colorButton");
    // Taken while the default is in use, because the system colour varies between machines and is
    // needed again when the default is restored.
    const QColor systemBase = preview->palette().color(QPalette::Base);
    QVERIFY(byDefault->isChecked());
    QVERIFY(!dots->isEnabled());

    // "Выбрать" alone shows the stored colour.
    chosen->click();
    QVERIFY(dots->isEnabled());
    // 0xE0E0FF with red lowest is QColor(0xFF, 0xE0, 0xE0).
    QCOMPARE(preview->palette().color(QPalette::Base), QColor(0xFF, 0xE0, 0xE0));
    QVERIFY(page.IsModified());

    QColor start;
    AnswerColorDialog(QColor(0x20, 0x40, 0x60), &start);
    dots->click();
    QCOMPARE(start, QColor(0xFF, 0xE0, 0xE0));
    // The components change places on the way back: red 20 goes to the low byte and blue 60 to the
    // high one.
    QCOMPARE(page.GetBackgroundCopy(), 0x604020u);
    QCOMPARE(preview->palette().color(QPalette::Base), QColor(0x20, 0x40, 0x60));

    // Opened again, the dialog starts from the colour last applied.
    AnswerColorDialog(QColor(), &start);
    dots->click();
    // The page copy already holds 0x604020, but the dialog starts from the colour in the settings,
    // which is still 0xE0E0FF because nothing has been applied.
    QCOMPARE(start, QColor(0xFF, 0xE0, 0xE0));
    QCOMPARE(page.GetBackgroundCopy(), 0x604020u);

    // Back to the default: the chosen colour is kept for later.
    byDefault->click();
    QVERIFY(!dots->isEnabled());
    QVERIFY(page.GetDefaultBackgroundCopy());
    QCOMPARE(preview->palette().color(QPalette::Base), systemBase);
    // The flag and the colour are separate copies, so switching to the default does not lose the
    // choice.
    QCOMPARE(page.GetBackgroundCopy(), 0x604020u);

    chosen->click();
    Press(QDialogButtonBox::Apply);
    QCOMPARE(m_settings.m_crBackground, 0x604020u);
    QVERIFY(!m_settings.m_bDefaultBackground);
    AnswerColorDialog(QColor(), &start);
    dots->click();
    // Apply has moved the chosen colour into the settings, and so the starting colour follows it
    // now.
    QCOMPARE(start, QColor(0x20, 0x40, 0x60));
}

// Supplies main() with a QApplication, which widgets need before any of them is made. It depends
// on the class declaration alone, so tests may be defined after it.
QTEST_MAIN(TestOptionsPages)
// The two numbers of the save page: within their ranges, written back by OK
// and Apply only, and their labels take keyboard letters that no tab or
// button of the sheet has.
void TestOptionsPages::savePage_data()
{
    QTest::addColumn<int>("autosave");
    QTest::addColumn<int>("backups");
    QTest::addColumn<QDialogButtonBox::StandardButton>("press");
    QTest::addColumn<int>("autosaveAfter");
    QTest::addColumn<int>("backupsAfter");
    QTest::newRow("OK") << 120 << 0 << QDialogButtonBox::Ok << 120 << 0;
    // Zero is a valid value for either number, and the labels offer it as "none". This row has it
    // for autosave, and the OK row has it for the backups.
    QTest::newRow("Apply") << 0 << 12 << QDialogButtonBox::Apply << 0 << 12;
    // Expects 30 and 5, the values a fresh AppSettings starts with, because Cancel must not write
    // what was typed.
    QTest::newRow("Cancel") << 120 << 0 << QDialogButtonBox::Cancel << 30 << 5;
    // setValue() on a spin box brings a number outside the range to the nearest limit, so 99999
    // and 999 end up as the two maximums.
    QTest::newRow("beyond the ranges") << 99999 << 999 << QDialogButtonBox::Ok << kMaxAutosaveSeconds
                                       << kMaxBackupCount;
}

void TestOptionsPages::savePage()
{
    QFETCH(int, autosave);
    QFETCH(int, backups);
    QFETCH(QDialogButtonBox::StandardButton, press);
    QFETCH(int, autosaveAfter);
    QFETCH(int, backupsAfter);
    CDlgSettings* sheet = OpenSheet();
    // The save page's boxes are looked up after its tab has been selected.
    sheet->findChild<QTabWidget*>()->setCurrentIndex(2);
    QWidget& page = sheet->m_pageSave;
    auto* autosaveBox = page.findChild<QSpinBox*>(QStringLiteral("autosaveSeconds"));
    auto* backupsBox = page.findChild<QSpinBox*>(QStringLiteral("backupCount"));
    QVERIFY(autosaveBox && backupsBox);
    QCOMPARE(autosaveBox->value(), 30);
    QCOMPARE(backupsBox->value(), 5);
    auto* shrinkBox = page.findChild<QCheckBox*>(QStringLiteral("shrinkPictures"));
    QVERIFY(shrinkBox && shrinkBox->isChecked());
    autosaveBox->setValue(autosave);
    backupsBox->setValue(backups);
    // The box starts checked, so the click always clears it. That guarantees a change in every
    // row, whatever the two numbers are.
    shrinkBox->click();
    QVERIFY(sheet->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply)->isEnabled());
    Press(press);
    QCOMPARE(m_settings.m_nAutosaveSeconds, autosaveAfter);
    QCOMPARE(m_settings.m_nBackupCount, backupsAfter);
    // True only for Cancel: OK and Apply store the cleared box, while Cancel leaves the original
    // true.
    QCOMPARE(m_settings.m_bShrinkPictures, press == QDialogButtonBox::Cancel);
    // Two pages have been shown here, yet the count is 1. The tree page accounts for that one, so
    // applying the save page does not refresh the collections.
    QCOMPARE(m_nRefreshes, press == QDialogButtonBox::Cancel ? 0 : 1);

    QStringList texts;
    // The page's labels are collected first so that they land at indexes 0 and 1, which the last
    // two checks read.
    for (QLabel* label : page.findChildren<QLabel*>())
        texts << label->text();
    QCOMPARE(texts.size(), 2);
    // Taken from the whole sheet, since a shortcut clashes with any button in the same window. The
    // recipe page has not been shown in this test.
    for (QAbstractButton* button : sheet->findChildren<QAbstractButton*>())
        texts << button->text();
    auto* tabs = sheet->findChild<QTabWidget*>();
    for (int i = 0; i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    QSet<QChar> letters;
    for (const QString& text : texts) {
        // A button without text has no letter that could clash.
        if (text.isEmpty())
            continue;
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        // Each text must have a marker with a character after it. The text is passed as the
        // message so that a failure names the widget.
        QVERIFY2(amp >= 0 && amp + 1 < text.size(), qPrintable(text));
        // Lowered because shortcuts ignore case, so the same letter in upper and lower case counts
        // as a clash.
        const QChar letter = text.at(amp + 1).toLower();
        QVERIFY2(!letters.contains(letter), qPrintable(text));
        letters.insert(letter);
    }
    // Copied into a new QString because remove() changes the string in place and the list entry is
    // const.
    QCOMPARE(QString(texts.at(0)).remove(QLatin1Char('&')), QStringLiteral("Сохранять для восстановления каждые (с, 0 — нет):"));
    QCOMPARE(QString(texts.at(1)).remove(QLatin1Char('&')), QStringLiteral("Хранить резервных копий (0 — нет):"));
}

#include "tst_options_pages.moc"
