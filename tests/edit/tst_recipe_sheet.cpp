/*
 * Opens the tabbed recipe dialog as a user would and checks what its pages hand back. A test puts
 * texts, a rating or extras into the sheet, RunSheet opens it modally and runs the test's steps on
 * the open sheet, and the same members are read again once DoModal has returned. OK passes on what
 * was edited and leaves the rest exactly as it was set; the other ways out change nothing. The
 * section fonts come from the global application settings, which initTestCase replaces and
 * cleanupTestCase puts back.
 */
#include "edit/RecipeSheet.h"
#include "settings/AppSettings.h"
#include "Typing.h"
#include "ui/MessageBox.h"
#include "ModalDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCompleter>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUrl>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <functional>
#include <map>

class TestRecipeSheet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void captionsTabsAndButtons_data();
    void captionsTabsAndButtons();
    void okReturnsTexts();
    void unopenedPagesKeepPresets();
    void viewedPagesKeepPresets();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void enterKey_data();
    void enterKey();
    void ratingRoundTrip_data();
    void ratingRoundTrip();
    void ratingByKeyboard_data();
    void ratingByKeyboard();
    void sectionFonts();
    void keyboardReachesTabs();
    void extrasLookedThroughComeBackAsSet();
    void extrasEdited();
    void tagsCompleteTheLastOne();
    void picturesDroppedOnThePage();

private:
    // The settings as they were before the tests, kept by value, since the tests write into the
    // global object itself.
    AppSettings m_saved;
};

namespace {

// Runs the sheet modally; `act` works on it while it is open, as a user
// would. A sheet that `act` leaves open is cancelled so the test goes on.
int RunSheet(CRecipeSheet& sheet, const std::function<void(CRecipeSheet&)>& act)
{
    // DoModal blocks, so the steps are queued first and run inside the sheet's event loop. A
    // failed check in `act` returns from `act` alone; the visibility test after it then cancels
    // the sheet, and the run does not hang on an open dialog.
    QTimer::singleShot(0, [&] {
        auto* open = qobject_cast<CRecipeSheet*>(QApplication::activeModalWidget());
        QVERIFY(open == &sheet);
        act(sheet);
        if (sheet.isVisible())
            sheet.reject();
    });
    return sheet.DoModal();
}

// Clicks the button itself instead of calling accept or reject, so the wiring between the button
// box and the sheet is tested too.
void Press(CRecipeSheet& sheet, QDialogButtonBox::StandardButton which)
{
    auto* box = sheet.findChild<QDialogButtonBox*>();
    QVERIFY(box);
    QTest::mouseClick(box->button(which), Qt::LeftButton);
}

// Opens tab nPage and types at the end of its field.
void TypeAtEnd(CRecipeSheet& sheet, int nPage, CRecipeEdit& edit, const QString& text)
{
    // The page is brought up first, so that its field has received its preset text before anything
    // is typed after it.
    sheet.TabWidget()->setCurrentIndex(nPage);
    edit.SetSel(-1, -1);
    Type(&edit, text);
}

// The texts have different line breaks on purpose. The lone line feed in the ingredients shows
// whether a page gave back its member untouched or wrote it anew from the field, which reads
// breaks as "\r\n". Rating index 3 is the fourth of five buttons running from -2 to +2, so it
// stands for +1.
void Preset(CRecipeSheet& sheet)
{
    sheet.m_pageName.m_strText = QStringLiteral("Блины");
    sheet.m_pageIngredients.m_strText = QStringLiteral("Мука\n200 г"); // a lone line feed
    sheet.m_pageMethod.m_strText = QStringLiteral("Смешать.\r\nИспечь.");
    sheet.m_pageNote.m_strText = QStringLiteral("С мёдом");
    sheet.m_pageNote.m_nRatingIndex = 3;
}

// Gives the encoded bytes and not an image, because the tests compare stored pictures byte for
// byte. Different sizes and colours keep two pictures from being mistaken for each other.
QByteArray Jpeg(int width, int height, QColor color = Qt::darkRed)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// Extras as a file may hold them: an amount no box shows in full, words
// with odd spaces, tags that are not in the sheet's own form.
RcpRecipeExtras OddExtras()
{
    RcpRecipeExtras e;
    // The servings box shows this as "0,33". If the page wrote back what the box shows, the recipe
    // would get 0.33 instead of a third, and the comparison in extrasLookedThroughComeBackAsSet
    // would fail.
    e.m_dServings = 1.0 / 3;
    e.m_strServingsUnit = QStringLiteral(" порции  на двоих");
    e.m_nPrepMinutes = 15;
    e.m_nTotalMinutes = 1000000;
    e.m_strSource = QStringLiteral("  «Книга о вкусной и здоровой пище», с. 112 ");
    // The first and the last tag differ in case alone, and the middle one has a blank in front and
    // two inside. Tags typed by a user are tidied and freed of such doubles, as extrasEdited
    // shows; these must survive being looked at.
    e.m_tags = QStringList{QStringLiteral("постное"), QStringLiteral(" на  праздник"), QStringLiteral("Постное")};
    e.m_pictures.push_back(RcpPicture::FromBytes(QStringLiteral("image/jpeg"), Jpeg(40, 30), QStringLiteral("Готово")));
    e.m_pictures.push_back(RcpPicture::FromBytes(QStringLiteral("image/jpeg"), Jpeg(30, 40, Qt::darkGreen)));
    return e;
}

// The height is in twentieths of a point, so 320 is 16 points, and the colour has red in its low
// byte, then green, then blue. sectionFonts expects the values converted in this way.
CHARFORMAT Font(quint32 effects, int twips, COLORREF color)
{
    CHARFORMAT cf;
    cf.dwMask = 0xF800001F;
    cf.dwEffects = effects;
    cf.yHeight = twips;
    cf.crTextColor = color;
    cf.bCharSet = 204;
    cf.szFaceName = QStringLiteral("DejaVu Sans");
    return cf;
}

} // namespace

