#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/TarvelApp.h"
#include "document/TarvelDoc.h"
#include "edit/BookDetailsDlg.h"
#include "recipeview/RecipePictures.h"
#include "recipeview/RecipeView.h"
#include "res/CommandIds.h"
#include "storage/CollectionFile.h"
#include "support/ModalDriver.h"
#include "support/PrivateFolders.h"
#include "support/PictureFixtures.h"
#include "tree/LeftView.h"
#include "../edit/Typing.h"

#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

namespace {

const QString kDescription = QStringLiteral("Горячие и холодные.");

// A book "Супы" with a chapter "Холодные" and a recipe "Щи"; the book with
// a description and a picture when given one.
void WriteSoups(const QString& path, const QByteArray& picture = QByteArray())
{
    RcpBookList books;
    RcpBookNode* book = books.InsertNew(nullptr, false);
    book->m_strName = QStringLiteral("Супы");
    book->m_chapters.InsertNew(nullptr, false)->m_strName = QStringLiteral("Холодные");
    book->m_recipes.InsertNew(nullptr, false)->m_strName = QStringLiteral("Щи");
    if (!picture.isEmpty()) {
        RcpBookExtras extras;
        extras.m_strDescription = kDescription;
        extras.m_pictures.push_back(RcpPicture::FromBytes(QStringLiteral("image/png"), picture));
        book->SetExtras(&extras);
    }
    WriteCollectionFile(path, books);
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Chooses path in the file dialog the button opens.
void ChooseThrough(QPushButton* button, const QString& path)
{
    bool chosen = false;
    WhenModal([&](QWidget* modal) {
        auto* files = qobject_cast<QFileDialog*>(modal);
        QVERIFY(files);
        files->selectFile(path);
        static_cast<QDialog*>(files)->accept();
        chosen = true;
    });
    button->click();
    QVERIFY(chosen);
}

QString Plain(QString text)
{
    return text.remove(u'&');
}

} // namespace

// "Описание и картинка..." of a book or chapter: the dialog changes them as
// one step of the history, the recipe pane shows them, the file keeps them.
class TestBookDetails : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<CTarvelApp> m_app;
    QString m_strPath;
    QByteArray m_red;
    QByteArray m_blue;

