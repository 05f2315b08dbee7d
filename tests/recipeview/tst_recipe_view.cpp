/*
 * Drives a real recipe pane in a shown window and checks what it displays, copies, opens, accepts
 * and prints. Before each test init() resets the global settings, makes a document and puts one
 * pane in a small window. A test then sets the current recipe or book and calls UpdateAllViews(),
 * which Show() bundles for the usual case. Results are read from the pane's document, from grabbed
 * pixels or from the clipboard. The settings, the clipboard and the URL handlers belong to the
 * whole process, so a test has to set whatever it relies on.
 */
#include "settings/AppSettings.h"
#include "commands/CommandRouter.h"
#include "document/TarvelDoc.h"
#include "model/Recipe.h"
#include "recipeview/RecipePager.h"
#include "recipeview/RecipePictures.h"
#include "recipeview/RecipeView.h"
#include "PictureFixtures.h"
#include "recipeview/ServingsBar.h"
#include "res/CommandIds.h"
#include "CharacterFormat.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QComboBox>
#include <QSpinBox>
#include <QDesktopServices>
#include <QPainter>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QLabel>
#include <QAbstractButton>
#include <QtTest>

#include <memory>

namespace {

constexpr quint32 kFullMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_SIZE
    | CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET;

// The full mask makes each section's format complete, so nothing of the name's format can show
// through in another section and the samples in the tests can be exact.
CHARFORMAT Format(const QString& face, qint32 twips, quint32 effects, COLORREF color)
{
    CHARFORMAT cf;
    cf.dwMask = kFullMask;
    cf.dwEffects = effects;
    cf.yHeight = twips;
    cf.crTextColor = color;
    cf.bCharSet = 204;
    cf.szFaceName = face;
    return cf;
}

// Stands in for the tree pane that reports a selection change.
class SenderPane : public CView
{
public:
    // Nothing to redraw: the object is needed as the sender passed to UpdateAllViews(), and a
    // notice that does reach it may be ignored.
    void OnUpdate(CView*) override {}
};

// A COLORREF has red in its lowest byte: 0xC0F0FF is red 255, green 240, blue 192.
const COLORREF kStoredBack = 0xC0F0FF; // pale yellow
// Tests look for these exact colours among the pixels of a grabbed pane, so the four must differ
// from each other and from the background.
const QColor kNameColor(200, 0, 0);
const QColor kIngredientsColor(0, 0, 200);
const QColor kMethodColor(0, 120, 0);
const QColor kNoteColor(120, 120, 120);

} // namespace

// Lets QCOMPARE print page margins when two rectangles differ.
char* toString(const RECT& r)
{
    return QTest::toString(QStringLiteral("(%1, %2, %3, %4)").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom));
}

// The fixture holds one document, one recipe outside the document's own books, and one window with
// a pane, all made anew for each test. Tests that need edits to be undone put a recipe into the
// document's books instead.
class TestRecipeView : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void showsSectionsInTheirFormats();
    void background_data();
    void background();
    void everyPaneOfTheDocumentFollows();
    void renderingStartsAtTheTop();
    void textCanBeCopiedButNotChanged();
    void selectionShowsOnlyWithFocus();
    void newPaneCopiesMarginsAndRendersOnce();
    void drawsTheSections();
    void selectionBarSelectsLines();
    void copyUsesTheMethodFormat();
    void copyRecipeText();
    void contextMenu_data();
    void contextMenu();
    void showsTheRecipeScaled();
    void servingsStripStaysWholeInANarrowPane_data();
    void servingsStripStaysWholeInANarrowPane();
    void showsPicturesBesideTheNameAndBelowTheNotes();
    void decodesOnlyThePicturesShown();
    void showsTheSelectedBook();
    void picturesDroppedOrPastedAreAStep();
    void sourceOpensInTheBrowser();
    void printsThePictures();

private:
    CRecipeView* AddPane();
    void Show(const QString& name, const QString& ingredients, const QString& method, const QString& notes);

    std::unique_ptr<CTarvelDoc> m_doc;
    std::unique_ptr<RecipeNode> m_recipe;
    std::unique_ptr<QWidget> m_window;
    // Owned by the window through the Qt parent, so it dangles once cleanup() has run and until
    // init() sets it again.
    CRecipeView* m_pane = nullptr;
    // Lives as long as the fixture, longer than any of the documents it is added to.
    SenderPane m_tree;
};

void TestRecipeView::initTestCase()
{
    // Sends the standard writable locations to test directories, so that nothing here reads or
    // writes the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
}

void TestRecipeView::init()
{
    AppSettings& s = GetAppSettings();
    // The settings are one global object; without this a colour or unit changed by one test would
    // still be set in the next.
    s = AppSettings();
    // Each section gets its own face, size, effect and colour, so that a format in the wrong place
    // is noticed whichever property is looked at.
    s.m_fontName.cf = Format("DejaVu Serif", 360, CFE_BOLD, RefFromColor(kNameColor));
    s.m_fontIngredients.cf = Format("DejaVu Sans", 220, 0, RefFromColor(kIngredientsColor));
    s.m_fontMethod.cf = Format("DejaVu Sans Mono", 200, CFE_ITALIC, RefFromColor(kMethodColor));
    s.m_fontNote.cf = Format("DejaVu Serif", 180, CFE_UNDERLINE, RefFromColor(kNoteColor));
    s.m_crBackground = kStoredBack;
    s.m_bDefaultBackground = true;

    m_doc = std::make_unique<CTarvelDoc>();
    m_doc->AddView(&m_tree);
    m_recipe = std::make_unique<RecipeNode>();
    m_window = std::make_unique<QWidget>();
    new QVBoxLayout(m_window.get());
    m_window->resize(420, 320);
    m_pane = AddPane();
    m_window->show();
    // The window must really be on the screen before the pane's sizes and pixels mean anything.
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    // Called after the document and window are in place, as a pane renders for the first time here
    // and not in its constructor. No recipe is current yet, so the pane starts empty.
    m_pane->OnInitialUpdate();
}

void TestRecipeView::cleanup()
{
    // The order matters: the panes go with the window while the document they were added to still
    // exists, and the recipe goes last because the document may still point to it as the current
    // one.
    m_window.reset();
    m_doc.reset();
    m_recipe.reset();
}

