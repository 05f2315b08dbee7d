/*
 * Drives the recipe search and the tag list through a running application, as a user would, and
 * checks the criteria kept between searches and the results windows that open. Collections are
 * written to disk and opened from there by Open, not handed over in memory. The dialogs are modal,
 * so ExecuteCommand does not return while one is up; a polling timer started beforehand works the
 * controls from inside that wait. A new results window is added at the end of the application's
 * documents, which is why tests look at the last one.
 */
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/TarvelApp.h"
#include "document/TarvelDoc.h"
#include "storage/CollectionFile.h"
#include "recipeview/RecipeView.h"
#include "res/CommandIds.h"
#include "search/SearchDlg.h"
#include "search/TagsDlg.h"
#include "tree/LeftView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

enum : int {
    IDC_NAME = 1036, IDC_METHOD = 1037, IDC_NOTES = 1038, IDC_INGREDIENTS = 1039, IDC_RATING = 1040,
    IDC_MATCH_ALL = 1041, IDC_MATCH_ANY = 1042, IDC_MATCH_CASE = 1043, IDC_SORT_RESULTS = 1044,
    IDC_CLEAR = 1049, IDC_SEARCH = 1, IDC_CANCEL = 2,
};
// The three mode buttons of each field, in the order name, ingredients, method, notes.
const int kModeButtons[4][3] = {{1045, 1008, 1009}, {1046, 1010, 1011}, {1047, 1013, 1014}, {1048, 1015, 1016}};

QLineEdit* Edit(CSearchDlg* dlg, int id) { return qobject_cast<QLineEdit*>(dlg->GetDlgItem(id)); }
QAbstractButton* Button(CSearchDlg* dlg, int id) { return qobject_cast<QAbstractButton*>(dlg->GetDlgItem(id)); }
QComboBox* Combo(CSearchDlg* dlg) { return qobject_cast<QComboBox*>(dlg->GetDlgItem(IDC_RATING)); }

// The dialog's controls in a line: texts, the checked button of each group
// (or -), case and sort flags, the rating item.
QString Controls(CSearchDlg* dlg)
{
    // Tests compare the whole string, so the order of the parts is fixed. The fields go as in
    // kModeButtons, not in the order of their ids.
    QStringList parts;
    for (int id : {IDC_NAME, IDC_INGREDIENTS, IDC_METHOD, IDC_NOTES})
        parts << '"' + Edit(dlg, id)->text() + '"';
    QString modes;
    for (const auto& group : kModeButtons) {
        // Stays -1, shown as a dash, when no button of the group is checked. There is one digit
        // per field: 2001 means the third button for name, the first for ingredients and method,
        // the second for notes.
        int checked = -1;
        for (int i = 0; i < 3; ++i)
            if (Button(dlg, group[i])->isChecked())
                checked = i;
        modes += checked < 0 ? QStringLiteral("-") : QString::number(checked);
    }
    parts << modes;
    parts << (Button(dlg, IDC_MATCH_ANY)->isChecked() ? QStringLiteral("any")
              : Button(dlg, IDC_MATCH_ALL)->isChecked() ? QStringLiteral("all") : QStringLiteral("-"));
    parts << (Button(dlg, IDC_MATCH_CASE)->isChecked() ? QStringLiteral("case") : QStringLiteral("nocase"));
    parts << (Button(dlg, IDC_SORT_RESULTS)->isChecked() ? QStringLiteral("sort") : QStringLiteral("nosort"));
    parts << QString::number(Combo(dlg)->currentIndex());
    return parts.join(' ');
}

// A dialog at its defaults: four empty texts, the first mode button of each group, match any, case
// ignored, sorting on, rating item 0. A cleared dialog must give the same string.
const QString kStartUp = QStringLiteral("\"\" \"\" \"\" \"\" 0000 any nocase sort 0");

} // namespace

