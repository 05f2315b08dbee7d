#include "app/MainFrame.h"
#include "app/TarvelApp.h"
#include "document/TarvelDoc.h"
#include "document/TextFileExport.h"
#include "res/CommandIds.h"
#include "ui/DisplayFormat.h"

#include "ModalDriver.h"

#include <QAbstractFileIconProvider>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// The program's file dialogs list a folder from the names and kinds of its
// entries alone: nothing in it is opened, so a FIFO or a /proc file cannot
// stop the window. The list is in Russian, as the rest of the interface.
class TestFileDialogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void dialogsDoNotReadTheFilesTheyList_data();
    void dialogsDoNotReadTheFilesTheyList();
    void listIsInRussianInColumnsWideEnough();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<CTarvelApp> m_app;
};

void TestFileDialogs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("config")));
    // A file whose content says PDF while its name says nothing, and a FIFO
    // that nobody writes: reading either gives it away, or never ends.
    QFile pdf(m_dir.filePath(QStringLiteral("report")));
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n");
    pdf.close();
    QCOMPARE(mkfifo(QFile::encodeName(m_dir.filePath(QStringLiteral("pipe"))).constData(), 0600), 0);
    m_app = std::make_unique<CTarvelApp>();
    QVERIFY(m_app->InitInstance({}));
}

void TestFileDialogs::cleanupTestCase()
{
    for (const auto& doc : m_app->GetDocuments())
        doc->SetModifiedFlag(false);
    m_app->OnAppExit();
    m_app.reset();
}

void TestFileDialogs::dialogsDoNotReadTheFilesTheyList_data()
{
    QTest::addColumn<int>("dialog");
    QTest::newRow("Open") << 0;
    QTest::newRow("Save As") << 1;
    QTest::newRow("text export") << 2;
}

void TestFileDialogs::dialogsDoNotReadTheFilesTheyList()
{
    QFETCH(int, dialog);
    const QString dir = m_dir.path();
    QString pdfType;
    bool pipeIcon = false;
    WhenModal([&](QWidget* modal) {
        auto* fileDialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(fileDialog);
        fileDialog->setDirectory(dir);
        QAbstractFileIconProvider* provider = fileDialog->iconProvider();
        QVERIFY(provider);
        pdfType = provider->type(QFileInfo(dir + QStringLiteral("/report")));
        pipeIcon = !provider->icon(QFileInfo(dir + QStringLiteral("/pipe"))).isNull();
        // The list fills in meanwhile; a read of the FIFO would hang here.
        QTest::qWait(50);
        fileDialog->reject();
    });
    CMainFrame* main = m_app->GetMainFrame();
    if (dialog == 0) {
        QVERIFY(main->ExecuteCommand(ID_FILE_OPEN));
    } else if (dialog == 1) {
        QVERIFY(m_app->OnFileNew());
        QVERIFY(main->ExecuteCommand(ID_FILE_SAVE_AS));
    } else {
        TextFileExport::Run(main, QStringLiteral("out.txt"), [](QIODevice&, const ProgressHook&) {});
    }
    QCoreApplication::processEvents();
    QCOMPARE(pdfType, QStringLiteral("Файл"));
    QVERIFY(pipeIcon);
}

void TestFileDialogs::listIsInRussianInColumnsWideEnough()
{
    const QString dir = m_dir.filePath(QStringLiteral("list"));
    QVERIFY(QDir().mkpath(dir + QStringLiteral("/Супы")));
    QFile menu(dir + QStringLiteral("/menu.tvl"));
    QVERIFY(menu.open(QIODevice::WriteOnly));
    menu.write(QByteArray(2048, 'a'));
    menu.close();
    // Row name -> the texts of its size, type and time, and whether each
    // fits its column.
    QMap<QString, QStringList> rows;
    QList<bool> fits;
    bool allColumnsShown = false;
    WhenModal([&](QWidget* modal) {
        auto* fileDialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(fileDialog);
        fileDialog->setDirectory(dir);
        fileDialog->setViewMode(QFileDialog::Detail);
        auto* view = fileDialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(view);
        for (int i = 0; i < 200 && view->model()->rowCount(view->rootIndex()) < 2; ++i)
            QTest::qWait(10);
        const QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            QStringList texts;
            for (int column = 1; column <= 3; ++column) {
                const QString text = model->index(row, column, view->rootIndex()).data().toString();
                texts << text;
                fits << (view->fontMetrics().horizontalAdvance(text) < view->header()->sectionSize(column));
            }
            rows.insert(model->index(row, 0, view->rootIndex()).data().toString(), texts);
        }
        // The dialog opened wide enough for every column.
        int columns = 0;
        for (int column = 0; column < view->header()->count(); ++column)
            columns += view->header()->isSectionHidden(column) ? 0 : view->header()->sectionSize(column);
        allColumnsShown = columns <= view->viewport()->width();
        fileDialog->reject();
    });
    QVERIFY(m_app->GetMainFrame()->ExecuteCommand(ID_FILE_OPEN));
    const QString time = DisplayFormat::Time(QFileInfo(dir + QStringLiteral("/menu.tvl")).lastModified());
    QCOMPARE(rows.value(QStringLiteral("menu.tvl")),
             (QStringList{QStringLiteral("2,00 КБ"), QStringLiteral("Файл tvl"), time}));
    QCOMPARE(rows.value(QStringLiteral("Супы")).value(1), QStringLiteral("Папка"));
    QVERIFY(!fits.isEmpty() && !fits.contains(false));
    QVERIFY(allColumnsShown);
}

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