// Adds a pane to both the window and the document but does not render it; the caller decides when
// to call OnInitialUpdate().
CRecipeView* TestRecipeView::AddPane()
{
    auto* pane = new CRecipeView(m_window.get());
    m_window->layout()->addWidget(pane);
    m_doc->AddView(pane);
    return pane;
}

// What a selection in the tree does: the current recipe, then every pane.
void TestRecipeView::Show(const QString& name, const QString& ingredients, const QString& method,
                          const QString& notes)
{
    // The same recipe object is refilled each time. Extras set on it beforehand are not touched
    // here, which is how the tests with pictures and sources use it.
    m_recipe->m_strName = name;
    m_recipe->m_strIngredients = ingredients;
    m_recipe->m_strMethod = method;
    m_recipe->m_strNotes = notes;
    m_doc->m_pCurRecipe = m_recipe.get();
    m_doc->UpdateAllViews(&m_tree);
}

void TestRecipeView::showsSectionsInTheirFormats()
{
    Show("суп", "a", "b", "c");

    QCOMPARE(m_pane->toPlainText(), QStringLiteral("СУП\n\na\n\nb\n\nc"));
    // Capitals are for display; the record keeps the name as typed.
    QCOMPARE(m_recipe->m_strName, QStringLiteral("суп"));
    // The pane refills this document in place, so the reference is still good after the later
    // update.
    const QTextDocument& doc = *m_pane->document();
    struct Sample {
        int pos;
        QString family;
        qreal points;
        bool bold;
        QColor color;
    };
    // С У П ¶ ¶ a ¶ ¶ b ¶ ¶ c: the blank line after each section is in its format.
    const Sample samples[] = {
        {0, "DejaVu Serif", 18, true, kNameColor},
        {4, "DejaVu Serif", 18, true, kNameColor},
        {5, "DejaVu Sans", 11, false, kIngredientsColor},
        {7, "DejaVu Sans", 11, false, kIngredientsColor},
        {8, "DejaVu Sans Mono", 10, false, kMethodColor},
        {11, "DejaVu Serif", 9, false, kNoteColor},
    };
    // Points are the settings' twips divided by 20: 360 is 18, 220 is 11, 200 is 10 and 180 is 9.
    for (const Sample& s : samples) {
        const QTextCharFormat f = FormatOfCharacter(doc, s.pos);
        const QString at = QStringLiteral("at %1").arg(s.pos);
        QVERIFY2(f.fontFamilies().toStringList() == QStringList{s.family}, qPrintable(at));
        QVERIFY2(qFuzzyCompare(f.fontPointSize(), s.points), qPrintable(at));
        QVERIFY2((f.fontWeight() == QFont::Bold) == s.bold, qPrintable(at));
        QVERIFY2(f.foreground().color() == s.color, qPrintable(at));
    }
    QVERIFY(FormatOfCharacter(doc, 8).fontItalic());
    QVERIFY(FormatOfCharacter(doc, 11).fontUnderline());

    // The pane reads the settings at each rendering, not when it was made.
    GetAppSettings().m_fontName.cf.yHeight = 480;
    // With no sender named, the update is a plain request to render again; the height of 480 twips
    // then shows as 24 points.
    m_doc->UpdateAllViews(nullptr);
    QCOMPARE(FormatOfCharacter(doc, 0).fontPointSize(), 24.0);
}

void TestRecipeView::background_data()
{
    QTest::addColumn<bool>("useDefault");
    QTest::addColumn<bool>("withRecipe");
    QTest::newRow("system colour") << true << true;
    QTest::newRow("stored colour") << false << true;
    QTest::newRow("system colour, nothing shown") << true << false;
    QTest::newRow("stored colour, nothing shown") << false << false;
}

void TestRecipeView::background()
{
    QFETCH(bool, useDefault);
    QFETCH(bool, withRecipe);
    const QColor system = QApplication::palette(m_pane).color(QPalette::Base);
    // Should the system colour happen to equal the stored one, the rows could not be told apart,
    // so this is ruled out first.
    QVERIFY(system != ColorFromRef(kStoredBack));

    // Start from the other colour so the rendering has to change it.
    GetAppSettings().m_bDefaultBackground = !useDefault;
    Show("суп", "a", "b", "c");
    GetAppSettings().m_bDefaultBackground = useDefault;
    if (withRecipe)
        Show("щи", "вода", "варить", "");
    else {
        // Clearing the current recipe has to change the background as well as empty the text,
        // since the settings were changed just before.
        m_doc->m_pCurRecipe = nullptr;
        m_doc->UpdateAllViews(&m_tree);
        QVERIFY(m_pane->toPlainText().isEmpty());
    }

    const QColor expected = useDefault ? system : ColorFromRef(kStoredBack);
    QCOMPARE(m_pane->viewport()->palette().color(QPalette::Base), expected);
    const QImage shot = m_pane->viewport()->grab().toImage();
    // The pixel is taken 3 in from the bottom right corner, where these short texts do not reach.
    QCOMPARE(shot.pixelColor(shot.width() - 3, shot.height() - 3), expected);
}

void TestRecipeView::everyPaneOfTheDocumentFollows()
{
    // The second pane is made while nothing is current, so whatever it shows later came through
    // UpdateAllViews().
    CRecipeView* second = AddPane();
    second->OnInitialUpdate();

    Show("Борщ", "свёкла", "варить", "со сметаной");
    const QString shown = QStringLiteral("БОРЩ\n\nсвёкла\n\nварить\n\nсо сметаной");
    QCOMPARE(m_pane->toPlainText(), shown);
    QCOMPARE(second->toPlainText(), shown);

    // A book or chapter selected: no current recipe, both panes empty.
    m_doc->m_pCurRecipe = nullptr;
    m_doc->UpdateAllViews(&m_tree);
    QVERIFY(m_pane->toPlainText().isEmpty());
    QVERIFY(second->toPlainText().isEmpty());
}