// Qt Test calls the private slots itself: initTestCase once, then init and cleanup around each
// test function and each of its data rows. A slot ending in _data supplies the rows for its
// namesake. The temporary directory lasts for the whole run, the application for one test.
class TestSearchWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void enabledWhileACollectionIsOpen();
    void firstOpeningAndPresetFromLastSearch();
    void clearThenCancelKeepsCriteria();
    void clearThenSearchFindsEverything();
    void ratingCombo_data();
    void ratingCombo();
    void tabFollowsTheTemplate();
    void resultsWindowsAreNumbered();
    void resultsAreAnOrdinaryCollection();
    void tagsOfTheActiveCollection();

private:
    CTarvelDoc* Open(const QString& name, const std::function<void(RcpBookList&)>& fill);
    // Runs the Search command; the dialog is handed to act, which closes it.
    // Returns the text of the message box that followed, if any.
    QString Search(const std::function<void(CSearchDlg*)>& act);
    QString Search(const QString& nameText, bool bSort = false);
    std::vector<CTarvelDoc*> Documents() const;
    static QStringList ResultNames(const CTarvelDoc* doc);

    QTemporaryDir m_dir;
    std::unique_ptr<CTarvelApp> m_app;
};

void TestSearchWindow::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // setPath affects only QSettings objects made after it, so this has to run before init creates
    // the first application. User settings in ini format then go to the temporary directory.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
}

void TestSearchWindow::init()
{
    // A new application means no criteria left from the previous test and a numbering that starts
    // over: two tests each expect their first results window to be SearchResults1.
    m_app = std::make_unique<CTarvelApp>();
    QVERIFY(m_app->InitInstance({}));
}

void TestSearchWindow::cleanup()
{
    // A document still marked as modified could make the exit stop at a question with no one to
    // answer it, so the flags are cleared before OnAppExit.
    for (CTarvelDoc* doc : Documents())
        doc->SetModifiedFlag(false);
    m_app->OnAppExit();
    m_app.reset();
}

// Writes the books to a file and opens that through the application, so a test works with a
// collection as loaded. Take nodes from the returned document and not from fill, since books is
// local to this call.
CTarvelDoc* TestSearchWindow::Open(const QString& name, const std::function<void(RcpBookList&)>& fill)
{
    RcpBookList books;
    fill(books);
    const QString path = m_dir.filePath(name);
    WriteCollectionFile(path, books);
    return m_app->OpenDocumentFile(path);
}

// The node is already in the book's list when it is returned, so the caller can go on filling it
// in. ratingCombo relies on recipes keeping the order of these calls.
RecipeNode* AddRecipe(RcpBook& book, const QString& name, qint16 rating = 0)
{
    RecipeNode* recipe = book.m_recipes.InsertNew(nullptr, false);
    recipe->m_strName = name;
    recipe->m_nRating = rating;
    return recipe;
}

// Serves for chapters too: m_chapters is itself a book list, so passing it adds a book one level
// down.
RcpBookNode* AddBook(RcpBookList& books, const QString& name)
{
    RcpBookNode* book = books.InsertNew(nullptr, false);
    book->m_strName = name;
    return book;
}

