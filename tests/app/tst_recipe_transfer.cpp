/*
 * Runs imports and exports through the main window's commands and checks the collection, the undo
 * history, the written files and the messages shown. A command that opens a dialog blocks until it
 * is answered, so a test first arms a handler with WhenModal, then executes the command, then
 * compares what the handler noted. Handlers for later dialogs are armed from inside the earlier
 * ones. Most collection tests start from the small one that OpenCollection saves and opens again.
 * A local web server stands in for the web, and all files live in one temporary directory.
 */
#include "../net/LocalWebServer.h"

#include "app/ChildFrame.h"
#include "formats/ui/ImportReport.h"
#include "app/MainFrame.h"
#include "app/TarvelApp.h"
#include "net/ui/WebAddressDialog.h"
#include "document/DocumentFiles.h"
#include "document/RecipeImport.h"
#include "document/TarvelDoc.h"
#include "formats/CodePage.h"
#include "res/CommandIds.h"
#include "res/MnemonicPicker.h"
#include "document/CollectionModel.h"
#include "tree/LeftView.h"
#include "ModalDriver.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

namespace {

// Gives one complete recipe of eight lines. The empty last string makes the text end in a line
// break, so recipes can be joined with + or repeated() and each header still starts its own line.
QByteArray MmfRecipe(const QString& title, const QString& categories)
{
    return QStringList{"MMMMM----- Recipe via Meal-Master (tm) v8.05", "      Title: " + title,
                       " Categories: " + categories, "", "  1 c  Flour", "", "  Mix.", "MMMMM", ""}
        .join("\n")
        .toUtf8();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    // Replaces a file already there. The bytes are on disk when the function returns, because the
    // QFile closes as it goes out of scope. A failed open leaves only this helper; the calling
    // test runs on with the failure recorded.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList BookNames(const CTarvelDoc& doc)
{
    // Follows the linked list from the head until a null next pointer, so the names come in
    // collection order and an empty collection gives an empty list.
    QStringList names;
    for (const RcpBookNode* b = doc.m_books.m_pHead; b; b = b->m_pNext)
        names << b->m_strName;
    return names;
}

// Picks files in the next file dialog: names in dir, several at once; then
// runs next, to answer what comes after.
void ChooseFiles(const QString& dir, const QStringList& names, std::function<void()> next = {})
{
    // The arguments are captured by value because the handler runs later, when ChooseFiles has
    // long returned.
    WhenModal([dir, names, next](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        dialog->setDirectory(dir);
        QStringList quoted;
        for (const QString& name : names)
            quoted << '"' + name + '"';
        // Several names go in as one string, each in quotes: soups.mmf and cakes.mmf become
        // "soups.mmf" "cakes.mmf". A single name is passed as it is.
        dialog->selectFile(names.size() == 1 ? names.first() : quoted.join(' '));
        // Called through QDialog because accept is protected in QFileDialog.
        static_cast<QDialog*>(dialog)->accept();
        // Runs after the accept but before control is back in the command, so a handler armed here
        // is ready when the following dialog opens.
        if (next)
            next();
    });
}

// Answers the next web address dialog, passing over the progress of a fetch
// that may show before it.
void WhenAddressDialog(std::function<void(WebAddressDialog*)> answer)
{
    // A modal window of another kind is left alone and the wait is armed again, as often as
    // needed, until the address dialog comes.
    WhenModal([answer](QWidget* modal) {
        if (auto* dialog = qobject_cast<WebAddressDialog*>(modal))
            answer(dialog);
        else
            WhenAddressDialog(answer);
    });
}

QString ButtonText(const QWidget* dialog, QDialogButtonBox::StandardButton which)
{
    // The first box that has the button decides. The letter mark is removed so that tests compare
    // the bare word. An empty string means that no box has such a button.
    for (const QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
        if (const QPushButton* button = box->button(which))
            return button->text().remove('&');
    return {};
}

} // namespace

// Import and export from the window: files and pages in as one undoable
// step, what was skipped reported, the selection exported.
class TestRecipeTransfer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set once, before init creates the first application, so user settings in INI format are
        // kept apart from those of the person running the tests.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("config"));
    }