void TestRecipeSheet::initTestCase()
{
    // Makes Qt's standard locations point to places meant for tests, so the user's own files are
    // not touched. It comes before the settings are first asked for here.
    QStandardPaths::setTestModeEnabled(true);
    m_saved = GetAppSettings();
    // A reference to the global settings, so the fonts assigned below are the ones the sheets in
    // these tests see. The copy in m_saved has to be taken before this.
    AppSettings& s = GetAppSettings();
    s.m_fontName.cf = Font(CFE_BOLD, 320, 0x000000C0);
    s.m_fontIngredients.cf = Font(0, 200, 0);
    s.m_fontMethod.cf = Font(0, 220, 0x00404040);
    s.m_fontNote.cf = Font(CFE_ITALIC, 240, 0x00008000);
}

void TestRecipeSheet::cleanupTestCase()
{
    GetAppSettings() = m_saved;
}

void TestRecipeSheet::captionsTabsAndButtons_data()
{
    QTest::addColumn<int>("caption");
    QTest::addColumn<QString>("title");
    QTest::newRow("add") << 141 << QStringLiteral("Новый рецепт");
    QTest::newRow("modify") << 142 << QStringLiteral("Изменить рецепт");
}

void TestRecipeSheet::captionsTabsAndButtons()
{
    QFETCH(int, caption);
    QFETCH(QString, title);
    CRecipeSheet sheet(caption);
    QCOMPARE(sheet.windowTitle(), title);

    QTabWidget* tabs = sheet.TabWidget();
    const QStringList expected{QStringLiteral("Название рецепта"), QStringLiteral("Состав"),
                               QStringLiteral("Способ приготовления"), QStringLiteral("Примечание"),
                               QStringLiteral("Фото")};
    QStringList got;
    // An ampersand in a tab's text marks its shortcut letter, so it is removed before the captions
    // are compared.
    for (int i = 0; i < tabs->count(); ++i)
        got << tabs->tabText(i).remove(QLatin1Char('&'));
    QCOMPARE(got, expected);
    QCOMPARE(tabs->widget(0), &sheet.m_pageName);
    QCOMPARE(tabs->widget(3), &sheet.m_pageNote);
    QCOMPARE(tabs->widget(4), &sheet.m_pagePhoto);
    QCOMPARE(tabs->currentIndex(), 0);

    auto* box = sheet.findChild<QDialogButtonBox*>();
    QVERIFY(box);
    QCOMPARE(box->standardButtons(), QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // standardButtons does not report a button added with a text of its own; counting the buttons
    // would reveal one.
    QCOMPARE(box->buttons().size(), 2);
    QVERIFY(box->button(QDialogButtonBox::Ok)->isDefault());
}

void TestRecipeSheet::okReturnsTexts()
{
    // Each page's text comes back with "\r\n" breaks, whatever the page.
    CRecipeSheet sheet(142);
    Preset(sheet);
    const int result = RunSheet(sheet, [](CRecipeSheet& s) {
        TypeAtEnd(s, 0, s.m_pageName.m_edit, QStringLiteral(" тонкие"));
        TypeAtEnd(s, 1, s.m_pageIngredients.m_edit, QStringLiteral("\nМолоко"));
        TypeAtEnd(s, 2, s.m_pageMethod.m_edit, QStringLiteral("\nПодать."));
        TypeAtEnd(s, 3, s.m_pageNote.m_edit, QStringLiteral("!"));
        Press(s, QDialogButtonBox::Ok);
    });
    QCOMPARE(result, int(IDOK));
    QCOMPARE(sheet.m_pageName.m_strText, QStringLiteral("Блины тонкие"));
    // Editing a page rewrites its whole text: the preset's lone line feed comes back as "\r\n"
    // together with the break typed by Enter.
    QCOMPARE(sheet.m_pageIngredients.m_strText, QStringLiteral("Мука\r\n200 г\r\nМолоко"));
    QCOMPARE(sheet.m_pageMethod.m_strText, QStringLiteral("Смешать.\r\nИспечь.\r\nПодать."));
    QCOMPARE(sheet.m_pageNote.m_strText, QStringLiteral("С мёдом!"));
    QCOMPARE(sheet.m_pageNote.m_nRatingIndex, 3);
}

// Opening the sheet shows the name page, and the test picks the method page; the ingredients and
// the note stay unopened. Such a page has no edited text in its field, so OK must leave its member
// alone. Reading the field regardless could replace the recipe's text with an empty one.
void TestRecipeSheet::unopenedPagesKeepPresets()
{
    CRecipeSheet sheet(142);
    Preset(sheet);
    const int result = RunSheet(sheet, [](CRecipeSheet& s) {
        // The method page only; its field shows the preset, broken into lines.
        s.TabWidget()->setCurrentIndex(2);
        // The "\r\n" of the preset counts as one break, giving two paragraphs and no empty one
        // between them.
        QCOMPARE(s.m_pageMethod.m_edit.document()->blockCount(), 2);
        TypeAtEnd(s, 2, s.m_pageMethod.m_edit, QStringLiteral(" Подать."));
        Press(s, QDialogButtonBox::Ok);
    });
    QCOMPARE(result, int(IDOK));
    QCOMPARE(sheet.m_pageMethod.m_strText, QStringLiteral("Смешать.\r\nИспечь. Подать."));
    QCOMPARE(sheet.m_pageName.m_strText, QStringLiteral("Блины")); // shown first, unchanged
    QCOMPARE(sheet.m_pageIngredients.m_strText, QStringLiteral("Мука\n200 г")); // never opened: as set
    QCOMPARE(sheet.m_pageNote.m_strText, QStringLiteral("С мёдом"));
    QCOMPARE(sheet.m_pageNote.m_nRatingIndex, 3);
    QVERIFY(!sheet.m_pageIngredients.IsInitialized());
}

void TestRecipeSheet::viewedPagesKeepPresets()
{
    // Breaks of every kind a file may hold: a page only looked at gives its
    // text back as it was set, not in the form the field reads back.
    const QString odd = QStringLiteral("Мука\n200 г\u2028Соль\rПерец\r\n");
    CRecipeSheet sheet(142);
    CRecipePage* pages[] = {&sheet.m_pageName, &sheet.m_pageIngredients, &sheet.m_pageMethod, &sheet.m_pageNote};
    for (CRecipePage* page : pages)
        page->m_strText = odd;
    sheet.m_pageNote.m_nRatingIndex = 1;
    const int result = RunSheet(sheet, [](CRecipeSheet& s) {
        for (int i = 3; i >= 0; --i)
            s.TabWidget()->setCurrentIndex(i);
        Press(s, QDialogButtonBox::Ok);
    });
    QCOMPARE(result, int(IDOK));
    // Here the pages were set up, unlike in unopenedPagesKeepPresets, so the texts are kept
    // because nothing was edited and not because a page was skipped.
    for (CRecipePage* page : pages) {
        QVERIFY(page->IsInitialized());
        QCOMPARE(page->m_strText, odd);
    }
    QCOMPARE(sheet.m_pageNote.m_nRatingIndex, 1);
}

void TestRecipeSheet::cancelChangesNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel button") << "button";
    QTest::newRow("escape") << "escape";
    QTest::newRow("close box") << "close";
}