// The timer goes on firing in the dialog's own event loop, and that is where act runs. A search
// that finds something returns an empty string, one without matches the text of the box.
QString TestSearchWindow::Search(const std::function<void(CSearchDlg*)>& act)
{
    // One poll for the dialog and the message box that may follow, gone with
    // the command: nothing is left waiting for a box that never came.
    QString message;
    // Lets act run once, though the timer may fire again while the dialog is still up. It is set
    // before the call, because act may process events and so let the timer in again.
    bool dialogSeen = false;
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        if (auto* dlg = qobject_cast<CSearchDlg*>(modal); dlg && !dialogSeen) {
            dialogSeen = true;
            act(dlg);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            // The text is taken before the click, since the click ends the box. Without the click
            // ExecuteCommand would go on waiting.
            message = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start();
    m_app->GetMainFrame()->ExecuteCommand(ID_SEARCH);
    // A command that opened nothing must not look like a successful search, which gives an empty
    // string.
    if (!dialogSeen)
        return QStringLiteral("<no dialog>");
    return message;
}

// Sets just the name and the sort flag; the other controls keep what the dialog was preset with,
// that is the criteria of the last search. Sorting is off unless asked for, unlike in a newly
// opened dialog.
QString TestSearchWindow::Search(const QString& nameText, bool bSort)
{
    return Search([&](CSearchDlg* dlg) {
        Edit(dlg, IDC_NAME)->setText(nameText);
        Button(dlg, IDC_SORT_RESULTS)->setChecked(bSort);
        Button(dlg, IDC_SEARCH)->click();
    });
}

// The application keeps ownership, so an entry dangles once its document is closed. Take a new
// list after opening or closing something.
std::vector<CTarvelDoc*> TestSearchWindow::Documents() const
{
    std::vector<CTarvelDoc*> docs;
    for (const auto& doc : m_app->GetDocuments())
        docs.push_back(doc.get());
    return docs;
}

// Gives each top-level book in brackets, followed by its own recipes, and does not go into
// chapters. That is enough for a results window, which holds one book without chapters.
QStringList TestSearchWindow::ResultNames(const CTarvelDoc* doc)
{
    QStringList names;
    for (const RcpBookNode* book = doc->m_books.m_pHead; book; book = book->m_pNext) {
        names << '[' + book->m_strName + ']';
        for (const RecipeNode* r = book->m_recipes.m_pHead; r; r = r->m_pNext)
            names << r->m_strName;
    }
    return names;
}

// The command depends on an open collection and not on the active pane, so it is tried from both
// panes and again after the document is closed.
void TestSearchWindow::enabledWhileACollectionIsOpen()
{
    CMainFrame* main = m_app->GetMainFrame();
    QVERIFY(!main->CommandState(ID_SEARCH).m_bEnabled);
    QVERIFY(!main->ExecuteCommand(ID_SEARCH));

    CTarvelDoc* doc = m_app->OnFileNew();
    QVERIFY(doc);
    CChildFrame* frame = main->ActiveChildFrame();
    for (QWidget* pane : {static_cast<QWidget*>(frame->GetTreePane()), static_cast<QWidget*>(frame->GetRecipePane())}) {
        frame->SetActivePane(pane);
        QVERIFY(main->CommandState(ID_SEARCH).m_bEnabled);
    }
    QVERIFY(m_app->CloseDocument(doc));
    QVERIFY(!main->CommandState(ID_SEARCH).m_bEnabled);
}

// The search finds nothing, which shows that the criteria are remembered even without a result.
void TestSearchWindow::firstOpeningAndPresetFromLastSearch()
{
    Open(QStringLiteral("a.tvl"), [](RcpBookList& books) { AddRecipe(*AddBook(books, "Супы"), "Щи", 1); });

    QString first;
    QString message = Search([&](CSearchDlg* dlg) {
        first = Controls(dlg);
        QVERIFY(dlg->focusWidget() == Edit(dlg, IDC_NAME));
        // White space around a text is cut off, and a text of nothing else, like the notes below,
        // counts as not given.
        Edit(dlg, IDC_NAME)->setText(QStringLiteral("  борщ  "));
        Edit(dlg, IDC_NOTES)->setText(QStringLiteral(" \t "));
        Edit(dlg, IDC_METHOD)->setText(QStringLiteral("варить\t"));
        Button(dlg, kModeButtons[0][2])->click();
        Button(dlg, kModeButtons[3][1])->click();
        Button(dlg, IDC_MATCH_ALL)->click();
        Button(dlg, IDC_MATCH_CASE)->click();
        Button(dlg, IDC_SORT_RESULTS)->click();
        Combo(dlg)->setCurrentIndex(3);
        Button(dlg, IDC_SEARCH)->click();
    });
    QCOMPARE(first, kStartUp);
    QCOMPARE(message, QStringLiteral("Can not find any proper recipe."));

    const SearchCriteria& crit = m_app->GetSearchCriteria();
    QCOMPARE(crit.m_strNameText, QStringLiteral("борщ"));
    QVERIFY(crit.m_bNameGiven && crit.m_bMethodGiven && !crit.m_bNotesGiven && !crit.m_bIngredientsGiven);
    QCOMPARE(crit.m_strMethodText, QStringLiteral("варить"));
    // The threshold is the combo's index less 2, so item 3 gives 1.
    QCOMPARE(crit.m_nMinRating, qint16(1));

    QString second;
    Search([&](CSearchDlg* dlg) {
        second = Controls(dlg);
        Button(dlg, IDC_CANCEL)->click();
    });
    // The blank notes text is gone, yet the mode button chosen for it is remembered as the last
    // digit of 2001.
    QCOMPARE(second, QStringLiteral("\"борщ\" \"\" \"варить\" \"\" 2001 all case nosort 3"));
}

// Clear changes the controls and leaves the dialog open; cancelling afterwards must leave the
// stored criteria as they were.
void TestSearchWindow::clearThenCancelKeepsCriteria()
{
    Open(QStringLiteral("a.tvl"), [](RcpBookList& books) { AddRecipe(*AddBook(books, "Супы"), "Щи", 1); });
    Search(QStringLiteral("щи"), true);
    QString cleared;
    Search([&](CSearchDlg* dlg) {
        // No search was made with these three changes, so neither the cleared dialog nor the next
        // one may show them.
        Button(dlg, kModeButtons[2][2])->click();
        Button(dlg, IDC_MATCH_CASE)->click();
        Combo(dlg)->setCurrentIndex(4);
        Button(dlg, IDC_CLEAR)->click();
        cleared = Controls(dlg);
        QVERIFY(dlg->isVisible());
        Button(dlg, IDC_CANCEL)->click();
    });
    QCOMPARE(cleared, kStartUp);
    QCOMPARE(m_app->GetSearchCriteria().m_strNameText, QStringLiteral("щи"));
    QString again;
    Search([&](CSearchDlg* dlg) {
        again = Controls(dlg);
        dlg->reject();
    });
    QCOMPARE(again, QStringLiteral("\"щи\" \"\" \"\" \"\" 0000 any nocase sort 0"));
}

// The recipes have the lowest, the middle and the highest rating and lie in a book, a chapter and
// a second collection, so a leftover filter would have something to leave out.
void TestSearchWindow::clearThenSearchFindsEverything()
{
    Open(QStringLiteral("a.tvl"), [](RcpBookList& books) {
        RcpBookNode* book = AddBook(books, "Супы");
        AddRecipe(*book, "Щи", -2);
        AddRecipe(*AddBook(book->m_chapters, "Холодные"), "Окрошка", 2);
    });
    Open(QStringLiteral("b.tvl"), [](RcpBookList& books) { AddRecipe(*AddBook(books, "Каши"), "Гречка", 0); });
    // Leaves a name in the criteria that matches nothing; if Clear did not remove it, the next
    // search would fail too. It opens no window and uses up no number.
    QCOMPARE(Search(QStringLiteral("нет такого")), QStringLiteral("Can not find any proper recipe."));
    const QString message = Search([](CSearchDlg* dlg) {
        Button(dlg, IDC_CLEAR)->click();
        Button(dlg, IDC_SEARCH)->click();
    });
    QCOMPARE(message, QString());
    const std::vector<CTarvelDoc*> docs = Documents();
    QCOMPARE(docs.size(), size_t(3));
    QCOMPARE(docs.back()->GetTitle(), QStringLiteral("SearchResults1 - 3 found"));
    // Ordered by name across both collections: Clear has switched sorting back on, although the
    // search before it ran with sorting off.
    QCOMPARE(ResultNames(docs.back()), (QStringList{"[SearchResults]", "Гречка", "Окрошка", "Щи"}));
}

// Each row has the item selected first, the text typed over it, the expected threshold and the
// recipes found. An item gives its index less 2; no item gives -1 - 2 = -3, which is below the
// lowest rating and so finds everything.
void TestSearchWindow::ratingCombo_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("threshold");
    QTest::addColumn<QStringList>("found");
    // Ordered by rating from -2 to 2, so all.mid(n) is the recipes rated n - 2 or better: mid(3)
    // leaves ratings 1 and 2.
    const QStringList all{"Плохой", "Так себе", "Обычный", "Хороший", "Отличный"};
    QTest::newRow("---") << 0 << QString() << -2 << all;
    QTest::newRow("Not Bad") << 1 << QString() << -1 << all.mid(1);
    QTest::newRow("Not Tested") << 2 << QString() << 0 << all.mid(2);
    QTest::newRow("Good") << 3 << QString() << 1 << all.mid(3);
    QTest::newRow("Excellent") << 4 << QString() << 2 << all.mid(4);
    QTest::newRow("nothing selected") << -1 << QString() << -3 << all;
    // Typing leaves the item selected before it: the typed text selects the
    // item it names, or no item.
    QTest::newRow("typed text of no item") << 3 << QStringLiteral("Хорошо") << -3 << all;
    QTest::newRow("typed item text") << 0 << QStringLiteral("Good") << 1 << all.mid(3);
}

