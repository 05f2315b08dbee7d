#include "storage/ui/BackupsDlg.h"
#include "app/MainFrame.h"
#include "app/TarvelApp.h"
#include "document/DocumentFiles.h"
#include "document/TarvelDoc.h"
#include "storage/BackupRotation.h"
#include "storage/CollectionFile.h"
#include "res/CommandIds.h"
#include "settings/AppSettings.h"
#include "support/ModalDriver.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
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
        QTest::newRow("No") << "No" << false;
        QTest::newRow("Save As, then cancelled") << "Save As..." << false;
        QTest::newRow("Yes") << "Yes" << true;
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
        bool offeredSaveAs = false;
        WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            QVERIFY(box);
            question = box->text();
            if (answer == "Save As...") {
                WhenModal([&](QWidget* dialog) {
                    offeredSaveAs = qobject_cast<QFileDialog*>(dialog) != nullptr;
                    static_cast<QDialog*>(dialog)->reject();
                });
            }
            for (QAbstractButton* button : box->buttons()) {
                if (button->text().remove('&') == answer)
                    button->click();
            }
        });
        QCOMPARE(m_app->DoFileSave(doc), replaced);
        QCOMPARE(question, QString("The file c.tvl was changed by another program. Replace it with this version?"));
        QCOMPARE(offeredSaveAs, answer == "Save As...");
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
            for (int i = 0; i < list->topLevelItemCount(); ++i)
                rows << list->topLevelItem(i)->text(2);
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