void TestRecipeView::renderingStartsAtTheTop()
{
    QStringList lines;
    // Two hundred long lines are far more than a window 320 pixels high can hold, so there is
    // something to scroll.
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("строка %1 достаточно длинная, чтобы переноситься по ширине панели").arg(i);
    Show("суп", lines.join("\r\n"), "b", "c");
    QScrollBar* bar = m_pane->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(m_pane->horizontalScrollBar()->maximum(), 0); // wrapped at the width
    // Leaves a selection and a scrolled view behind, the two things the next rendering has to
    // reset.
    m_pane->selectAll();
    bar->setValue(bar->maximum());

    // As long as the first recipe, so a bar at 0 shows that the pane went back to the top and not
    // that there was nothing left to scroll.
    Show("щи", lines.join("\r\n"), "b", "c");

    QCOMPARE(m_pane->textCursor().position(), 0);
    QVERIFY(!m_pane->textCursor().hasSelection());
    QCOMPARE(bar->value(), 0);
}

void TestRecipeView::textCanBeCopiedButNotChanged()
{
    Show("суп", "200\u00A0г", "b", "c");
    // QTextDocument turns no-break spaces into ordinary ones in toPlainText(), so this string
    // serves to detect changes, but what the clipboard should hold has to be written out
    // separately.
    const QString shown = m_pane->toPlainText();
    // Copied as shown: the no-break space stays one.
    const QString copied = QStringLiteral("СУП\n\n200\u00A0г\n\nb\n\nc");
    m_pane->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));

    // Gives Paste something to insert; with an empty clipboard its key would prove nothing.
    QApplication::clipboard()->setText(QStringLiteral("вставка"));
    QTest::keyClicks(m_pane, QStringLiteral("xyz"));
    for (const QKeySequence& keys : {QKeySequence(QKeySequence::Paste), QKeySequence(QKeySequence::Cut),
                                     QKeySequence(QKeySequence::Undo), QKeySequence(Qt::Key_Delete),
                                     QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::Key_Return),
                                     QKeySequence(Qt::SHIFT | Qt::Key_Insert), QKeySequence(Qt::SHIFT | Qt::Key_Delete),
                                     QKeySequence(Qt::ALT | Qt::Key_Backspace)}) {
        // The whole text is selected anew before each key, so a key that edits would wipe or
        // replace everything and be seen in the comparison after the loop.
        QTest::keySequence(m_pane, QKeySequence(QKeySequence::SelectAll));
        QTest::keySequence(m_pane, keys);
    }
    QCOMPARE(m_pane->toPlainText(), shown);

    // A double click selects the name; the keyboard copies it.
    const QPoint name = m_pane->cursorRect(QTextCursor(m_pane->document())).center() + QPoint(4, 0);
    // The point is 4 pixels right of the cursor at position 0, that is, inside the first letter.
    QTest::mouseDClick(m_pane->viewport(), Qt::LeftButton, {}, name);
    QCOMPARE(m_pane->textCursor().selectedText(), QStringLiteral("СУП"));
    QTest::keySequence(m_pane, QKeySequence(QKeySequence::Copy));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("СУП"));
    // Selected again because the pane renders afresh after a copy and drops the selection.
    QTest::keySequence(m_pane, QKeySequence(QKeySequence::SelectAll));
    QTest::keySequence(m_pane, QKeySequence(QKeySequence::Copy));
    QCOMPARE(QApplication::clipboard()->text(), copied);
    QCOMPARE(m_pane->toPlainText(), shown);
}

void TestRecipeView::selectionShowsOnlyWithFocus()
{
    auto* other = new QLineEdit(m_window.get());
    m_window->layout()->addWidget(other);
    Show("суп", "a", "b", "c");
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // The active group's colour is the one to look for: it is what marks a selection while the
    // pane has the focus.
    const QColor highlight = m_pane->palette().color(QPalette::Active, QPalette::Highlight);
    auto highlighted = [this, &highlight] {
        const QImage shot = m_pane->viewport()->grab().toImage();
        // Counts pixels of exactly the highlight colour, so smoothed edges are left out and 0
        // means no trace of a selection.
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                n += shot.pixelColor(x, y) == highlight;
        return n;
    };

    m_pane->setFocus();
    m_pane->selectAll();
    QTRY_VERIFY(m_pane->hasFocus());
    QVERIFY(highlighted() > 0);
    other->setFocus();
    QTRY_VERIFY(!m_pane->hasFocus());
    QCOMPARE(highlighted(), 0);
    // The selection is hidden but not lost when the focus moves to the line edit.
    QVERIFY(m_pane->textCursor().hasSelection());
    // Hidden, the selection still leaves the section colours as they are.
    const QImage shot = m_pane->viewport()->grab().toImage();
    bool nameColorSeen = false;
    for (int y = 0; y < shot.height() && !nameColorSeen; ++y)
        for (int x = 0; x < shot.width() && !nameColorSeen; ++x)
            nameColorSeen = shot.pixelColor(x, y) == kNameColor;
    QVERIFY(nameColorSeen);
}

void TestRecipeView::newPaneCopiesMarginsAndRendersOnce()
{
    AppSettings& s = GetAppSettings();
    const RECT first = m_pane->GetPageMargins();
    QCOMPARE(first, s.m_rectPageMargin);
    // A pane takes its margins from the settings when it is made. Changing the settings leaves the
    // first pane at its old values, and a pane added afterwards gets the new ones.
    s.m_rectPageMargin = RECT{1000, 900, 800, 700};
    QCOMPARE(m_pane->GetPageMargins(), first);

    Show("суп", "a", "b", "c");
    CRecipeView* later = AddPane();
    QCOMPARE(later->GetPageMargins(), s.m_rectPageMargin);
    QVERIFY(later->isReadOnly());
    // A recipe is already current, yet the new pane is empty until OnInitialUpdate() renders it.
    QVERIFY(later->toPlainText().isEmpty());
    later->OnInitialUpdate();
    QCOMPARE(later->toPlainText(), m_pane->toPlainText());
}