void TestSearchWindow::ratingCombo()
{
    QFETCH(int, item);
    QFETCH(QString, typed);
    QFETCH(int, threshold);
    QFETCH(QStringList, found);

    Open(QStringLiteral("a.tvl"), [](RcpBookList& books) {
        RcpBookNode* book = AddBook(books, "Всё");
        const char* names[] = {"Плохой", "Так себе", "Обычный", "Хороший", "Отличный"};
        for (int i = 0; i < 5; ++i)
            AddRecipe(*book, QString::fromUtf8(names[i]), qint16(i - 2));
    });
    Search([&](CSearchDlg* dlg) {
        Combo(dlg)->setCurrentIndex(item);
        // Unsorted results keep the order of the ratings; sorted by name, Отличный would come
        // before Плохой.
        Button(dlg, IDC_SORT_RESULTS)->setChecked(false);
        if (!typed.isEmpty()) {
            QLineEdit* field = Combo(dlg)->lineEdit();
            field->selectAll();
            // Key by key, Cyrillic included.
            for (const QChar ch : typed)
                QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QCOMPARE(field->text(), typed);
        }
        Button(dlg, IDC_SEARCH)->click();
    });
    QCOMPARE(m_app->GetSearchCriteria().m_nMinRating, qint16(threshold));
    QCOMPARE(ResultNames(Documents().back()).mid(1), found);

    // Neither an index nor the -1 of an empty selection, so a dialog that never opened fails the
    // comparison below.
    int shown = -2;
    Search([&](CSearchDlg* dlg) {
        shown = Combo(dlg)->currentIndex();
        dlg->reject();
    });
    // The way back from threshold to item: 1 selects item 3, and -3 selects none.
    QCOMPARE(shown, threshold + 2 >= 0 ? threshold + 2 : -1);
}