    void init()
    {
        m_app = std::make_unique<CTarvelApp>();
        QVERIFY(m_app->InitInstance({}));
    }

    void cleanup()
    {
        // Import tests leave their documents changed; with the flag cleared, nothing counts as
        // unsaved at the exit.
        for (const auto& doc : m_app->GetDocuments())
            doc->SetModifiedFlag(false);
        m_app->OnAppExit();
        m_app.reset();
    }

    // The entries are in the File menu and its Export submenu; imports need
    // only an open collection, exports something to write.
    void menuEntries()
    {
        CMainFrame* main = m_app->GetMainFrame();
        CTarvelDoc* doc = m_app->OnFileNew();
        QVERIFY(doc);
        main->UpdateCommandUI();
        QMenu* file = main->menuBar()->actions().first()->menu();
        QVERIFY(file);
        QStringList texts;
        QMenu* exports = nullptr;
        for (const QAction* action : file->actions()) {
            texts << MnemonicPicker::Plain(action->text());
            // The submenu is found by its plain title, so it may stand anywhere in the File menu.
            // The order of its own entries is fixed by the comparison below.
            if (action->menu() && MnemonicPicker::Plain(action->menu()->title()) == "Экспорт")
                exports = action->menu();
        }
        QVERIFY(texts.contains("Импорт..."));
        QVERIFY(texts.contains("Импорт с веб-страницы..."));
        QVERIFY(texts.contains("Импорт папки Cooklang..."));
        QVERIFY2(exports, qPrintable(texts.join('|')));
        QStringList exportTexts;
        for (const QAction* action : exports->actions())
            exportTexts << MnemonicPicker::Plain(action->text());
        QCOMPARE(exportTexts, QStringList({"Книга в PDF...", "Текст Meal-Master...", "Разметка schema.org (JSON-LD)...",
                                           "Файлы Markdown...", "Веб-книга..."}));

        QVERIFY(main->CommandState(ID_IMPORT).m_bEnabled);
        QVERIFY(main->CommandState(ID_IMPORT_WEB).m_bEnabled);
        QVERIFY(main->CommandState(ID_IMPORT_FOLDER).m_bEnabled);
        const int exportIds[] = {ID_EXPORT_MMF, ID_EXPORT_JSONLD, ID_EXPORT_MARKDOWN, ID_EXPORT_HTML};
        // The new collection has no book yet, so these exports have nothing to write.
        for (int id : exportIds)
            QVERIFY(!main->CommandState(id).m_bEnabled);
        // One unnamed book without recipes is enough to enable the exports. The states are asked
        // for directly, so no second UpdateCommandUI is needed.
        doc->m_books.InsertNew(nullptr, false);
        for (int id : exportIds)
            QVERIFY(main->CommandState(id).m_bEnabled);
        doc->m_books.DeleteAll();
    }

