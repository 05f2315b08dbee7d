#include "storage/ui/BackupsDlg.h"
#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/TarvelApp.h"
#include "document/DocumentFiles.h"
#include "document/TarvelDoc.h"
#include "storage/BackupRotation.h"
#include "storage/CollectionFile.h"
#include "storage/CollectionLock.h"
#include "storage/FileSystemCalls.h"
#include "res/CommandIds.h"
#include "settings/AppSettings.h"
#include "support/ModalDriver.h"
#include "tree/LeftView.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// What another program does: the collection with one book, written anew.
void WriteOther(const QString& path, const QString& book)
{
    RcpBookList books;
    books.InsertNew(nullptr, false)->m_strName = book;
    WriteCollectionFile(path, books);
}

// A book with a chapter and a recipe; theirs has other texts in the
// recipe, another recipe after it and no chapter.
void WriteRecipes(const QString& path, bool theirs)
{
    RcpBookList books;
    RcpBookNode* book = books.InsertNew(nullptr, false);
    book->m_strName = QStringLiteral("Книга");
    if (!theirs)
        book->m_chapters.InsertNew(nullptr, false)->m_strName = QStringLiteral("Глава");
    RecipeNode* ukha = book->m_recipes.InsertNew(nullptr, false);
    ukha->m_strName = QStringLiteral("Уха");
    ukha->m_strMethod = theirs ? QStringLiteral("Варить долго.") : QStringLiteral("Варить.");
    if (theirs)
        book->m_recipes.InsertNew(nullptr, false)->m_strName = QStringLiteral("Щи");
    WriteCollectionFile(path, books);
}

QStringList Labels(const QAbstractItemModel& model, const QModelIndex& parent = QModelIndex())
{
    QStringList labels;
    for (int row = 0; row < model.rowCount(parent); ++row)
        labels << model.index(row, 0, parent).data().toString();
    return labels;
}

// Time enough for the system to tell of a change and for the window to
// have asked about it, were it going to.
constexpr int kNoticeMs = 800;

QString FirstBook(const CTarvelDoc* doc)
{
    return doc && doc->m_books.m_pHead ? doc->m_books.m_pHead->m_strName.ToString() : QString();
}

} // namespace