// Each section's colour is on the screen; with TARVEL_GRAB_DIR set the pane
// is saved there as recipe-pane.png for a look.
void TestRecipeView::drawsTheSections()
{
    GetAppSettings().m_bDefaultBackground = false;
    Show("Борщ украинский", "свёкла — 2 шт.\r\nкапуста — 300 г\r\nкартофель — 4 шт.",
         "Сварить бульон, добавить овощи и варить 20 минут. Подавать горячим.", "Со сметаной и зеленью.");
    const QImage shot = m_pane->viewport()->grab().toImage();
    const QString dir = qEnvironmentVariable("TARVEL_GRAB_DIR");
    if (!dir.isEmpty())
        QVERIFY(shot.save(dir + "/recipe-pane.png"));

    // Glyph stems come out in the exact colour of their section.
    auto seen = [&shot](const QColor& c) {
        // Stops at the first exact match; one pixel is enough to show that the section was drawn.
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) == c)
                    return true;
        return false;
    };
    QVERIFY(seen(kNameColor));
    QVERIFY(seen(kIngredientsColor));
    QVERIFY(seen(kMethodColor));
    QVERIFY(seen(kNoteColor));
    // Two pixels from the left edge, inside the margin the text keeps, so the background is seen
    // here.
    QCOMPARE(shot.pixelColor(2, shot.height() - 2), ColorFromRef(kStoredBack));
}

// The strip at the left edge: a click selects the line beside it with its
// break, a drag whole lines, a double click the paragraph.
void TestRecipeView::selectionBarSelectsLines()
{
    // Long enough to wrap at the window's width, so that one paragraph has several lines on the
    // screen.
    const QString method = QStringLiteral("Сварить бульон, добавить овощи и варить двадцать минут на медленном огне, "
                                          "помешивая и снимая пену");
    Show("суп", "a\r\nb", method, "c");
    auto* bar = m_pane->findChild<QWidget*>(QStringLiteral("selectionBar"));
    QVERIFY(bar);
    // The strip lies outside the viewport, directly to its left, and is just as tall.
    QCOMPARE(bar->geometry().right() + 1, m_pane->viewport()->geometry().left());
    QCOMPARE(bar->height(), m_pane->viewport()->height());

    // Gives the height of the line holding a document position. As the strip is as tall as the
    // viewport, the value is used unchanged in events sent to the strip.
    auto lineY = [this](int pos) {
        QTextCursor c(m_pane->document());
        c.setPosition(pos);
        return m_pane->cursorRect(c).center().y();
    };
    auto send = [bar](QEvent::Type type, int y) {
        // Events go straight to the strip, whatever lies above it. A release reports no buttons as
        // still held, while a press, move or double click reports the left one.
        const QPointF at(2, y);
        QMouseEvent e(type, at, bar->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &e);
    };
    // Qt puts U+2029 in selectedText() where a block ends, not a line feed.
    const QChar br = QChar::ParagraphSeparator;

    // С У П ¶ ¶ a ¶ b ¶ ¶ method...
    send(QEvent::MouseButtonPress, lineY(1));
    QCOMPARE(m_pane->textCursor().selectedText(), QStringLiteral("СУП") + br);
    QVERIFY(m_pane->hasFocus());
    // Position 7 is "b", so the drag from the first line covers the name, the blank line, "a" and
    // "b", each with its break.
    send(QEvent::MouseMove, lineY(7));
    QCOMPARE(m_pane->textCursor().selectedText(), QStringLiteral("СУП") + br + br + "a" + br + "b" + br);
    send(QEvent::MouseButtonRelease, lineY(7));

    // The method wraps; a click by its last line takes that line and the break.
    const int methodStart = 10;
    const int secondLine = int(method.indexOf(QStringLiteral("пену")));
    // Confirms that the text did wrap; on a single line the click could not tell a line from a
    // paragraph.
    QVERIFY(lineY(methodStart + secondLine) > lineY(methodStart));
    send(QEvent::MouseButtonPress, lineY(methodStart + secondLine));
    const QString line = m_pane->textCursor().selectedText();
    QVERIFY(line.size() > 1 && line.size() <= method.size());
    QVERIFY(line.endsWith(br));
    // Without its break the selected line must be the tail of the method, and the double click
    // further on then takes the method whole.
    QVERIFY(method.endsWith(line.chopped(1)));
    send(QEvent::MouseButtonRelease, lineY(methodStart + secondLine));
    send(QEvent::MouseButtonDblClick, lineY(methodStart + secondLine));
    QCOMPARE(m_pane->textCursor().selectedText(), method + br);
}

// Ctrl+C: the selection, name included, goes out in the method's format, as
// rich and as plain text; the pane then shows the recipe afresh.
void TestRecipeView::copyUsesTheMethodFormat()
{
    Show("суп", "1\u00A0л", "варить долго", "c");
    m_pane->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTextCursor part(m_pane->document());
    // "У" is at 1 and the method starts at 10, so 16 is the position right after "варить".
    part.setPosition(1);
    part.setPosition(16, QTextCursor::KeepAnchor); // "УП", two breaks, "1 л", two breaks, "варить"
    m_pane->setTextCursor(part);
    QVERIFY(CommandRouter::QueryState(ID_EDIT_COPY, {m_pane}).m_bEnabled);
    QTest::keyClick(m_pane, Qt::Key_C, Qt::ControlModifier);

    const QMimeData* copied = QApplication::clipboard()->mimeData();
    QVERIFY(copied->hasHtml());
    QCOMPARE(copied->text(), QStringLiteral("УП\n\n1\u00A0л\n\nварить"));
    const QString html = copied->html();
    // The name's words are in the copied part, but its serif face must not be: the method's face
    // and italics replace it in the rich text.
    QVERIFY2(html.contains("DejaVu Sans Mono"), qPrintable(html));
    QVERIFY2(!html.contains("DejaVu Serif"), qPrintable(html));
    QVERIFY(html.contains("font-style:italic"));

    // Back as it was: the name in its own font, from the top, no selection.
    QCOMPARE(FormatOfCharacter(*m_pane->document(), 1).fontFamilies().toStringList(), QStringList{"DejaVu Serif"});
    QVERIFY(!m_pane->textCursor().hasSelection());
    QCOMPARE(m_pane->textCursor().position(), 0);
    // Copy follows the selection, which the fresh rendering has just removed.
    QVERIFY(!CommandRouter::QueryState(ID_EDIT_COPY, {m_pane}).m_bEnabled);

    // Ctrl+Insert copies as well; with nothing selected Copy is off and the
    // key leaves the clipboard alone.
    QApplication::clipboard()->setText(QStringLiteral("прежнее"));
    QTest::keyClick(m_pane, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("прежнее"));
    m_pane->OnSelectAll();
    QTest::keyClick(m_pane, Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("СУП\n\n1\u00A0л\n\nварить долго\n\nc"));
}