    // Two files, two new books at the end, taken out again by one undo and
    // put back by one redo; nothing skipped, so no report comes.
    void importIsOneStep()
    {
        const QString a = m_dir.filePath("soups.mmf");
        const QString b = m_dir.filePath("cakes.mmf");
        // Two recipes with different categories in one file: each category becomes a chapter of
        // the book, which is named after the file without its extension.
        WriteAll(a, MmfRecipe("Щи", "Супы") + MmfRecipe("Уха", "Рыба"));
        WriteAll(b, MmfRecipe("Торт", "Торты"));
        CTarvelDoc* doc = OpenCollection();
        QVERIFY(doc);
        CMainFrame* main = m_app->GetMainFrame();
        ChooseFiles(m_dir.path(), {"soups.mmf", "cakes.mmf"});
        // Returns after the file dialog is answered and the import is done, so the checks can
        // follow at once.
        QVERIFY(main->ExecuteCommand(ID_IMPORT));
        QCOMPARE(BookNames(*doc), QStringList({"Старое", "soups", "cakes"}));
        // A report still open here would mean that something was counted as skipped.
        QVERIFY(!QApplication::activeModalWidget());
        // Both files share a single history entry, which is why one undo removes two books.
        QCOMPARE(doc->History().count(), 1);
        QCOMPARE(doc->History().undoText(), QString("импорт"));
        QVERIFY(doc->IsModified());
        // The import also moves the tree's selection, to the first of the new books.
        QCOMPARE(main->ActiveChildFrame()->GetTreePane()->GetSelectedItem().data().toString(), QString("soups"));

        doc->Undo();
        QCOMPARE(BookNames(*doc), QStringList({"Старое"}));
        // The collection was opened from a saved file, so undoing the only step brings it back to
        // the saved state and clears the modified mark.
        QVERIFY(!doc->IsModified());
        doc->Redo();
        QCOMPARE(BookNames(*doc), QStringList({"Старое", "soups", "cakes"}));
        // The head is still "Старое", as imported books are added behind it.
        const RcpBookNode* soups = doc->m_books.m_pHead->m_pNext;
        QCOMPARE(soups->m_chapters.m_pHead->m_strName, QString("Супы"));
        QCOMPARE(soups->m_chapters.m_pHead->m_recipes.m_pHead->m_strName, QString("Щи"));
    }

    // A folder of Cooklang files is one new book, its folders chapters.
    void importFolder()
    {
        const QString root = m_dir.filePath("cooking");
        QVERIFY(QDir().mkpath(root + "/Soups"));
        // This file has no title line, so its recipe is named after the file, toast. The next one
        // has a title, which wins over the file name borscht.
        WriteAll(root + "/toast.cook", "Toast the @bread{2%slices}.\n");
        WriteAll(root + "/Soups/borscht.cook", ">> title: Борщ\nBoil @beets{3}.\n");
        CTarvelDoc* doc = OpenCollection();
        QVERIFY(doc);
        // A folder is chosen like a file, by its name within the parent directory.
        ChooseFiles(m_dir.path(), {"cooking"});
        QVERIFY(m_app->GetMainFrame()->ExecuteCommand(ID_IMPORT_FOLDER));
        QCOMPARE(BookNames(*doc), QStringList({"Старое", "cooking"}));
        const RcpBookNode* book = doc->m_books.m_pHead->m_pNext;
        QCOMPARE(book->m_chapters.m_pHead->m_strName, QString("Soups"));
        QCOMPARE(book->m_chapters.m_pHead->m_recipes.m_pHead->m_strName, QString("Борщ"));
        // A file directly in the chosen folder belongs to the book itself and not to a chapter.
        QCOMPARE(book->m_recipes.m_pHead->m_strName, QString("toast"));
        QCOMPARE(doc->History().count(), 1);
    }

    // Skipped recipes and a file without any are listed under the summary,
    // each file once with its lines below it; what could be read is imported
    // all the same.
    void skippedRecipesAreReported()
    {
        const QString a = m_dir.filePath("mixed.mmf");
        const QString empty = m_dir.filePath("empty.mmf");
        const QByteArray untitled = "MMMMM----- Recipe via Meal-Master\n\n  1 c  Flour\nMMMMM\n";
        WriteAll(a, MmfRecipe("One", "X") + untitled + untitled);
        WriteAll(empty, "");
        CTarvelDoc* doc = OpenCollection();
        QVERIFY(doc);
        QString summary;
        QString problems;
        QString close;
        // The report's handler is armed only once the file dialog is accepted, so it cannot catch
        // that dialog by mistake.
        ChooseFiles(m_dir.path(), {"mixed.mmf", "empty.mmf"}, [&] {
            WhenModal([&](QWidget* report) {
                QVERIFY(qobject_cast<ImportReport*>(report));
                summary = report->findChild<QLabel*>("summary")->text();
                problems = report->findChild<QPlainTextEdit*>("problems")->toPlainText();
                close = ButtonText(report, QDialogButtonBox::Close);
                // ExecuteCommand waits for the report to close, which also keeps the captured
                // local variables alive while the handler uses them.
                report->close();
            });
        });
        QVERIFY(m_app->GetMainFrame()->ExecuteCommand(ID_IMPORT));
        // From the two files: one recipe read from mixed.mmf, its two untitled ones skipped, and
        // empty.mmf counted as a file without recipes.
        QCOMPARE(summary, QString("Импортировано рецептов: 1 из файлов: 1, пропущено: 2, файлов без рецептов: 1"));
        QCOMPARE(problems, QStringList({a, "    line 9: recipe without a Title: line",
                                        "    line 13: recipe without a Title: line", empty,
                                        "    empty file, no recipe"})
                               .join('\n'));
        QCOMPARE(close, QString("Закрыть"));
        // The empty file adds no book, not even an empty one.
        QCOMPARE(BookNames(*doc), QStringList({"Старое", "mixed"}));
    }