// The window and the file on disk: a save never silently replaces a version
// another program wrote, a window without changes offers to read it again,
// and each save keeps the version it replaced.
class TestDiskChanges : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<CTarvelApp> m_app;
    QString m_strPath;

    CTarvelDoc* Open()
    {
        WriteOther(m_strPath, "mine");
        m_app = std::make_unique<CTarvelApp>();
        if (!m_app->InitInstance({}))
            return nullptr;
        return m_app->OpenDocumentFile(m_strPath);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath("config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath("data")));
        m_strPath = m_dir.filePath("c.tvl");
    }

    void cleanup()
    {
        if (m_app) {
            for (const auto& doc : m_app->GetDocuments())
                doc->SetModifiedFlag(false);
            m_app->OnAppExit();
            m_app.reset();
        }
        QDir(m_dir.filePath("data")).removeRecursively();
    }

    // Changes not saved yet, and another program wrote the file: the save
    // asks first. No leaves the other version byte for byte and the window
    // modified; Save As offers another file; Yes replaces it.
    void saveAsksAboutAnotherVersion_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("No") << "Нет" << false;
        QTest::newRow("Save As, then cancelled") << "Сохранить как..." << false;
        QTest::newRow("Yes") << "Да" << true;
    }
    void saveAsksAboutAnotherVersion()
    {
        QFETCH(QString, answer);
        QFETCH(bool, replaced);
        CTarvelDoc* doc = Open();
        QVERIFY(doc);
        doc->SetModifiedFlag(true);
        WriteOther(m_strPath, "theirs");
        const QByteArray theirs = ReadAll(m_strPath);

        QString question;
        QStringList buttons;
        bool offeredSaveAs = false;
        WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            question = box->text();
            if (answer == "Сохранить как...") {
                WhenModal([&](QWidget* dialog) {
                    offeredSaveAs = qobject_cast<QFileDialog*>(dialog) != nullptr;
                    static_cast<QDialog*>(dialog)->reject();
                });
            }
            QAbstractButton* chosen = nullptr;
            for (QAbstractButton* button : box->buttons()) {
                buttons << button->text().remove('&');
                if (buttons.back() == answer)
                    chosen = button;
            }
            if (chosen)
                chosen->click();
            else
                box->reject();
        });
        QCOMPARE(m_app->DoFileSave(doc), replaced);
        QCOMPARE(question, QString("The file c.tvl was changed by another program. Replace it with this version?"));
        // In Russian, Qt's own buttons too.
        buttons.sort();
        QCOMPARE(buttons, QStringList({"Да", "Нет", "Сохранить как..."}));
        QCOMPARE(offeredSaveAs, answer == "Сохранить как...");
        QCOMPARE(doc->IsModified(), !replaced);
        if (replaced) {
            RcpBookList books;
            ReadCollectionFile(m_strPath, books);
            QCOMPARE(books.m_pHead->m_strName, QString("mine"));
            // Seen now: the next save asks nothing.
            doc->SetModifiedFlag(true);
            QVERIFY(m_app->DoFileSave(doc));
        } else {
            QCOMPARE(ReadAll(m_strPath), theirs);
        }
    }

    // Save As onto a name that an import starts making once it is chosen:
    // the save waits for the import, and then asks before it replaces what
    // the import wrote.
    void saveAsWaitsForImportOfName()
    {
        CTarvelDoc* doc = Open();
        QVERIFY(doc);
        doc->SetModifiedFlag(true);
        const QString target = m_dir.filePath("new.tvl");
        QFile::remove(target);
        std::unique_ptr<CollectionLock> import;
        QString question;
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            dialog->selectFile(target);
            static_cast<QDialog*>(dialog)->accept();
            import = std::make_unique<CollectionLock>(QFile::encodeName(target), FileSystemCalls::System(), true);
            QTimer::singleShot(100, [&] {
                RcpBookList books;
                books.InsertNew(nullptr, false)->m_strName = "imported";
                CollectionWriteOptions options;
                options.heldLockFd = import->Fd();
                WriteCollectionFile(target, books, options);
                import.reset();
            });
            WhenMessageBox([&](QMessageBox* box) {
                question = box->text();
                box->button(QMessageBox::No)->click();
            }, 10000);
        });
        QVERIFY(!m_app->DoSaveAs(doc));
        QVERIFY(!import);
        QCOMPARE(question, QString("The file new.tvl was changed by another program. Replace it with this version?"));
        RcpBookList books;
        ReadCollectionFile(target, books);
        QCOMPARE(books.m_pHead->m_strName, QString("imported"));
        QVERIFY(doc->IsModified());
        QCOMPARE(doc->GetPathName(), m_strPath);
    }

    // Without unsaved changes the window offers to read the other version.
    void unmodifiedWindowOffersReload()
    {
        QVERIFY(Open());
        QString question;
        AnswerMessageBox(QMessageBox::Yes, &question);
        WriteOther(m_strPath, "theirs");
        QTRY_COMPARE(question, QString("The file c.tvl was changed by another program. Reload it?"));
        QTRY_COMPARE(m_app->GetDocuments().size(), size_t(1));
        QTRY_COMPARE(FirstBook(m_app->GetDocuments().front().get()), QString("theirs"));
        QVERIFY(!m_app->GetDocuments().front()->IsModified());
    }

    // After the window's own save (which replaces the file by a rename) the
    // watch is on the new file: another program writing it is noticed.
    void ownSaveKeepsWatching()
    {
        CTarvelDoc* doc = Open();
        QVERIFY(doc);
        doc->SetModifiedFlag(true);
        QVERIFY(m_app->DoFileSave(doc));
        QVERIFY(!doc->IsModified());
        // What the system says of the save itself is heard first.
        QTest::qWait(300);
        QString question;
        AnswerMessageBox(QMessageBox::No, &question);
        WriteOther(m_strPath, "theirs");
        QTRY_COMPARE(question, QString("The file c.tvl was changed by another program. Reload it?"));
    }

    // One copy made in several writes is one change, asked about once; a
    // change after the answer is asked about again.
    void oneQuestionPerChange()
    {
        QVERIFY(Open());
        QStringList questions;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                questions << box->text();
                box->button(QMessageBox::No)->click();
            }
        });
        answer.start(20);
        const auto copyInParts = [&](const QString& book) {
            WriteOther(m_dir.filePath("other.tvl"), book);
            const QByteArray bytes = ReadAll(m_dir.filePath("other.tvl"));
            QFile file(m_strPath);
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(bytes.left(bytes.size() / 2));
            file.flush();
            QTest::qWait(100);
            file.write(bytes.mid(bytes.size() / 2));
            file.close();
            QTest::qWait(kNoticeMs * 2);
        };
        copyInParts("theirs");
        QCOMPARE(questions.size(), 1);
        QCOMPARE(FirstBook(m_app->GetDocuments().front().get()), QString("mine"));
        copyInParts("theirs again");
        QCOMPARE(questions.size(), 2);
    }

    // Another program writes the file while a command of the window waits
    // in its dialog: nothing is asked over the dialog, the command ends on
    // the records it started with, and then the question comes. Yes reads
    // the file into the same window, which keeps its selection and its open
    // book; undo gives back what was there.
    void reloadWaitsForDialogs_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<bool>("selectBook");
        QTest::newRow("Delete") << int(ID_DELETE_ITEM) << false;
        QTest::newRow("Delete book") << int(ID_DELETE_ITEM) << true;
        QTest::newRow("Add recipe") << int(ID_ADD_RECIPE) << false;
        QTest::newRow("Modify") << int(ID_MODIFY_ITEM) << false;
        QTest::newRow("Modify recipe") << int(ID_MODIFY_RECIPE) << false;
        QTest::newRow("Save As Text") << int(ID_SAVE_AS_TEXT) << false;
        QTest::newRow("Save book as text") << int(ID_SAVE_AS_TEXT) << true;
        QTest::newRow("Convert To Text") << int(ID_CONVERT_TO_TEXT) << false;
        QTest::newRow("Options") << int(ID_OPTIONS) << false;
        QTest::newRow("Print") << int(ID_FILE_PRINT) << false;
        QTest::newRow("Print preview") << int(ID_FILE_PRINT_PREVIEW) << false;
        QTest::newRow("Page setup") << int(ID_PAGE_SETUP) << false;
        QTest::newRow("Print book") << int(ID_PRINT_BOOK) << true;
        QTest::newRow("Export PDF") << int(ID_EXPORT_PDF) << true;
        QTest::newRow("Export Meal-Master") << int(ID_EXPORT_MMF) << true;
        QTest::newRow("Export schema.org") << int(ID_EXPORT_JSONLD) << true;
        QTest::newRow("Import") << int(ID_IMPORT) << false;
        QTest::newRow("Import from the web") << int(ID_IMPORT_WEB) << false;
        QTest::newRow("Save As") << int(ID_FILE_SAVE_AS) << false;
        QTest::newRow("Search") << int(ID_SEARCH) << false;
        QTest::newRow("Book description and picture") << int(ID_BOOK_DETAILS) << true;
    }
    void reloadWaitsForDialogs()
    {
        QFETCH(int, command);
        QFETCH(bool, selectBook);
        WriteRecipes(m_strPath, false);
        m_app = std::make_unique<CTarvelApp>();
        QVERIFY(m_app->InitInstance({}));
        CTarvelDoc* doc = m_app->OpenDocumentFile(m_strPath);
        QVERIFY(doc);
        CMainFrame* main = m_app->GetMainFrame();
        CChildFrame* frame = main->ActiveChildFrame();
        CLeftView* tree = frame->GetTreePane();
        const QModelIndex book = tree->model()->index(0, 0);
        tree->expand(book);
        tree->SelectItem(selectBook ? book : tree->model()->index(1, 0, book));
        RecipeNode* ukha = CLeftView::GetRecipeRecord(tree->model()->index(1, 0, book));
        QVERIFY(ukha);

        QWidget* dialog = nullptr;
        QString stacked;
        WhenModal([&](QWidget* modal) {
            dialog = modal;
            // A box put up over the dialog is noted and answered No.
            QTimer over;
            connect(&over, &QTimer::timeout, this, [&] {
                auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                if (box && box != modal) {
                    stacked = box->text();
                    box->button(QMessageBox::No) ? box->button(QMessageBox::No)->click() : box->reject();
                }
            });
            over.start(20);
            WriteRecipes(m_strPath, true);
            QTest::qWait(kNoticeMs);
            over.stop();
            // Cancel, No, or closing the dialog.
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                box->reject();
            else if (auto* shown = qobject_cast<QDialog*>(modal))
                shown->reject();
            else
                modal->close();
        }, 10000);
        main->ExecuteCommand(command);
        QVERIFY(dialog);
        QCOMPARE(stacked, QString());
        QCOMPARE(doc->m_books.m_pHead->m_chapters.m_nCount, 1);

        QString question;
        AnswerMessageBox(QMessageBox::Yes, &question);
        QTRY_COMPARE(question, QString("The file c.tvl was changed by another program. Reload it?"));
        QTRY_COMPARE(Labels(*tree->model(), tree->model()->index(0, 0)), QStringList({"Уха", "Щи"}));
        QCOMPARE(m_app->GetDocuments().size(), size_t(1));
        QCOMPARE(m_app->GetDocuments().front().get(), doc);
        QCOMPARE(main->ActiveChildFrame(), frame);
        QVERIFY(!doc->IsModified());
        QCOMPARE(ukha->m_strMethod, QString("Варить долго."));
        QVERIFY(tree->isExpanded(tree->model()->index(0, 0)));
        if (!selectBook) {
            QCOMPARE(tree->GetSelectedItem().data().toString(), QString("Уха"));
            QCOMPARE(doc->m_pCurRecipe, ukha);
        }
        doc->Undo();
        QCOMPARE(Labels(*tree->model(), tree->model()->index(0, 0)), QStringList({"Глава", "Уха"}));
        QVERIFY(doc->IsModified());
    }

    // Should the collection be read again all the same while a command's
    // dialog is open, and the row it was given be gone, the command acts on
    // nothing else: no other row is deleted or changed, nothing is written.
    void commandFindsItsRowGone_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("Delete") << int(ID_DELETE_ITEM);
        QTest::newRow("Modify") << int(ID_MODIFY_ITEM);
        QTest::newRow("Save As Text") << int(ID_SAVE_AS_TEXT);
    }
    void commandFindsItsRowGone()
    {
        QFETCH(int, command);
        WriteRecipes(m_strPath, false);
        m_app = std::make_unique<CTarvelApp>();
        QVERIFY(m_app->InitInstance({}));
        CTarvelDoc* doc = m_app->OpenDocumentFile(m_strPath);
        QVERIFY(doc);
        CMainFrame* main = m_app->GetMainFrame();
        CLeftView* tree = main->ActiveChildFrame()->GetTreePane();
        const QModelIndex book = tree->model()->index(0, 0);
        tree->expand(book);
        tree->SelectItem(tree->model()->index(1, 0, book));
        QCOMPARE(tree->GetSelectedItem().data().toString(), QString("Уха"));

        const QString text = m_dir.filePath("uha.txt");
        QFile::remove(text);
        bool answered = false;
        WhenModal([&](QWidget* modal) {
            // In its place the same row now holds another recipe.
            auto read = std::make_unique<RcpBookList>();
            RcpBookNode* readBook = read->InsertNew(nullptr, false);
            readBook->m_strName = QStringLiteral("Книга");
            readBook->m_chapters.InsertNew(nullptr, false)->m_strName = QStringLiteral("Глава");
            readBook->m_recipes.InsertNew(nullptr, false)->m_strName = QStringLiteral("Щи");
            QVERIFY(doc->ReloadRecords(std::move(read)));
            answered = true;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                box->button(QMessageBox::Ok)->click();
                return;
            }
            if (auto* files = qobject_cast<QFileDialog*>(modal))
                files->selectFile(text);
            static_cast<QDialog*>(modal)->accept();
        });
        main->ExecuteCommand(command);
        QVERIFY(answered);
        QCOMPARE(Labels(*tree->model(), tree->model()->index(0, 0)), QStringList({"Глава", "Щи"}));
        QCOMPARE(doc->m_books.m_pHead->m_recipes.m_pHead->m_strMethod, QString());
        QVERIFY(!doc->IsModified());
        QVERIFY(!QFile::exists(text));
    }

    // Each save keeps the version it replaced; one that cannot says so in
    // the status bar and saves all the same.
    void saveKeepsBackups()
    {
        CTarvelDoc* doc = Open();
        QVERIFY(doc);
        GetAppSettings().m_nBackupCount = 2;
        for (int i = 0; i < 3; ++i) {
            doc->SetModifiedFlag(true);
            QVERIFY(m_app->DoFileSave(doc));
        }
        QCOMPARE(BackupRotation::List(m_strPath).size(), 2);
        QCOMPARE(m_app->GetMainFrame()->statusBar()->currentMessage().startsWith("No backup"), false);

        QDir(m_dir.filePath("data")).removeRecursively();
        QFile blocker(m_dir.filePath("data"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        doc->SetModifiedFlag(true);
        QVERIFY(m_app->DoFileSave(doc));
        QVERIFY(!doc->IsModified());
        QCOMPARE(m_app->GetMainFrame()->statusBar()->currentMessage(),
                 QString("No backup of %1 was kept: Not a directory.").arg(m_strPath));
        QFile::remove(m_dir.filePath("data"));
        GetAppSettings().m_nBackupCount = 5;
    }

    // "Резервные копии..." lists the backups newest first, a damaged one
    // with a dash, and opens the chosen one as a new untitled, unmodified
    // window; it is offered only for a collection with a file.
    void backupsListOpensOne()
    {
        CTarvelDoc* doc = Open();
        QVERIFY(doc);
        CMainFrame* main = m_app->GetMainFrame();
        QAction* backups = main->Action(ID_FILE_BACKUPS);
        QCoreApplication::processEvents();
        QVERIFY(backups->isEnabled());
        for (const QString& book : {QStringLiteral("second"), QStringLiteral("third")}) {
            doc->m_books.m_pHead->m_strName = book;
            doc->m_books.m_pHead->m_recipes.InsertNew(nullptr, false)->m_strName = "r";
            doc->SetModifiedFlag(true);
            QVERIFY(m_app->DoFileSave(doc));
        }
        QStringList kept = BackupRotation::List(m_strPath);
        QCOMPARE(kept.size(), 2);
        // The older one damaged: cut short.
        QVERIFY(QFile::resize(kept.at(1), 7));

        QStringList rows;
        WhenModal([&](QWidget* modal) {
            auto* dialog = qobject_cast<CBackupsDlg*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->windowTitle(), QString("Резервные копии"));
            QTreeWidget* list = dialog->GetList();
            for (int i = 0; i < list->topLevelItemCount(); ++i) {
                rows << list->topLevelItem(i)->text(2);
                // Dates and sizes the Russian way, as in "Восстановление".
                const QString when = list->topLevelItem(i)->text(0);
                QVERIFY2(QRegularExpression(QStringLiteral("^\\d{1,2} [а-я]{3,4}\\.? \\d{4}, \\d\\d:\\d\\d$"))
                             .match(when).hasMatch(), qPrintable(when));
                QCOMPARE(list->topLevelItem(i)->text(1),
                         QStringLiteral("%1 байт").arg(QFileInfo(kept.at(i)).size()));
            }
            QCOMPARE(dialog->GetChosen(), kept.at(0));
            dialog->accept();
        });
        QVERIFY(main->ExecuteCommand(ID_FILE_BACKUPS));
        QCOMPARE(rows, QStringList({"1", "—"}));
        QCOMPARE(m_app->GetDocuments().size(), size_t(2));
        CTarvelDoc* opened = m_app->GetDocuments().back().get();
        QCOMPARE(FirstBook(opened), QString("second"));
        QVERIFY(opened->GetPathName().isEmpty());
        QVERIFY(!opened->IsModified());
        QVERIFY(opened->GetTitle().startsWith("c (копия от "));
        QCOMPARE(DocumentFiles::ProposedSaveName(*opened), QString("c.tvl"));
        QCoreApplication::processEvents();
        QVERIFY(!backups->isEnabled());
    }
};

QTEST_MAIN(TestDiskChanges)
#include "tst_diskchanges.moc"
