/*
 * Checks a limited list of recent files, newest first, and its way through QSettings and back.
 */
#include "settings/RecentFileList.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestRecentFiles : public QObject
{
    Q_OBJECT
private slots:
    void newestFirstWithoutDuplicates();
    void keptAcrossRuns();
};

void TestRecentFiles::newestFirstWithoutDuplicates()
{
    RecentFileList list(4);
    // After e the list is e, d, c, b, with a pushed out by the limit of 4; adding c again moves it
    // to the front.
    for (const char* name : {"/a.tvl", "/b.tvl", "/c.tvl", "/d.tvl", "/e.tvl", "/c.tvl"})
        list.Add(QString::fromLatin1(name));
    QCOMPARE(list.Files(), (QStringList{"/c.tvl", "/e.tvl", "/d.tvl", "/b.tvl"}));
    QCOMPARE(list.MenuText(0), QStringLiteral("&1 /c.tvl"));
    list.Remove(1);
    QCOMPARE(list.Files(), (QStringList{"/c.tvl", "/d.tvl", "/b.tvl"}));
}

void TestRecentFiles::keptAcrossRuns()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("t.ini"));
    {
        QSettings settings(ini, QSettings::IniFormat);
        RecentFileList list;
        list.Add(QStringLiteral("/x/one.tvl"));
        list.Add(QStringLiteral("/x/two & three.tvl"));
        // Leaving the block destroys the QSettings object, which writes the file.
        list.WriteList(settings);
    }
    QSettings settings(ini, QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("Recent File List/File1")).toString(), QStringLiteral("/x/two & three.tvl"));
    RecentFileList list;
    list.ReadList(settings);
    QCOMPARE(list.Files(), (QStringList{"/x/two & three.tvl", "/x/one.tvl"}));
    // The ampersand is doubled for the menu, where a single one would mark a shortcut key; the
    // stored path keeps one.
    QCOMPARE(list.MenuText(0), QStringLiteral("&1 /x/two && three.tvl"));
}

QTEST_APPLESS_MAIN(TestRecentFiles)
#include "tst_recentfiles.moc"