void TestRecipeSheet::cancelChangesNothing()
{
    QFETCH(QString, how);
    CRecipeSheet sheet(142);
    Preset(sheet);
    const int result = RunSheet(sheet, [&](CRecipeSheet& s) {
        TypeAtEnd(s, 0, s.m_pageName.m_edit, QStringLiteral("!"));
        TypeAtEnd(s, 2, s.m_pageMethod.m_edit, QStringLiteral("!"));
        TypeAtEnd(s, 3, s.m_pageNote.m_edit, QStringLiteral("!"));
        // Index 0 is the rating -2. The preset is 3, so the button really changes, and a rating
        // that leaked past Cancel would be seen.
        QTest::mouseClick(s.m_pageNote.RatingButton(0), Qt::LeftButton);
        // Escape is sent to the note's field and not to the sheet, so it also shows that the
        // editor lets the key through to the dialog.
        if (how == QLatin1String("button"))
            Press(s, QDialogButtonBox::Cancel);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(&s.m_pageNote.m_edit, Qt::Key_Escape);
        else
            s.close();
        // Checked before RunSheet can step in: it cancels a sheet that is still open, and the
        // result would then be IDCANCEL even if the way out being tested did nothing.
        QVERIFY(!s.isVisible());
    });
    QCOMPARE(result, int(IDCANCEL));
    QCOMPARE(sheet.m_pageName.m_strText, QStringLiteral("Блины"));
    QCOMPARE(sheet.m_pageMethod.m_strText, QStringLiteral("Смешать.\r\nИспечь."));
    QCOMPARE(sheet.m_pageNote.m_strText, QStringLiteral("С мёдом"));
    QCOMPARE(sheet.m_pageNote.m_nRatingIndex, 3);
}