void TestRecipeView::copyRecipeText()
{
    // Empty ingredients leave no gap: a single blank line separates the name from the method in
    // the copied text.
    Show("суп", "", "варить", "горячим, по\u00A0200\u00A0мл");
    // A known text on the clipboard lets the test tell "nothing copied" from "copied".
    QApplication::clipboard()->setText(QStringLiteral("прежнее"));
    m_pane->RunHandler(ID_COPY_RECIPE_TEXT);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("СУП\n\nварить\n\nгорячим, по\u00A0200\u00A0мл"));
    // Unlike Ctrl+C on a selection, this command keeps the sections' own formats, so the serif
    // face of the name and notes is in the rich text.
    QVERIFY(QApplication::clipboard()->mimeData()->html().contains("DejaVu Serif"));
    QVERIFY(!m_pane->textCursor().hasSelection());

    // Nothing shown: nothing to copy.
    m_doc->m_pCurRecipe = nullptr;
    m_doc->UpdateAllViews(&m_tree);
    QApplication::clipboard()->setText(QStringLiteral("прежнее"));
    m_pane->RunHandler(ID_COPY_RECIPE_TEXT);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("прежнее"));
}

void TestRecipeView::contextMenu_data()
{
    QTest::addColumn<bool>("fromKeyboard");
    QTest::addColumn<bool>("withSelection");
    QTest::newRow("right press, nothing selected") << false << false;
    QTest::newRow("right press on a selection") << false << true;
    QTest::newRow("menu key") << true << false;
}

// Menu 111: where it opens, its states, and that Select all runs from it.
void TestRecipeView::contextMenu()
{
    QFETCH(bool, fromKeyboard);
    QFETCH(bool, withSelection);
    Show("суп", "вода", "варить", "c");
    m_pane->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    QTextCursor part(m_pane->document());
    if (withSelection) {
        // "СУП" and two breaks take 0 to 4, so 5 to 9 is the word "вода".
        part.setPosition(5);
        part.setPosition(9, QTextCursor::KeepAnchor);
    }
    m_pane->setTextCursor(part);

    // From the keyboard: 5 pixels inside the corner of the client area, found
    // on the screen as the first pixels of the pane's background inside its
    // frame.
    QPoint clientCorner(-1, -1);
    {
        // Finds the corner in two scans, across at half height and down at three quarters of the
        // width. Each stops at its first match, and a coordinate left at -1 fails the check that
        // follows.
        const QImage shot = m_pane->grab().toImage();
        const QRgb back = m_pane->palette().color(QPalette::Active, QPalette::Base).rgb();
        for (int x = 0; x < shot.width() && clientCorner.x() < 0; ++x)
            if (shot.pixel(x, shot.height() / 2) == back)
                clientCorner.setX(x);
        for (int y = 0; y < shot.height() && clientCorner.y() < 0; ++y)
            if (shot.pixel(shot.width() * 3 / 4, y) == back)
                clientCorner.setY(y);
    }
    QVERIFY(clientCorner.x() >= 0 && clientCorner.y() >= 0);

    QStringList states;
    QPoint openedAt;
    // Set before the event is sent, so that it still fires if the menu runs a loop of its own and
    // sendEvent() does not return until the menu closes. If no menu is open, the list stays empty
    // and the wait for six entries fails.
    QTimer::singleShot(50, [&] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!popup)
            return;
        openedAt = popup->pos();
        for (QAction* action : popup->actions())
            if (!action->isSeparator())
                states << QStringLiteral("%1 %2").arg(action->text().remove(QLatin1Char('&')), action->isEnabled() ? "on" : "off");
        // Chooses the second entry, Select all, by keyboard, which also closes the menu.
        popup->setActiveAction(popup->actions().at(1));
        QTest::keyClick(popup, Qt::Key_Return);
    });
    const QPoint click = m_pane->viewport()->rect().center();
    if (fromKeyboard) {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(-1, -1), QPoint(-1, -1));
        QApplication::sendEvent(m_pane, &event);
    } else {
        QTest::mousePress(m_pane->viewport(), Qt::RightButton, {}, click);
        // The press leaves the selection alone, so Copy stays on with one.
        QContextMenuEvent event(QContextMenuEvent::Mouse, click, m_pane->viewport()->mapToGlobal(click));
        QApplication::sendEvent(m_pane->viewport(), &event);
    }
    QTRY_COMPARE(states.size(), 6);

    // Pictures go to the recipe shown; the clipboard holds none.
    QCOMPARE(states, (QStringList{withSelection ? "Копировать on" : "Копировать off", "Выбрать всё on",
                                  "Модифицировать... off", "Добавить в список покупок off", "Добавить фото... on",
                                  "Вставить фото off"}));
    const QPoint expected = fromKeyboard ? m_pane->mapToGlobal(clientCorner + QPoint(5, 5))
                                         : m_pane->viewport()->mapToGlobal(click);
    QCOMPARE(openedAt, expected);
    // Select all was chosen.
    QCOMPARE(m_pane->textCursor().selectedText().size(), m_pane->document()->characterCount() - 1);
}