    // The file dialogs of imports and exports are Russian, Qt's own parts too.
    void fileDialogsSpeakRussian_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("accept");
        QTest::newRow("import") << int(ID_IMPORT) << "Импорт" << "Открыть";
        QTest::newRow("folder") << int(ID_IMPORT_FOLDER) << "Импорт папки Cooklang" << "Выбрать";
        QTest::newRow("PDF") << int(ID_EXPORT_PDF) << "Экспорт в PDF" << "Сохранить";
        QTest::newRow("Meal-Master") << int(ID_EXPORT_MMF) << "Экспорт в Meal-Master" << "Сохранить";
        QTest::newRow("schema.org") << int(ID_EXPORT_JSONLD) << "Экспорт в schema.org (JSON-LD)" << "Сохранить";
        QTest::newRow("Markdown") << int(ID_EXPORT_MARKDOWN) << "Экспорт в Markdown" << "Сохранить";
        QTest::newRow("web book") << int(ID_EXPORT_HTML) << "Экспорт веб-книги" << "Сохранить";
    }
    void fileDialogsSpeakRussian()
    {
        QFETCH(int, command);
        QFETCH(QString, caption);
        QFETCH(QString, accept);
        // The collection holds a book, which the export commands need to be enabled.
        QVERIFY(OpenCollection());
        QString title;
        QString acceptText;
        QString cancelText;
        WhenModal([&](QWidget* modal) {
            title = modal->windowTitle();
            // The folder dialog's "Выбрать" sits on the Open button, so only the saving dialogs
            // ask for another one.
            acceptText = ButtonText(modal, accept == "Сохранить" ? QDialogButtonBox::Save : QDialogButtonBox::Open);
            cancelText = ButtonText(modal, QDialogButtonBox::Cancel);
            // Cancelling ends the command with nothing read or written, and ExecuteCommand still
            // returns true. The texts are compared afterwards, because a failed check inside the
            // handler would leave only the handler.
            static_cast<QDialog*>(modal)->reject();
        });
        QVERIFY(m_app->GetMainFrame()->ExecuteCommand(command));
        QCOMPARE(title, caption);
        QCOMPARE(acceptText, accept);
        QCOMPARE(cancelText, QString("Отмена"));
    }

    // The progress counts the bytes of all files together; a stop asked for
    // through it leaves nothing imported.
    void progressAndStop()
    {
        const QString a = m_dir.filePath("a.mmf");
        const QString b = m_dir.filePath("b.mmf");
        WriteAll(a, MmfRecipe("Щи", "Супы").repeated(200));
        WriteAll(b, MmfRecipe("Торт", "Торты").repeated(300));
        const qint64 total = QFileInfo(a).size() + QFileInfo(b).size();
        qint64 last = 0;
        qint64 seenTotal = 0;
        // Returning true lets the reading go on. The last call's values are kept, as they show the
        // final count.
        RecipeImport::Outcome outcome = RecipeImport::ReadFiles({a, b}, [&](qint64 done, qint64 all) {
            last = done;
            seenTotal = all;
            return true;
        });
        QCOMPARE(outcome.recipes, 500);
        QCOMPARE(seenTotal, total);
        // More bytes than the first file holds: the count carries on into the second file instead
        // of starting again at zero.
        QVERIFY(last > QFileInfo(a).size());
        // Agrees only while nothing has been read. The first report with a byte count above zero
        // therefore asks for the stop.
        outcome = RecipeImport::ReadFiles({a, b}, [](qint64 done, qint64) { return done == 0; });
        QVERIFY(outcome.cancelled);
        QVERIFY(outcome.books.empty());
    }

    // The selected chapter alone is written, its recipes and no others, in
    // either format.
    void exportsTheSelection_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("name");
        QTest::newRow("Meal-Master") << int(ID_EXPORT_MMF) << "chapter.mmf";
        QTest::newRow("schema.org") << int(ID_EXPORT_JSONLD) << "chapter.jsonld";
        QTest::newRow("Markdown") << int(ID_EXPORT_MARKDOWN) << "chapter-md";
        QTest::newRow("web book") << int(ID_EXPORT_HTML) << "chapter-web";
    }
    void exportsTheSelection()
    {
        QFETCH(int, command);
        QFETCH(QString, name);
        CTarvelDoc* doc = OpenCollection();
        QVERIFY(doc);
        CLeftView* tree = m_app->GetMainFrame()->ActiveChildFrame()->GetTreePane();
        // Row 0 at the top is the only book. Under it, row 0 is the chapter, since chapters come
        // before the book's own recipes; the name check below confirms it.
        const QModelIndex book = tree->model()->index(0, 0);
        tree->expand(book);
        const QModelIndex chapter = tree->model()->index(0, 0, book);
        QCOMPARE(chapter.data().toString(), QString("Глава"));
        // The export takes its scope from the tree's selection, so this has to precede the
        // command.
        tree->SelectItem(chapter);
        const QString out = m_dir.filePath(name);
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->selectFile(out);
            static_cast<QDialog*>(dialog)->accept();
        });
        QVERIFY(m_app->GetMainFrame()->ExecuteCommand(command));
        if (command == ID_EXPORT_MARKDOWN || command == ID_EXPORT_HTML) {
            // A folder named as the dialog said, holding the chapter alone.
            const QString suffix = command == ID_EXPORT_HTML ? ".html" : ".md";
            // The chapter becomes a subfolder of the chosen folder, with one file for each recipe,
            // named after it.
            QVERIFY(QFileInfo(out + "/Глава/В главе" + suffix).isFile());
            QCOMPARE(QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"Глава"});
            // The pattern matches both "В главе" and "В книге", so a recipe of the book that
            // slipped in would show up here. Files with other first letters are not looked at.
            QCOMPARE(QDir(out + "/Глава").entryList({"В*"}), QStringList{"В главе" + suffix});
            // A file named in its place is said, and stays as it was.
            const QString file = out + "/Глава/В главе" + suffix;
            // Closed after the first reading, so that the export meets no open handle and the same
            // object can be opened again for the second reading.
            QFile old(file);
            QVERIFY(old.open(QIODevice::ReadOnly));
            const QByteArray before = old.readAll();
            old.close();
            QString message;
            WhenModal([&](QWidget* modal) {
                if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                    // This time the name given is that of the recipe file just written, where the
                    // command needs a folder.
                    dialog->selectFile(file);
                    static_cast<QDialog*>(dialog)->accept();
                    // The message box comes after the file dialog is accepted. It has to be
                    // accepted too, or the command would not return.
                    WhenModal([&](QWidget* box) {
                        message = qobject_cast<QMessageBox*>(box)->text();
                        static_cast<QDialog*>(box)->accept();
                    });
                }
            });
            QVERIFY(m_app->GetMainFrame()->ExecuteCommand(command));
            QCOMPARE(message, file + " is not a folder.");
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), before);
            return;
        }
        QFile file(out);
        QVERIFY(file.open(QIODevice::ReadOnly));
        if (command == ID_EXPORT_JSONLD) {
            // The file is one JSON array with an object for each recipe. A size of 1 shows that
            // the book's other recipe stayed out.
            const QJsonArray recipes = QJsonDocument::fromJson(file.readAll()).array();
            QCOMPARE(recipes.size(), 1);
            QCOMPARE(recipes[0]["name"].toString(), QString("В главе"));
            QCOMPARE(recipes[0]["recipeCategory"].toString(), QString("Глава"));
            return;
        }
        // The Meal-Master export is written in cp1251, so it is decoded with that code page before
        // Cyrillic text is searched for.
        const QString text = CodePage::Named("cp1251")->Decode(file.readAll());
        QVERIFY2(text.contains("Title: В главе"), qPrintable(text));
        QVERIFY(text.contains("Categories: Глава"));
        QVERIFY(!text.contains("В книге"));
        // Each recipe begins with this header mark, so a single one means a single recipe.
        QCOMPARE(text.count("MMMMM-----"), 1);
    }

    // A link dropped from a browser, or its text, fills the address.
    void addressFromDrops_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("address");
        // Two links separated by line breaks: only the first becomes the address.
        QTest::newRow("link") << "text/uri-list" << QByteArray("https://example.com/shchi\r\nhttps://b/\r\n")
                              << "https://example.com/shchi";
        // Of plain text the first line is used, with the spaces around it removed.
        QTest::newRow("text") << "text/plain" << QByteArray("  https://example.com/uha \nmore") << "https://example.com/uha";
        // An empty expected address marks data that the dialog must refuse.
        QTest::newRow("image") << "image/png" << QByteArray("\x89PNG") << "";
    }
    void addressFromDrops()
    {
        QFETCH(QString, format);
        QFETCH(QByteArray, data);
        QFETCH(QString, address);
        // The events keep only a pointer to this object, so it has to outlive both of them.
        QMimeData mime;
        mime.setData(format, data);
        WebAddressDialog dialog;
        // Filled beforehand to show that a drop replaces the address and does not add to it.
        dialog.SetAddress("old");
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&dialog, &enter);
        QCOMPARE(enter.isAccepted(), !address.isEmpty());
        // A refused drag is never followed by a drop, so the test ends here for such data.
        if (address.isEmpty())
            return;
        // Sent straight to the dialog, with no real drag running.
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&dialog, &drop);
        QCOMPARE(dialog.Address(), address);
    }

    // A page from the web comes in the same way, noting where it was read.
    void importsWebPage()
    {
        LocalWebServer server;
        // The page is plain text holding a Meal-Master recipe. The book's name comes from the last
        // part of the path, so /borscht.txt gives "borscht".
        server.Serve("/borscht.txt", "text/plain; charset=utf-8", MmfRecipe("Борщ", "Супы"));
        CTarvelDoc* doc = OpenCollection();
        QVERIFY(doc);
        const QString address = server.Url("/borscht.txt").toString();
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<WebAddressDialog*>(modal);
            QVERIFY(dialog);
            dialog->SetAddress(address);
            dialog->accept();
        });
        QVERIFY(m_app->GetMainFrame()->ExecuteCommand(ID_IMPORT_WEB));
        QCOMPARE(BookNames(*doc), QStringList({"Старое", "borscht"}));
        const RecipeNode* recipe = doc->m_books.m_pHead->m_pNext->m_chapters.m_pHead->m_recipes.m_pHead;
        // The address goes into the source field of the extras and leaves the notes empty. The
        // category appears twice, as the chapter and as a tag.
        QCOMPARE(recipe->m_strNotes, QString());
        QVERIFY(recipe->GetExtras());
        QCOMPARE(recipe->GetExtras()->m_tags, QStringList{"Супы"});
        QCOMPARE(recipe->GetExtras()->m_strSource, address);

        // A page that is not there brings the dialog back, saying why under
        // the address as typed; another try may mend it. Cancel changes nothing.
        const QString missing = server.Url("/missing").toString();
        QString kept;
        QString error;
        QString cancel;
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<WebAddressDialog*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->Error(), QString());
            dialog->SetAddress(missing);
            dialog->accept();
            // Armed after the accept, because the fetch starts then and may show its progress
            // before the dialog returns.
            WhenAddressDialog([&](WebAddressDialog* again) {
                kept = again->Address();
                error = again->Error();
                cancel = ButtonText(again, QDialogButtonBox::Cancel);
                again->reject();
            });
        });
        QVERIFY(m_app->GetMainFrame()->ExecuteCommand(ID_IMPORT_WEB));
        QCOMPARE(kept, missing);
        QCOMPARE(error, QString("HTTP status 404 Not Found"));
        QCOMPARE(cancel, QString("Отмена"));
        // Still only the first import: neither the failed fetch nor the cancel has added a step to
        // the history.
        QCOMPARE(doc->History().count(), 1);

        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<WebAddressDialog*>(modal);
            QVERIFY(dialog);
            dialog->SetAddress(missing);
            dialog->accept();
            WhenAddressDialog([&](WebAddressDialog* again) {
                // A changed address clears the error at once, before the next fetch is tried.
                again->SetAddress(address);
                QCOMPARE(again->Error(), QString());
                again->accept();
            });
        });
        QVERIFY(m_app->GetMainFrame()->ExecuteCommand(ID_IMPORT_WEB));
        // The same page read again becomes a second book of the same name; it is neither merged
        // with the first nor put in its place.
        QCOMPARE(BookNames(*doc), QStringList({"Старое", "borscht", "borscht"}));
        QVERIFY(!QApplication::activeModalWidget());
    }

    // An address that cannot be fetched is said in the dialog, which stays
    // open with the address as typed.
    void addressErrorsStayInTheDialog_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("error");
        // Two spaces count as nothing typed, yet they stay in the field just as they were entered.
        QTest::newRow("nothing typed") << "  " << "Enter the address of a web page.";
        QTest::newRow("another scheme") << "ftp://example.com/shchi" << "only http and https addresses can be imported";
        QTest::newRow("no host") << "http://" << "not a web address";
    }
    void addressErrorsStayInTheDialog()
    {
        QFETCH(QString, address);
        QFETCH(QString, error);
        WebAddressDialog dialog;
        dialog.SetAddress(address);
        dialog.show();
        dialog.accept();
        QVERIFY(dialog.isVisible());
        // Rejected is the result a dialog has until it is accepted, so this shows that accept
        // turned the address down without closing.
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(dialog.Address(), address);
        QCOMPARE(dialog.Error(), error);
        // The dialog was opened with show and is not modal itself, so a modal window here could
        // only be a separate message box.
        QVERIFY(!QApplication::activeModalWidget());
        dialog.SetAddress("https://example.com/shchi");
        QCOMPARE(dialog.Error(), QString());
    }