void TestRecipeSheet::enterKey_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("confirms");
    QTest::newRow("name") << 0 << true;
    QTest::newRow("ingredients") << 1 << false;
    QTest::newRow("method") << 2 << false;
    QTest::newRow("note") << 3 << false;
}

// In the one-line name field Enter presses the default button and the sheet closes with OK. On the
// other pages it starts a new line, so the test types on and presses OK itself. Both ways end in
// IDOK; stillOpen, noted right after the key, tells them apart.
void TestRecipeSheet::enterKey()
{
    QFETCH(int, page);
    QFETCH(bool, confirms);
    CRecipeSheet sheet(141);
    bool stillOpen = false;
    const int result = RunSheet(sheet, [&](CRecipeSheet& s) {
        CRecipePage* p = qobject_cast<CRecipePage*>(s.TabWidget()->widget(page));
        TypeAtEnd(s, page, p->m_edit, QStringLiteral("а"));
        QTest::keyClick(&p->m_edit, Qt::Key_Return);
        stillOpen = s.isVisible();
        if (stillOpen) {
            Type(&p->m_edit, QStringLiteral("б"));
            Press(s, QDialogButtonBox::Ok);
        }
    });
    QCOMPARE(result, int(IDOK));
    QCOMPARE(stillOpen, !confirms);
    auto* p = qobject_cast<CRecipePage*>(sheet.TabWidget()->widget(page));
    QCOMPARE(p->m_strText, confirms ? QStringLiteral("а") : QStringLiteral("а\r\nб"));
}

// The values are button indexes, 0 for -2 up to 4 for +2. A preset outside that range, such as 7
// or -1, checks no button and has to come back as it was unless one is clicked.
void TestRecipeSheet::ratingRoundTrip_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("click"); // -1: no click
    QTest::addColumn<int>("expected");
    QTest::newRow("new recipe, left at 0") << 2 << -1 << 2;
    QTest::newRow("0 to +2") << 2 << 4 << 4;
    QTest::newRow("+1 to -2") << 3 << 0 << 0;
    QTest::newRow("-1 to -1") << 1 << 1 << 1;
    QTest::newRow("no button selected stays") << 7 << -1 << 7;
    QTest::newRow("no button, then +1") << -1 << 3 << 3;
}