// Six servings instead of four, then metric, marked, copied as shown; another
// recipe starts from its own servings; the record never changes.
void TestRecipeView::showsTheRecipeScaled()
{
    // The servings come from the text itself: "Выход: 4 порции" in the notes sets the spin box to
    // 4.
    Show("Блины", "2 стакана муки\r\nСоль — по вкусу\r\n2 или 3 яйца", "Добавить 200 г сахара.", "Выход: 4 порции");
    auto* servings = m_pane->findChild<QSpinBox*>("servings");
    auto* factor = m_pane->findChild<QComboBox*>("factor");
    auto* units = m_pane->findChild<QComboBox*>("units");
    QVERIFY(servings && factor && units);
    // Two controls share the strip: a spin box when the servings are known, a list of factors when
    // they are not.
    QVERIFY(servings->isVisible() && !factor->isVisible());
    QCOMPARE(servings->value(), 4);
    // The tooltip names what was left as written: the line with a choice of amounts is in it, the
    // flour that scales is not.
    QVERIFY(m_pane->viewport()->toolTip().contains("2 или 3 яйца"));
    QVERIFY(!m_pane->viewport()->toolTip().contains("муки"));

    // Six for four is a factor of 1.5, so 2 glasses become 3 and 200 g become 300 g, in the method
    // as well, while "2 или 3 яйца" stays.
    servings->setValue(6);
    const QString text = m_pane->toPlainText();
    QVERIFY2(text.contains("3 стакана муки\nСоль — по вкусу\n2 или 3 яйца\n\nДобавить 300 г сахара."),
             qPrintable(text));
    QCOMPARE(m_recipe->m_strIngredients.ToString(), QStringLiteral("2 стакана муки\r\nСоль — по вкусу\r\n2 или 3 яйца"));
    // The changed number is marked, the words around it are not.
    QTextCursor cursor(m_pane->document());
    // A cursor's charFormat() is that of the character before it, so one past the start is needed
    // to see the format of the first character.
    cursor.setPosition(int(text.indexOf("3 стакана")) + 1);
    QVERIFY(cursor.charFormat().hasProperty(QTextFormat::BackgroundBrush));
    cursor.setPosition(int(text.indexOf("муки")) + 1);
    QVERIFY(!cursor.charFormat().hasProperty(QTextFormat::BackgroundBrush));

    // The second entry stands for metric units. Scaling comes in as well: the 3 glasses of flour
    // become 360 g, 120 g for each.
    units->setCurrentIndex(1);
    QVERIFY(m_pane->toPlainText().contains("360 г муки"));
    QVERIFY(GetAppSettings().m_bMetricUnits);
    m_pane->RunHandler(ID_COPY_RECIPE_TEXT);
    QVERIFY(QApplication::clipboard()->text().contains("360 г муки"));
    // The choice of units is kept in the settings and not per recipe, so it is undone before the
    // next recipe is checked in glasses.
    units->setCurrentIndex(0);

    // Another recipe, without servings: ×1 to begin with, then ×½.
    auto other = std::make_unique<RecipeNode>();
    other->m_strIngredients = QStringLiteral("2 стакана молока");
    m_doc->m_pCurRecipe = other.get();
    m_doc->UpdateAllViews(&m_tree);
    QVERIFY(!servings->isVisible() && factor->isVisible());
    QCOMPARE(factor->currentText(), QStringLiteral("×1"));
    QCOMPARE(m_pane->toPlainText(), QStringLiteral("2 стакана молока\n\n"));
    // The word follows the number: half of "2 стакана" is "1 стакан".
    factor->setCurrentText(QStringLiteral("×½"));
    QCOMPARE(m_pane->toPlainText(), QStringLiteral("1 стакан молока\n\n"));

    // Back to the first: its own four servings again.
    m_doc->m_pCurRecipe = m_recipe.get();
    m_doc->UpdateAllViews(&m_tree);
    QCOMPARE(servings->value(), 4);
    QVERIFY(m_pane->toPlainText().contains("2 стакана муки"));
    // The second recipe is local to the test and the document outlives it, so the document is left
    // with no current recipe; the strip has nothing to scale then and disappears.
    m_doc->m_pCurRecipe = nullptr;
    m_doc->UpdateAllViews(&m_tree);
    QVERIFY(!m_pane->GetServingsBar()->isVisible());
}

void TestRecipeView::servingsStripStaysWholeInANarrowPane_data()
{
    // The pane's width, and whether the strip's controls fit on one line.
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("oneLine");
    // Widths are the window's; the pane is narrower by the layout's margins.
    QTest::newRow("wide") << 900 << true;
    QTest::newRow("beside the shopping list") << 330 << false;
    QTest::newRow("narrower still") << 240 << false;
}

void TestRecipeView::servingsStripStaysWholeInANarrowPane()
{
    QFETCH(int, width);
    QFETCH(bool, oneLine);
    m_window->resize(width, 400);
    // Servings unknown: the longer "Количество:" with its factor box.
    Show("квас", "2 стакана молока", "", "");
    // The resize reaches the pane through the layout, so the width is waited for; the events after
    // it let the strip arrange its controls for that width.
    QTRY_COMPARE(m_pane->width(), width - 2 * m_window->layout()->contentsMargins().left());
    QCoreApplication::processEvents();
    ServingsBar* bar = m_pane->GetServingsBar();
    QVERIFY(bar->isVisible());
    std::vector<QRect> controls;
    // The search goes through nested children, including the inner parts of boxes, so it is
    // narrowed to visible labels, buttons, combo boxes and spin boxes.
    for (QWidget* control : bar->findChildren<QWidget*>()) {
        if (!control->isVisible() || (!qobject_cast<QLabel*>(control) && !qobject_cast<QAbstractButton*>(control)
                                      && !qobject_cast<QComboBox*>(control) && !qobject_cast<QSpinBox*>(control)))
            continue;
        // Whole: not squeezed below what its text needs, nor out of the strip.
        const QString what = control->objectName() + QLatin1Char(' ') + control->metaObject()->className();
        QVERIFY2(control->width() >= control->minimumSizeHint().width(), qPrintable(what));
        // Positions are mapped to the strip because a control may sit inside another widget there,
        // and its own geometry would be relative to that one.
        const QRect at(control->mapTo(bar, QPoint(0, 0)), control->size());
        QVERIFY2(bar->rect().contains(at), qPrintable(what));
        controls.push_back(at);
    }
    // A control that was dropped or hidden for lack of room would pass the checks in the loop
    // unseen, so the number is checked too.
    QCOMPARE(controls.size(), size_t(5));
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j)
            QVERIFY(!controls[i].intersects(controls[j]));
    // Overlapping in height with the first control counts as being on its line, as controls of
    // different heights need not share a top edge.
    const bool sameLine = std::all_of(controls.begin(), controls.end(), [&](const QRect& r) {
        return r.top() < controls[0].bottom() && r.bottom() > controls[0].top();
    });
    QCOMPARE(sameLine, oneLine);
    // The text starts below the strip, however many lines it takes.
    QVERIFY(m_pane->viewport()->geometry().top() >= bar->geometry().bottom());
}

namespace {

// How many pixels of the image in box are near colour.
int Pixels(const QImage& image, const QRect& box, QColor color)
{
    // The box is cut to the image first, so it may reach past the edges. A pixel counts when each
    // of its three channels is less than 40 away, which lets in the slight shifts that scaling
    // brings.
    int count = 0;
    for (int y = qMax(0, box.top()); y <= qMin(image.height() - 1, box.bottom()); ++y)
        for (int x = qMax(0, box.left()); x <= qMin(image.width() - 1, box.right()); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - color.red()) < 40 && qAbs(c.green() - color.green()) < 40
                && qAbs(c.blue() - color.blue()) < 40)
                ++count;
        }
    return count;
}

} // namespace