    CTarvelDoc* Open(const QByteArray& picture = QByteArray())
    {
        WriteSoups(m_strPath, picture);
        m_app = std::make_unique<CTarvelApp>();
        if (!m_app->InitInstance({}))
            return nullptr;
        return m_app->OpenDocumentFile(m_strPath);
    }
    CChildFrame* Frame() const { return m_app->GetMainFrame()->ActiveChildFrame(); }
    CLeftView* Tree() const { return Frame()->GetTreePane(); }
    QModelIndex Book() const { return Tree()->model()->index(0, 0); }
    QString Pane() const { return Frame()->GetRecipePane()->toPlainText(); }
    size_t PanePictures() const { return RecipePictures::Floats(*Frame()->GetRecipePane()->document()).size(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        UsePrivateFolders(m_dir.path());
        m_strPath = m_dir.filePath("soups.tvl");
        m_red = PictureFixtures::Solid(30, 20, Qt::red);
        m_blue = PictureFixtures::Solid(20, 30, Qt::blue);
        WriteAll(m_dir.filePath("red.png"), m_red);
        WriteAll(m_dir.filePath("blue.png"), m_blue);
        WriteAll(m_dir.filePath("not-a-picture.png"), "plain text");
    }

    void cleanup()
    {
        ForgetModalWatches();
        if (m_app) {
            for (const auto& doc : m_app->GetDocuments())
                doc->SetModifiedFlag(false);
            m_app->OnAppExit();
            m_app.reset();
        }
    }

    // The entry is in the book's menu and in Правка, offered for a book or
    // a chapter and not for a recipe.
    void offeredForBooksAndChapters()
    {
        QVERIFY(Open());
        CMainFrame* main = m_app->GetMainFrame();
        QMenu* edit = main->menuBar()->actions().at(1)->menu();
        QAction* entry = nullptr;
        for (QAction* action : edit->actions())
            if (Plain(action->text()) == QStringLiteral("Описание и картинка..."))
                entry = action;
        QVERIFY(entry);
        Tree()->expand(Book());
        const QModelIndex chapter = Tree()->model()->index(0, 0, Book());
        const QModelIndex recipe = Tree()->model()->index(1, 0, Book());
        for (const auto& [item, offered] : {std::pair{Book(), true}, {chapter, true}, {recipe, false}}) {
            Tree()->SelectItem(item);
            main->UpdateCommandUI();
            QCOMPARE(entry->isEnabled(), offered);
        }
    }

    // Typed and chosen in the dialog, a description and a picture become
    // one step: the pane shows them, undo takes them away and redo brings
    // them back; saved, the file opens with them.
    void addedAsOneStepAndSaved()
    {
        CTarvelDoc* doc = Open();
        QVERIFY(doc);
        Tree()->SelectItem(Book());
        QCOMPARE(Pane(), QString());
        bool answered = false;
        WhenModal([&](QWidget* modal) {
            // A check that fails inside leaves no dialog open behind it.
            const auto closed = qScopeGuard([modal] { modal->close(); });
            auto* dialog = qobject_cast<CBookDetailsDlg*>(modal);
            QVERIFY(dialog);
            QCOMPARE(Plain(dialog->ChooseButton()->text()), QStringLiteral("Добавить..."));
            QVERIFY(!dialog->RemoveButton()->isEnabled());
            // The field is reached by its letter from anywhere in the dialog.
            QApplication::setActiveWindow(dialog);
            dialog->ChooseButton()->setFocus();
            QTest::sendKeyEvent(QTest::Press, dialog->ChooseButton(), Qt::Key(0x41F), QStringLiteral("п"),
                                Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), dialog->DescriptionField());
            Type(QApplication::focusWidget(), kDescription);
            ChooseThrough(dialog->ChooseButton(), m_dir.filePath("red.png"));
            QCOMPARE(Plain(dialog->ChooseButton()->text()), QStringLiteral("Заменить..."));
            QVERIFY(dialog->RemoveButton()->isEnabled());
            QVERIFY(!dialog->PictureView()->pixmap().isNull());
            answered = true;
            dialog->accept();
        });
        QVERIFY(m_app->GetMainFrame()->ExecuteCommand(ID_BOOK_DETAILS));
        QVERIFY(answered);
        const QString shown = QString(QChar::ObjectReplacementCharacter) + QStringLiteral("СУПЫ\n\n") + kDescription;
        QCOMPARE(Pane(), shown);
        QCOMPARE(PanePictures(), size_t(1));
        QVERIFY(doc->IsModified());
        QCOMPARE(doc->History().count(), 1);

        doc->Undo();
        QCOMPARE(doc->m_books.m_pHead->GetExtras(), nullptr);
        QCOMPARE(Pane(), QString());
        QVERIFY(!doc->IsModified());
        doc->Redo();
        QCOMPARE(Pane(), shown);
        QVERIFY(doc->IsModified());

        QVERIFY(m_app->DoFileSave(doc));
        QVERIFY(m_app->CloseDocument(doc));
        doc = m_app->OpenDocumentFile(m_strPath);
        QVERIFY(doc);
        const RcpBookExtras* extras = doc->m_books.m_pHead->GetExtras();
        QVERIFY(extras);
        QCOMPARE(extras->m_strDescription, kDescription);
        QCOMPARE(extras->m_pictures.size(), size_t(1));
        QCOMPARE(extras->m_pictures.front().Bytes(), m_red);
    }