void TestRecipeSheet::ratingRoundTrip()
{
    QFETCH(int, preset);
    QFETCH(int, click);
    QFETCH(int, expected);
    CRecipeSheet sheet(142);
    sheet.m_pageNote.m_nRatingIndex = preset;
    const int result = RunSheet(sheet, [&](CRecipeSheet& s) {
        s.TabWidget()->setCurrentIndex(3);
        // For a preset of 7 or -1 the comparison is false for all five buttons, so this also
        // proves that none is checked.
        for (int i = 0; i < 5; ++i)
            QCOMPARE(s.m_pageNote.RatingButton(i)->isChecked(), i == preset);
        if (click >= 0)
            QTest::mouseClick(s.m_pageNote.RatingButton(click), Qt::LeftButton);
        Press(s, QDialogButtonBox::Ok);
    });
    QCOMPARE(result, int(IDOK));
    QCOMPARE(sheet.m_pageNote.m_nRatingIndex, expected);
}

// An arrow moves the check along with the focus and wraps at both ends: right from 4 leads to 0,
// left from 0 to 4. With no button checked, Tab stops at the first one, index 0, without checking
// it, so the rating stays -1; an arrow to the right from there checks index 1.
void TestRecipeSheet::ratingByKeyboard_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<int>("tabStop");  // the button Shift+Tab from the notes reaches
    QTest::addColumn<QString>("arrows"); // L, R, U, D
    QTest::addColumn<int>("expected");
    QTest::newRow("0 checked") << 2 << 2 << QString() << 2;
    QTest::newRow("+1 checked") << 3 << 3 << QString() << 3;
    QTest::newRow("right") << 2 << 2 << QStringLiteral("R") << 3;
    QTest::newRow("down") << 2 << 2 << QStringLiteral("D") << 3;
    QTest::newRow("left twice") << 2 << 2 << QStringLiteral("LL") << 0;
    QTest::newRow("up") << 1 << 1 << QStringLiteral("U") << 0;
    QTest::newRow("right past +2 wraps") << 4 << 4 << QStringLiteral("R") << 0;
    QTest::newRow("left past -2 wraps") << 0 << 0 << QStringLiteral("L") << 4;
    QTest::newRow("none checked") << -1 << 0 << QString() << -1;
    QTest::newRow("none checked, right") << -1 << 0 << QStringLiteral("R") << 1;
}

void TestRecipeSheet::ratingByKeyboard()
{
    QFETCH(int, preset);
    QFETCH(int, tabStop);
    QFETCH(QString, arrows);
    QFETCH(int, expected);
    CRecipeSheet sheet(142);
    sheet.m_pageNote.m_nRatingIndex = preset;
    const int result = RunSheet(sheet, [&](CRecipeSheet& s) {
        // Keyboard focus exists in the active window alone, so without this wait the focus checks
        // below could fail on a slow desktop.
        QVERIFY(QTest::qWaitForWindowActive(&s));
        s.TabWidget()->setCurrentIndex(3);
        CNotePage& page = s.m_pageNote;
        page.m_edit.setFocus();
        QVERIFY(page.m_edit.hasFocus());
        // Gives -1 while the focus is outside the five buttons, so a Tab that went elsewhere fails
        // the comparison with tabStop.
        const auto focusIndex = [&] {
            for (int i = 0; i < 5; ++i)
                if (page.RatingButton(i)->hasFocus())
                    return i;
            return -1;
        };
        // Back from the notes: the checked button, not the last one.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusIndex(), tabStop);
        // Tab leaves the group at once for the notes.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(page.m_edit.hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusIndex(), tabStop);

        const std::map<QChar, Qt::Key> keys{
            {u'L', Qt::Key_Left}, {u'R', Qt::Key_Right}, {u'U', Qt::Key_Up}, {u'D', Qt::Key_Down}};
        // The focused widget is asked for again at each key because every arrow moves the focus.
        // "LL" from index 2 goes to 1, and the second key must be sent to that button to reach 0.
        for (QChar c : arrows)
            QTest::keyClick(QApplication::focusWidget(), keys.at(c));
        // The check went with the focus.
        if (!arrows.isEmpty())
            QCOMPARE(focusIndex(), expected);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(page.RatingButton(i)->isChecked(), i == expected);
        // From the newly checked button, back and forth with Tab again.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(page.m_edit.hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusIndex(), expected >= 0 ? expected : 0);
        Press(s, QDialogButtonBox::Ok);
    });
    QCOMPARE(result, int(IDOK));
    // An expected value of -1 means that no button got checked, and the rating must then equal the
    // preset.
    QCOMPARE(sheet.m_pageNote.m_nRatingIndex, expected >= 0 ? expected : preset);
}