// Takes the browser's place: registered as a URL handler, it records addresses that would
// otherwise be opened.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Has to be a slot, as QDesktopServices calls the handler by its method name.
    void Open(const QUrl& url) { opened << url; }
};

void TestRecipeView::showsPicturesBesideTheNameAndBelowTheNotes()
{
    RcpRecipeExtras extras;
    extras.m_pictures.push_back(PictureFixtures::SolidPicture(600, 400, Qt::red, QStringLiteral("Щи")));
    // Bytes that are no picture show nothing and stop nothing.
    extras.m_pictures.push_back(RcpPicture::FromBytes(QStringLiteral("image/png"), QByteArray("broken")));
    extras.m_pictures.push_back(PictureFixtures::SolidPicture(100, 50, Qt::green, QStringLiteral("Подача")));
    extras.m_tags = QStringList{QStringLiteral("постное")};
    m_recipe->SetExtras(&extras);
    Show("Щи", "капуста", "варить", "со сметаной");
    // The first picture stands before the name and its caption is not in the text; the last one
    // follows the notes on a line of its own with its caption beneath. The broken one leaves no
    // character behind.
    QCOMPARE(m_pane->toPlainText(),
             QString(QChar::ObjectReplacementCharacter) + QStringLiteral("ЩИ\n\nМетки: постное\n\nкапуста\n\nварить\n\n"
                                                                         "со сметаной\n") + QChar::ObjectReplacementCharacter
                 + QStringLiteral("\nПодача"));

    // Run at two widths, so the sizes are worked out from the viewport at the time of the call and
    // not fixed beforehand.
    const auto check = [this] {
        const std::vector<RecipePictures::Float> floats = RecipePictures::Floats(*m_pane->document());
        QCOMPARE(floats.size(), size_t(1));
        const qreal room = m_pane->viewport()->width() - 2 * m_pane->document()->documentMargin();
        const QRectF box = floats[0].box;
        // A third of the width at most, at the right of the top.
        QVERIFY2(box.width() <= room / 3 + 1 && box.width() >= room / 3 - 2, qPrintable(QString::number(box.width())));
        // The source is 600 by 400, so a box in proportion is two thirds as high as it is wide.
        QCOMPARE(qRound(box.width() * 2 / 3), qRound(box.height()));
        QVERIFY(box.right() >= room - 1 && box.top() <= m_pane->document()->documentMargin() + 1);
        const QImage shot = m_pane->viewport()->grab().toImage();
        // Four pixels are cut from each side to keep blended edges out of the count, and a tenth
        // of the rest may still differ.
        const QRect inside = box.adjusted(4, 4, -4, -4).toRect();
        QVERIFY(Pixels(shot, inside, Qt::red) > inside.width() * inside.height() * 9 / 10);
        // The other picture, at its own size, below the notes.
        QVERIFY(Pixels(shot, shot.rect(), Qt::green) > 100 * 50 * 9 / 10);
    };
    check();
    // The text copied holds no stand-ins for the pictures.
    m_pane->RunHandler(ID_COPY_RECIPE_TEXT);
    // The line that held the last picture remains as an empty one, which is why a blank line
    // precedes the caption.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("ЩИ\n\nМетки: постное\n\nкапуста\n\nварить\n\nсо сметаной\n\nПодача"));
    // A wider pane, a larger picture; still a third.
    m_window->resize(840, 500);
    // The window is resized at once but the pane follows through the layout, so the check waits
    // until the viewport has grown.
    QTRY_VERIFY(m_pane->viewport()->width() > 700);
    check();
}

void TestRecipeView::decodesOnlyThePicturesShown()
{
    // The sources count how often their bytes are read, which shows when a picture is really
    // loaded.
    auto shownBytes = std::make_shared<PictureFixtures::CountingSource>(PictureFixtures::Solid(40, 40, Qt::blue));
    auto otherBytes = std::make_shared<PictureFixtures::CountingSource>(PictureFixtures::Solid(40, 40, Qt::cyan));
    RcpRecipeExtras extras;
    extras.m_pictures.push_back(PictureFixtures::InSource(shownBytes));
    m_recipe->SetExtras(&extras);
    RecipeNode other;
    extras.m_pictures = {PictureFixtures::InSource(otherBytes)};
    other.SetExtras(&extras);
    Show("Щи", "капуста", "", "");
    // One read for the rendering: the bytes are fetched when the recipe is shown and then not
    // again, even for another pane.
    QCOMPARE(shownBytes->reads.load(), 1);
    // Another pane and another rendering take the decoded picture.
    AddPane()->OnInitialUpdate();
    m_doc->UpdateAllViews(nullptr);
    QCOMPARE(shownBytes->reads.load(), 1);
    // The other recipe has a picture but was not shown, so its bytes were not touched.
    QCOMPARE(otherBytes->reads.load(), 0);
}

void TestRecipeView::showsTheSelectedBook()
{
    RcpBookNode book;
    book.m_strName = QStringLiteral("Супы");
    // A book is shown when no recipe is current, so the recipe is cleared before the book is set.
    m_doc->m_pCurRecipe = nullptr;
    m_doc->m_pCurBook = &book;
    m_doc->UpdateAllViews(&m_tree);
    // Nothing of its own to show: the pane stays empty as for any book.
    QCOMPARE(m_pane->toPlainText(), QString());

    RcpBookExtras extras;
    extras.m_strDescription = QStringLiteral("Горячие и холодные.");
    extras.m_pictures.push_back(PictureFixtures::SolidPicture(300, 300, Qt::blue));
    book.SetExtras(&extras);
    m_doc->UpdateAllViews(&m_tree);
    QCOMPARE(m_pane->toPlainText(),
             QString(QChar::ObjectReplacementCharacter) + QStringLiteral("СУПЫ\n\nГорячие и холодные."));
    QCOMPARE(RecipePictures::Floats(*m_pane->document()).size(), size_t(1));
    QVERIFY(!m_pane->GetServingsBar()->isVisible());
    // The picture is at 0, "СУПЫ" at 1 to 4 and two breaks at 5 and 6, so 8 is inside the
    // description, which has the notes' colour.
    QCOMPARE(FormatOfCharacter(*m_pane->document(), 8).foreground().color(), kNoteColor);
    // The book is a local variable and the document lives on until cleanup(), so the pointer must
    // not be left behind.
    m_doc->m_pCurBook = nullptr;
}