    // What the dialog leaves: Заменить puts another picture in the place of
    // the one shown, Удалить takes it out, a file that is no picture leaves
    // it as it was (and says so), and a description cleared is gone.
    void changedInTheDialog_data()
    {
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<bool>("cleared");
        QTest::addColumn<QByteArray>("picture"); // empty: none
        QTest::addColumn<QString>("button");
        QTest::newRow("replaced") << QStringList{"choose:blue.png"} << false << m_blue << "Заменить...";
        QTest::newRow("removed") << QStringList{"remove"} << false << QByteArray() << "Добавить...";
        QTest::newRow("removed, then added") << QStringList{"remove", "choose:blue.png"} << false << m_blue
                                             << "Заменить...";
        QTest::newRow("not a picture") << QStringList{"choose:not-a-picture.png"} << false << m_red << "Заменить...";
        QTest::newRow("everything taken out") << QStringList{"remove"} << true << QByteArray() << "Добавить...";
    }
    void changedInTheDialog()
    {
        QFETCH(QStringList, presses);
        QFETCH(bool, cleared);
        QFETCH(QByteArray, picture);
        QFETCH(QString, button);
        CTarvelDoc* doc = Open(m_red);
        QVERIFY(doc);
        Tree()->SelectItem(Book());
        QString said;
        WhenModal([&](QWidget* modal) {
            // A check that fails inside leaves no dialog open behind it.
            const auto closed = qScopeGuard([modal] { modal->close(); });
            auto* dialog = qobject_cast<CBookDetailsDlg*>(modal);
            QVERIFY(dialog);
            QCOMPARE(dialog->DescriptionField()->toPlainText(), kDescription);
            QCOMPARE(Plain(dialog->ChooseButton()->text()), QStringLiteral("Заменить..."));
            for (const QString& press : presses) {
                if (press == "remove") {
                    dialog->RemoveButton()->click();
                    continue;
                }
                const QString file = m_dir.filePath(press.section(':', 1));
                if (file.endsWith("not-a-picture.png"))
                    WhenMessageBox([&](QMessageBox* box) {
                        said = box->text();
                        box->accept();
                    });
                ChooseThrough(dialog->ChooseButton(), file);
            }
            QCOMPARE(Plain(dialog->ChooseButton()->text()), button);
            QCOMPARE(dialog->RemoveButton()->isEnabled(), !picture.isEmpty());
            if (cleared)
                dialog->DescriptionField()->clear();
            dialog->accept();
        });
        m_app->GetMainFrame()->ExecuteCommand(ID_BOOK_DETAILS);
        const RcpBookExtras* extras = doc->m_books.m_pHead->GetExtras();
        if (cleared && picture.isEmpty()) {
            QCOMPARE(extras, nullptr);
            QCOMPARE(Pane(), QString());
        } else {
            QVERIFY(extras);
            QCOMPARE(extras->m_strDescription, cleared ? QString() : kDescription);
            QCOMPARE(extras->m_pictures.empty() ? QByteArray() : extras->m_pictures.front().Bytes(), picture);
            QCOMPARE(PanePictures(), size_t(picture.isEmpty() ? 0 : 1));
        }
        if (presses.contains("choose:not-a-picture.png")) {
            QCOMPARE(said, QStringLiteral("The file is not a picture Tarvel can read."));
            // Nothing changed is no step.
            QCOMPARE(doc->History().count(), 0);
            QVERIFY(!doc->IsModified());
        } else {
            QCOMPARE(doc->History().count(), 1);
            QVERIFY(doc->IsModified());
        }
    }

    // Cancel leaves the book as it was, with no step.
    void cancelChangesNothing()
    {
        CTarvelDoc* doc = Open(m_red);
        QVERIFY(doc);
        Tree()->SelectItem(Book());
        WhenModal([&](QWidget* modal) {
            // A check that fails inside leaves no dialog open behind it.
            const auto closed = qScopeGuard([modal] { modal->close(); });
            auto* dialog = qobject_cast<CBookDetailsDlg*>(modal);
            QVERIFY(dialog);
            dialog->RemoveButton()->click();
            dialog->DescriptionField()->clear();
            dialog->reject();
        });
        m_app->GetMainFrame()->ExecuteCommand(ID_BOOK_DETAILS);
        QVERIFY(doc->m_books.m_pHead->GetExtras());
        QCOMPARE(doc->History().count(), 0);
        QVERIFY(!doc->IsModified());
    }

    // The chapter goes while its dialog is open (the collection read again
    // all the same): OK then changes nothing, in no other row.
    void chapterGoneMeanwhile()
    {
        CTarvelDoc* doc = Open();
        QVERIFY(doc);
        Tree()->expand(Book());
        Tree()->SelectItem(Tree()->model()->index(0, 0, Book()));
        WhenModal([&](QWidget* modal) {
            // A check that fails inside leaves no dialog open behind it.
            const auto closed = qScopeGuard([modal] { modal->close(); });
            auto* dialog = qobject_cast<CBookDetailsDlg*>(modal);
            QVERIFY(dialog);
            auto read = std::make_unique<RcpBookList>();
            RcpBookNode* book = read->InsertNew(nullptr, false);
            book->m_strName = QStringLiteral("Супы");
            book->m_recipes.InsertNew(nullptr, false)->m_strName = QStringLiteral("Щи");
            QVERIFY(doc->ReloadRecords(std::move(read)));
            dialog->DescriptionField()->setPlainText(kDescription);
            dialog->accept();
        });
        m_app->GetMainFrame()->ExecuteCommand(ID_BOOK_DETAILS);
        QCOMPARE(doc->m_books.m_pHead->GetExtras(), nullptr);
        QCOMPARE(doc->m_books.m_pHead->m_chapters.m_nCount, 0);
        QVERIFY(!doc->IsModified());
    }
};

QTEST_MAIN(TestBookDetails)
#include "tst_book_details.moc"