void TestRecipeSheet::sectionFonts()
{
    CRecipeSheet sheet(142);
    Preset(sheet);
    RunSheet(sheet, [](CRecipeSheet& s) {
        s.TabWidget()->setCurrentIndex(3);
        // Points are the twips from initTestCase divided by 20: 320 gives 16 and 240 gives 12. The
        // colours follow from the byte order, 0x000000C0 being red and 0x00008000 green.
        const struct {
            CRecipeEdit* edit;
            bool bold, italic;
            double points;
            QColor color;
        } cases[] = {
            {&s.m_pageName.m_edit, true, false, 16, QColor(0xC0, 0, 0)},
            {&s.m_pageNote.m_edit, false, true, 12, QColor(0, 0x80, 0)},
        };
        for (const auto& c : cases) {
            const QTextCharFormat f = c.edit->document()->begin().begin().fragment().charFormat();
            QCOMPARE(f.fontWeight() == QFont::Bold, c.bold);
            QCOMPARE(f.fontItalic(), c.italic);
            QCOMPARE(f.fontPointSize(), c.points);
            QCOMPARE(f.foreground().color(), c.color);
            QCOMPARE(f.fontFamilies().toStringList(), QStringList{QStringLiteral("DejaVu Sans")});
        }
        // The texts are laid out, so they show.
        for (const auto& c : cases)
            QTRY_VERIFY(c.edit->document()->firstBlock().layout()->lineCount() > 0);
        // A large name font still fits its one line.
        QVERIFY(s.m_pageName.m_edit.height() >= s.m_pageName.m_edit.OneLineHeight());
        // Setting the font is no edit: nothing to undo yet.
        QVERIFY(!s.m_pageNote.m_edit.document()->isUndoAvailable());
    });
}