private:
    // A collection of one book "Старое" holding a chapter "Глава" with a
    // recipe "В главе" and a recipe "В книге", opened in a window.
    CTarvelDoc* OpenCollection()
    {
        // Built in a document of its own, saved, then opened by the application. The tests thus
        // get an unmodified document with an empty history, which the checks for exactly one step
        // rely on.
        CTarvelDoc source;
        RcpBookNode* book = source.m_books.InsertNew(nullptr, false);
        book->m_strName = QStringLiteral("Старое");
        RcpBookNode* chapter = book->m_chapters.InsertNew(nullptr, false);
        chapter->m_strName = QStringLiteral("Глава");
        chapter->m_recipes.InsertNew(nullptr, false)->m_strName = QStringLiteral("В главе");
        book->m_recipes.InsertNew(nullptr, false)->m_strName = QStringLiteral("В книге");
        // Each call writes the same file again, so a test never sees a collection changed by an
        // earlier one.
        const QString path = m_dir.filePath(QStringLiteral("old.tvl"));
        // A failed save gives null, which the callers check before they use the document.
        if (!DocumentFiles::Save(source, path).Succeeded())
            return nullptr;
        return m_app->OpenDocumentFile(path);
    }

    // Shared by all tests of the run, so files from earlier ones are still there. Declared before
    // m_app, it is removed only after the application is gone.
    QTemporaryDir m_dir;
    std::unique_ptr<CTarvelApp> m_app;
};

QTEST_MAIN(TestRecipeTransfer)
#include "tst_recipe_transfer.moc"