void TestRecipeView::picturesDroppedOrPastedAreAStep()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray bytes = PictureFixtures::Solid(30, 20, Qt::red);
    const QString photo = dir.filePath(QStringLiteral("щи.png"));
    {
        QFile file(photo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // The recipe is put into the document's own books here, unlike the fixture's m_recipe, because
    // the test also covers the undo history and the modified flag.
    RcpBookNode* book = m_doc->m_books.InsertNew(nullptr, false);
    RecipeNode* recipe = book->m_recipes.InsertNew(nullptr, false);
    recipe->m_strName = QStringLiteral("Щи");
    m_doc->GetModel();
    m_doc->SetCurRecipe(recipe, &m_tree);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(photo)});
    QWidget* target = m_pane->viewport();
    const QPoint at = target->rect().center();
    // A drop follows an accepted enter event in Qt's order of things, so the enter comes first and
    // its answer is checked.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // Waited for, as the picture may be added after the drop event has returned.
    QTRY_VERIFY(recipe->GetExtras());
    QCOMPARE(recipe->GetExtras()->m_pictures.size(), size_t(1));
    // The file's bytes are stored as they are, not decoded and written again.
    QCOMPARE(recipe->GetExtras()->m_pictures[0].Bytes(), bytes);
    // A drop is one step in the history, so one Undo() takes it back.
    QCOMPARE(m_doc->History().count(), 1);
    QVERIFY(m_doc->IsModified());
    QCOMPARE(RecipePictures::Floats(*m_pane->document()).size(), size_t(1));

    // Pasted, the next picture follows the first.
    QImage pasted(16, 16, QImage::Format_RGB32);
    pasted.fill(Qt::blue);
    // An image without a file behind it, unlike the drop: the clipboard offers pixels here, not an
    // address.
    QApplication::clipboard()->setImage(pasted);
    m_pane->setFocus();
    QTest::keyClick(m_pane, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(recipe->GetExtras()->m_pictures.size(), size_t(2));
    QCOMPARE(m_doc->History().count(), 2);
    m_doc->Undo();
    m_doc->Undo();
    // Two steps back there are no extras at all, not an empty set of them, and the document counts
    // as unmodified again.
    QVERIFY(!recipe->GetExtras());
    QVERIFY(!m_doc->IsModified());
    QVERIFY(!RecipePictures::HasPictures(*m_pane->document()));

    // Without a recipe shown the pane takes no picture.
    m_doc->SetCurRecipe(nullptr, &m_tree);
    // The same data is offered as before, so the missing recipe is what makes the difference.
    QDragEnterEvent refused(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &refused);
    QVERIFY(!refused.isAccepted());
}

void TestRecipeView::sourceOpensInTheBrowser()
{
    UrlCatcher catcher;
    // Replaces the browser for this scheme throughout the process, so it is removed again at the
    // end, before the catcher goes out of scope.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    RcpRecipeExtras extras;
    extras.m_strSource = QStringLiteral("https://example.org/shchi");
    m_recipe->SetExtras(&extras);
    Show("Щи", "капуста", "", "");
    const int address = int(m_pane->toPlainText().indexOf(QStringLiteral("https")));
    QTextCursor cursor(m_pane->document());
    // Three characters into the address, so that both the click and the key land inside the link
    // and not on its edge.
    cursor.setPosition(address + 3);
    const QRect where = m_pane->cursorRect(cursor);
    QTest::mouseClick(m_pane->viewport(), Qt::LeftButton, {}, where.center());
    QTRY_COMPARE(catcher.opened, QList<QUrl>{QUrl(extras.m_strSource)});
    // The keyboard's Enter on it too.
    m_pane->setTextCursor(cursor);
    QTest::keyClick(m_pane, Qt::Key_Return);
    // Two in total: one from the click and one from the key.
    QCOMPARE(catcher.opened.size(), 2);
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

// On paper the picture takes its share of the paper's width, not of the
// pane's, and the lines drawn one by one leave it out nowhere.
void TestRecipeView::printsThePictures()
{
    RcpRecipeExtras extras;
    extras.m_pictures.push_back(PictureFixtures::SolidPicture(900, 600, Qt::red));
    extras.m_pictures.push_back(PictureFixtures::SolidPicture(300, 100, Qt::green));
    m_recipe->SetExtras(&extras);
    Show("Щи", "капуста", "варить", "");
    QImage paper(850, 1100, QImage::Format_RGB32); // letter at 100 dots an inch
    // 3937 dots a metre are 100 an inch, which makes the 850 by 1100 image a page of 8.5 by 11
    // inches.
    paper.setDotsPerMeterX(3937);
    paper.setDotsPerMeterY(3937);
    paper.fill(Qt::white);
    const RecipePager pager(*m_pane->document(), paper, QMargins(1440, 1440, 1440, 1440));
    QCOMPARE(pager.PageCount(), 1);
    {
        // The painter is closed by the end of this block, before the image is read.
        QPainter painter(&paper);
        pager.DrawPage(painter, 0, false);
    }
    const QRect print = pager.PrintRect();
    const int third = print.width() / 3;
    // The whole picture a third of the text's width, at its right edge.
    QRect right(print.right() - third + 3, print.top() + 3, third - 6, third * 2 / 3 - 6);
    // The area checked is 3 pixels inside the expected picture on each side; its height is two
    // thirds of its width, as in the 900 by 600 source.
    QVERIFY(Pixels(paper, right, Qt::red) > right.width() * right.height() * 9 / 10);
    // Left of the picture, with 12 pixels to spare, there must be no red at all over the whole
    // height of the text area.
    QCOMPARE(Pixels(paper, QRect(print.left(), print.top(), print.width() - third - 12, print.height()), Qt::red), 0);
    QVERIFY(Pixels(paper, print, Qt::green) > 0);
}

QTEST_MAIN(TestRecipeView)
#include "tst_recipe_view.moc"