void TestSearchWindow::tabFollowsTheTemplate()
{
    m_app->OnFileNew();
    QStringList visited;
    Search([&](CSearchDlg* dlg) {
        // GetDlgItem goes from id to widget and the test needs the reverse. The range takes in the
        // highest id used here, 1049.
        const std::map<QWidget*, int> ids = [&] {
            std::map<QWidget*, int> map;
            for (int id = 0; id < 1100; ++id)
                if (QWidget* w = dlg->GetDlgItem(id))
                    map[w] = id;
            return map;
        }();
        QApplication::setActiveWindow(dlg);
        Edit(dlg, IDC_NAME)->setFocus();
        // Fifteen stops make a full round; the other eleven show that Tab goes from Cancel back to
        // the name field and repeats the order.
        for (int i = 0; i < 26; ++i) {
            QWidget* focus = dlg->focusWidget();
            if (focus && focus->parentWidget() == Combo(dlg))
                focus = Combo(dlg); // the combo's own text field
            visited << (ids.count(focus) ? QString::number(ids.at(focus)) : QStringLiteral("?"));
            QTest::keyClick(dlg->focusWidget(), Qt::Key_Tab);
        }
        dlg->reject();
    });
    // Each group of buttons is one stop, at its checked button.
    QCOMPARE(visited.join(' '), QStringLiteral("1036 1045 1039 1046 1037 1047 1038 1048 1040 1042 1043 1044 1 1049 2 "
                                               "1036 1045 1039 1046 1037 1047 1038 1048 1040 1042 1043"));
}