void TestRecipeSheet::keyboardReachesTabs()
{
    CRecipeSheet sheet(141);
    RunSheet(sheet, [](CRecipeSheet& s) {
        QTabWidget* tabs = s.TabWidget();
        // Ctrl+Tab from inside a field moves on to the next page and back.
        QTest::keyClick(&s.m_pageName.m_edit, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(tabs->currentIndex(), 1);
        QCOMPARE(s.m_pageIngredients.m_edit.GetText(), QString());
        // Shift+Tab reaches a widget as the key Backtab, so this is Ctrl+Shift+Tab.
        QTest::keyClick(&s.m_pageIngredients.m_edit, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(tabs->currentIndex(), 0);
        // Tab leaves a field of several lines rather than typing a tab into it.
        tabs->setCurrentIndex(2);
        s.m_pageMethod.m_edit.setFocus();
        QTest::keyClick(&s.m_pageMethod.m_edit, Qt::Key_Tab);
        QCOMPARE(s.m_pageMethod.m_edit.GetText(), QString());
        QVERIFY(!s.m_pageMethod.m_edit.hasFocus());
        QVERIFY(tabs->tabBar()->focusPolicy() & Qt::TabFocus);
    });
}

void TestRecipeSheet::extrasLookedThroughComeBackAsSet()
{
    CRecipeSheet sheet(142);
    Preset(sheet);
    const RcpRecipeExtras odd = OddExtras();
    sheet.SetExtras(&odd);
    const int result = RunSheet(sheet, [](CRecipeSheet& s) {
        // Goes through all the pages, the photos included, so that each has loaded its controls by
        // the time OK is pressed.
        for (int i = s.TabWidget()->count() - 1; i >= 0; --i)
            s.TabWidget()->setCurrentIndex(i);
        // What a person sees: the amount as far as the box shows it, the
        // time also in hours, the first picture as the recipe's own.
        QCOMPARE(s.m_pageName.ServingsBox()->text(), QStringLiteral("0,33"));
        QCOMPARE(s.m_pageName.MinutesBox(2)->text(), QStringLiteral("1000000 мин"));
        // The tags are joined with a comma and a blank. The second tag starts with a blank of its
        // own, which gives the two blanks after the first comma.
        QCOMPARE(s.m_pageNote.TagsEdit()->text(), QStringLiteral("постное,  на  праздник, Постное"));
        QCOMPARE(s.m_pagePhoto.List()->count(), 2);
        QCOMPARE(s.m_pagePhoto.List()->item(0)->text(), QStringLiteral("Главное фото: Готово"));
        QCOMPARE(s.m_pagePhoto.CaptionEdit()->text(), QStringLiteral("Готово"));
        Press(s, QDialogButtonBox::Ok);
    });
    QCOMPARE(result, int(IDOK));
    // Compares the extras as a whole, so the third of a serving, the odd blanks, the doubled tag
    // and the pictures must all be unchanged, though the boxes show some of them in a shorter
    // form.
    QVERIFY(sheet.GetExtras() == odd);
}

void TestRecipeSheet::extrasEdited()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray first = Jpeg(64, 48);
    const QByteArray second = Jpeg(48, 64, Qt::darkBlue);
    // The text file stands between the two pictures: it has to be reported without stopping the
    // one after it from being added.
    const QStringList files{WriteFile(dir, QStringLiteral("a.jpg"), first),
                            WriteFile(dir, QStringLiteral("notes.txt"), "Борщ"),
                            WriteFile(dir, QStringLiteral("b.jpg"), second)};
    CRecipeSheet sheet(142);
    Preset(sheet);
    QString message;
    const int result = RunSheet(sheet, [&](CRecipeSheet& s) {
        CNamePage& name = s.m_pageName;
        name.ServingsBox()->setValue(4);
        name.ServingsUnitEdit()->setText(QStringLiteral("  порции "));
        name.MinutesBox(0)->setValue(20);
        name.MinutesBox(1)->setValue(70);
        QCOMPARE(name.findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly) != nullptr, true);
        QStringList shown;
        // Captions of input fields have a buddy, the widget their shortcut leads to. Leaving those
        // out keeps the labels that put a time in hours. The 70 minutes give "1 ч 10 мин"; the 20
        // minutes and the total left alone give no text.
        for (QLabel* label : name.findChildren<QLabel*>())
            if (!label->text().isEmpty() && !label->buddy())
                shown << label->text();
        QCOMPARE(shown, QStringList{QStringLiteral("1 ч 10 мин")});
        name.SourceEdit()->setText(QStringLiteral("https://example.org/borscht "));

        s.TabWidget()->setCurrentIndex(3);
        QLineEdit* tags = s.m_pageNote.TagsEdit();
        tags->setFocus();
        // Semicolons part tags as well as commas, blanks around a tag and empty tags are dropped,
        // and a tag that differs in case alone counts as the same one. What remains is the first
        // spelling of "постное" and then "быстро".
        Type(tags, QStringLiteral("постное,  быстро;; Постное, "));

        s.TabWidget()->setCurrentIndex(4);
        CPhotoPage& photos = s.m_pagePhoto;
        // Registered before AddFiles, which does not return until the message about the refused
        // file has been closed.
        WhenModal([&message](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            message = box->text();
            box->accept();
        });
        photos.AddFiles(files);
        QCOMPARE(photos.List()->count(), 2);
        // Added after the selected one, and each takes a caption of its own.
        QCOMPARE(photos.List()->currentRow(), 0);
        photos.List()->setCurrentRow(1);
        photos.CaptionEdit()->setFocus();
        Type(photos.CaptionEdit(), QStringLiteral("Тарелка"));
        // Moves b.jpg with its caption above a.jpg, which makes it the main picture. A copy of
        // a.jpg is then added after the selected row 0, becomes row 1 and is removed again, so the
        // final order is b.jpg, a.jpg.
        photos.findChild<QPushButton*>(QStringLiteral("pictureUp"))->click();
        QCOMPARE(photos.List()->currentRow(), 0);
        QCOMPARE(photos.List()->item(0)->text(), QStringLiteral("Главное фото: Тарелка"));
        photos.AddFiles({files[0]});
        QCOMPARE(photos.List()->currentRow(), 1);
        photos.findChild<QPushButton*>(QStringLiteral("removePicture"))->click();
        Press(s, QDialogButtonBox::Ok);
    });
    QCOMPARE(result, int(IDOK));
    QCOMPARE(message, QStringLiteral("Not every file was added:\nnotes.txt: The file is not a picture Tarvel can read."));
    const RcpRecipeExtras e = sheet.GetExtras();
    QCOMPARE(e.m_dServings, 4.0);
    QCOMPARE(e.m_strServingsUnit, QStringLiteral("порции"));
    QCOMPARE(e.m_nPrepMinutes, 20);
    QCOMPARE(e.m_nCookMinutes, 70);
    // The total stays 0, meaning not set: it is not worked out from the 20 and 70 minutes.
    QCOMPARE(e.m_nTotalMinutes, 0);
    QCOMPARE(e.m_strSource, QStringLiteral("https://example.org/borscht"));
    QCOMPARE(e.m_tags, (QStringList{QStringLiteral("постное"), QStringLiteral("быстро")}));
    QCOMPARE(e.m_pictures.size(), size_t(2));
    // The very bytes of the file are kept; a picture that had been decoded and encoded again would
    // differ.
    QCOMPARE(e.m_pictures[0].Bytes(), second);
    QCOMPARE(e.m_pictures[0].m_strCaption, QStringLiteral("Тарелка"));
    QCOMPARE(e.m_pictures[1].Bytes(), first);
    QCOMPARE(e.m_pictures[1].m_strCaption, QString());
}