void TestSearchWindow::resultsWindowsAreNumbered()
{
    Open(QStringLiteral("a.tvl"), [](RcpBookList& books) {
        RcpBookNode* book = AddBook(books, "Супы");
        AddRecipe(*book, "Суп гороховый");
        AddRecipe(*AddBook(book->m_chapters, "Грибные"), "Грибной СУП");
    });
    Open(QStringLiteral("b.tvl"), [](RcpBookList& books) { AddRecipe(*AddBook(books, "Разное"), "Суп-пюре"); });

    QCOMPARE(Search(QStringLiteral("СУП")), QString());
    CTarvelDoc* first = Documents().back();
    QCOMPARE(first->GetTitle(), QStringLiteral("SearchResults1 - 3 found"));
    // Unsorted, the chapter's recipe comes ahead of the book's own, and the second collection
    // follows the first. Case is ignored, so СУП also finds Суп.
    QCOMPARE(ResultNames(first), (QStringList{"[SearchResults]", "Грибной СУП", "Суп гороховый", "Суп-пюре"}));

    QCOMPARE(Search(QStringLiteral("борщ")), QStringLiteral("Can not find any proper recipe."));
    QCOMPARE(Documents().size(), size_t(3));

    // The open results window is searched as well, after the collections
    // opened before it; sorting keeps equal names in that order.
    QCOMPARE(Search(QStringLiteral("суп"), true), QString());
    CTarvelDoc* second = Documents().back();
    // Three recipes in the collections and their three copies in the first window make six. The
    // failed search in between took no number.
    QCOMPARE(second->GetTitle(), QStringLiteral("SearchResults2 - 6 found"));
    QCOMPARE(ResultNames(second), (QStringList{"[SearchResults]", "Грибной СУП", "Грибной СУП", "Суп гороховый",
                                               "Суп гороховый", "Суп-пюре", "Суп-пюре"}));
    CChildFrame* frame = m_app->GetMainFrame()->ActiveChildFrame();
    QCOMPARE(frame->GetDocument(), second);
    QVERIFY(frame->windowTitle().startsWith(QStringLiteral("SearchResults2 - 6 found")));
}

void TestSearchWindow::resultsAreAnOrdinaryCollection()
{
    const QByteArray picture("\x89PNG bytes as the file holds them");
    CTarvelDoc* source = Open(QStringLiteral("a.tvl"), [&picture](RcpBookList& books) {
        RecipeNode* recipe = AddRecipe(*AddBook(books, "Супы"), "Щи", 2);
        recipe->m_strIngredients = QStringLiteral("капуста");
        recipe->m_strMethod = QStringLiteral("варить");
        recipe->m_strNotes = QStringLiteral("кислые");
        RcpRecipeExtras extras;
        extras.m_tags = QStringList{QStringLiteral("суп")};
        extras.m_nCookMinutes = 90;
        extras.m_pictures.push_back(RcpPicture::FromBytes(QStringLiteral("image/png"), picture));
        recipe->SetExtras(&extras);
    });
    QCOMPARE(Search(QStringLiteral("щи")), QString());
    CTarvelDoc* results = Documents().back();
    // Results count as unmodified from the start and have no path, which is what lets them be
    // closed without a question below.
    QVERIFY(!results->IsModified());
    QVERIFY(results->GetPathName().isEmpty());
    QCOMPARE(results->m_books.m_nCount, 1);
    const RcpBookNode* book = results->m_books.m_pHead;
    QCOMPARE(book->m_chapters.m_nCount, 0);
    const RecipeNode* copy = book->m_recipes.m_pHead;
    // This pointer leads into the source document and must not be used once that is closed further
    // down; copy belongs to the results and stays valid.
    const RecipeNode* original = source->m_books.m_pHead->m_recipes.m_pHead;
    QVERIFY(copy != original);
    QCOMPARE(QStringList({copy->m_strName, copy->m_strIngredients, copy->m_strMethod, copy->m_strNotes}),
             QStringList({original->m_strName, original->m_strIngredients, original->m_strMethod, original->m_strNotes}));
    QCOMPARE(copy->m_nRating, qint16(2));
    // The extras come along, the picture read from the file when wanted.
    QVERIFY(copy->GetExtras() && original->GetExtras());
    QVERIFY(*copy->GetExtras() == *original->GetExtras());
    QVERIFY(copy->GetExtras()->m_pictures[0].IsInSource());

    // The results book is open in the tree, its recipe under it.
    QTreeView* tree = m_app->GetMainFrame()->ActiveChildFrame()->GetTreePane();
    const QModelIndex top = tree->model()->index(0, 0);
    QCOMPARE(top.data().toString(), QStringLiteral("SearchResults"));
    QVERIFY(tree->isExpanded(top));
    QCOMPARE(tree->model()->rowCount(top), 1);

    // The collection it came from closed, the results still have their
    // picture, and the file it was read from may even be gone.
    QVERIFY(m_app->CloseDocument(source));
    QVERIFY(QFile::remove(m_dir.filePath(QStringLiteral("a.tvl"))));
    QCOMPARE(copy->GetExtras()->m_pictures[0].Bytes(), picture);

    // Closing it unchanged asks nothing.
    QVERIFY(m_app->CloseDocument(results));
    QCOMPARE(Documents().size(), size_t(0));
}

// Tags that differ only in case are counted as one, with the number of recipes beside it. Choosing
// a line opens a results window for that tag.
void TestSearchWindow::tagsOfTheActiveCollection()
{
    CMainFrame* main = m_app->GetMainFrame();
    QVERIFY(!main->CommandState(ID_VIEW_TAGS).m_bEnabled);
    const auto tag = [](RecipeNode* recipe, const QStringList& tags) {
        RcpRecipeExtras extras;
        extras.m_tags = tags;
        recipe->SetExtras(&extras);
    };
    CTarvelDoc* soups = Open(QStringLiteral("a.tvl"), [&tag](RcpBookList& books) {
        RcpBookNode* book = AddBook(books, "Супы");
        tag(AddRecipe(*book, "Щи"), {"постное", "быстро"});
        AddRecipe(*book, "Борщ");
        tag(AddRecipe(*AddBook(book->m_chapters, "Грибные"), "Грибной суп"), {"Постное"});
    });
    // Opened last and tagged the same, so the count would be 3 and not 2 if this collection were
    // included.
    Open(QStringLiteral("b.tvl"), [&tag](RcpBookList& books) { tag(AddRecipe(*AddBook(books, "Разное"), "Каша"), {"постное"}); });
    // The tags are those of the active collection only.
    for (CChildFrame* frame : main->ChildFrames())
        if (frame->GetDocument() == soups)
            frame->ActivateFrame();
    QCOMPARE(main->ActiveChildFrame()->GetDocument(), soups);
    QVERIFY(main->CommandState(ID_VIEW_TAGS).m_bEnabled);

    QStringList listed;
    // The poll in Search waits for a different dialog, so this one needs its own. Once listed is
    // filled, later ticks do nothing, which keeps Return from being pressed twice.
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CTagsDlg*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || !listed.isEmpty())
            return;
        QTreeWidget* list = dialog->List();
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            listed << list->topLevelItem(i)->text(0) + ' ' + list->topLevelItem(i)->text(1);
        // Item 1 is Постное, the second line of the list.
        list->setCurrentItem(list->topLevelItem(1));
        QTest::keyClick(list, Qt::Key_Return);
    });
    poll.start();
    QVERIFY(main->ExecuteCommand(ID_VIEW_TAGS));
    poll.stop();
    // Written as the tree first shows it: chapters come before a book's own recipes.
    QCOMPARE(listed, (QStringList{"быстро 1", "Постное 2"}));
    CTarvelDoc* results = Documents().back();
    QCOMPARE(results->GetTitle(), QStringLiteral("#Постное - 2 found"));
    // Борщ has no tags and Каша belongs to the other collection. The title carries the tag and no
    // number.
    QCOMPARE(ResultNames(results), (QStringList{"[#Постное]", "Грибной суп", "Щи"}));
    QVERIFY(!results->IsModified());
    QCOMPARE(main->ActiveChildFrame()->GetDocument(), results);
}

QTEST_MAIN(TestSearchWindow)
#include "tst_search_window.moc"