void TestRecipeSheet::tagsCompleteTheLastOne()
{
    CRecipeSheet sheet(142);
    sheet.SetTagCandidates({QStringLiteral("быстро"), QStringLiteral("на праздник"), QStringLiteral("Наваристое")});
    RunSheet(sheet, [](CRecipeSheet& s) {
        s.TabWidget()->setCurrentIndex(3);
        QLineEdit* tags = s.m_pageNote.TagsEdit();
        tags->setFocus();
        // Completion looks at the text after the last comma. "на" matches two of the three
        // candidates whatever the case, and row 1 is "Наваристое". The completion covers the whole
        // line, earlier tags included, because a line edit replaces all its text with the one
        // chosen.
        Type(tags, QStringLiteral("быстро,на"));
        QCompleter* completer = tags->completer();
        QCOMPARE(completer->completionCount(), 2);
        completer->setCurrentRow(1);
        // Taken, it replaces the tag typed, and the tags before it stay.
        QCOMPARE(completer->currentCompletion(), QStringLiteral("быстро, Наваристое"));
    });
}

void TestRecipeSheet::picturesDroppedOnThePage()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray bytes = Jpeg(20, 20);
    const QString photo = WriteFile(dir, QStringLiteral("кекс.jpg"), bytes);
    CRecipeSheet sheet(142);
    RunSheet(sheet, [&](CRecipeSheet& s) {
        s.TabWidget()->setCurrentIndex(4);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(photo)});
        QWidget* target = s.m_pagePhoto.List()->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // In a real drag a widget that refuses the enter event gets no drop, so this is checked
        // before the drop is sent.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        // Waits for the picture, so the page may take in the file after the drop event has
        // returned.
        QTRY_COMPARE(s.m_pagePhoto.Pictures().size(), size_t(1));
        QCOMPARE(s.m_pagePhoto.Pictures()[0].Bytes(), bytes);

        // A picture pasted in the list.
        QImage pasted(30, 10, QImage::Format_RGB32);
        pasted.fill(Qt::yellow);
        // An image on the clipboard comes without a file and its encoding, so the page has to
        // encode it; the type checked below shows that it uses PNG.
        QApplication::clipboard()->setImage(pasted);
        s.m_pagePhoto.List()->setFocus();
        QTest::keyClick(s.m_pagePhoto.List(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(s.m_pagePhoto.Pictures().size(), size_t(2));
        QCOMPARE(s.m_pagePhoto.Pictures()[1].m_strType, QStringLiteral("image/png"));
    });
}

QTEST_MAIN(TestRecipeSheet)
#include "tst_recipe_sheet.moc"
