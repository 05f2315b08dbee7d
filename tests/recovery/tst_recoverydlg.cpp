/*
 * Tests the dialog that offers leftover journals for recovery, and the Russian texts for times and
 * sizes it shows. Entries are filled in by hand, so no journal file is needed. The time zone is
 * fixed before the first test, because times are shown in local time. Tests of the buttons run the
 * dialog modally: a handler is set first, then exec() blocks until that handler has closed the
 * dialog.
 */
#include "support/ModalDriver.h"

#include "recovery/ui/RecoveryDlg.h"
#include "ui/DisplayFormat.h"

#include <QApplication>
#include <QKeySequence>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTreeWidget>

#include <ctime>

namespace {

// Fills in the scan results directly instead of reading a journal. All entries share one path that
// doesn't exist, so they differ by collection path, time and size.
RecoveryLeftovers::Entry MakeEntry(const QString& path, const QDateTime& lastChange, qint64 size)
{
    RecoveryLeftovers::Entry entry;
    entry.journal = QStringLiteral("/nonexistent/s1x000000-1.tvj");
    entry.scan.headerRead = true;
    entry.scan.header.path = path;
    entry.scan.lastChange = lastChange.toMSecsSinceEpoch();
    entry.scan.modified = true;
    entry.size = size;
    return entry;
}

// Three entries with different times and sizes, which the dialog is expected to list in this
// order. The 5LL keeps the shift in 64 bits, as 5 GiB doesn't fit an int.
std::vector<RecoveryLeftovers::Entry> ThreeEntries()
{
    const QDateTime when(QDate(2027, 1, 3), QTime(14, 5));
    return {MakeEntry(QStringLiteral("/home/u/Супы.tvl"), when, 30690),
            MakeEntry(QStringLiteral("/home/u/Салаты.tvl"), when.addDays(120), 512),
            MakeEntry(QStringLiteral("/home/u/Выпечка.tvl"), when.addDays(300), 5LL << 30)};
}

// Finds a button by its caption without the mnemonic mark. text() returns a copy, so removing the
// '&' leaves the button as it was. Gives null if there is no such button.
QPushButton* Button(CRecoveryDlg& dialog, const QString& plain)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->text().remove(QLatin1Char('&')) == plain)
            return button;
    return nullptr;
}

} // namespace

class TestRecoveryDlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void times_data();
    void times();
    void sizes_data();
    void sizes();
    void rowsAndLetters();
    void chosenRows_data();
    void chosenRows();
};

void TestRecoveryDlg::initTestCase()
{
    // Moscow keeps UTC+3 all year: a time in UTC shows three hours on.
    qputenv("TZ", "Europe/Moscow");
    // Makes the C library take up the new TZ value.
    tzset();
}

void TestRecoveryDlg::times_data()
{
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<QString>("shown");
    QTest::newRow("January") << QDateTime(QDate(2027, 1, 3), QTime(14, 5)) << "3 янв. 2027, 14:05";
    // The 59 seconds are dropped, not rounded up to 09:01.
    QTest::newRow("May, its own genitive") << QDateTime(QDate(2026, 5, 21), QTime(9, 0, 59)) << "21 мая 2026, 09:00";
    QTest::newRow("from UTC, in local time")
        << QDateTime(QDate(2027, 1, 3), QTime(11, 5), Qt::UTC) << "3 янв. 2027, 14:05";
    QTest::newRow("unknown") << QDateTime() << "—";
}

void TestRecoveryDlg::times()
{
    QFETCH(QDateTime, time);
    QFETCH(QString, shown);
    QCOMPARE(DisplayFormat::Time(time), shown);
}

void TestRecoveryDlg::sizes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("empty") << qint64(0) << "0 байт";
    // Thousands are set apart by a no-break space, U+00A0, written as an escape because it looks
    // like a plain one.
    QTest::newRow("below a kilobyte") << qint64(1023) << QStringLiteral("1\u00a0023 байт");
    QTest::newRow("a kilobyte") << qint64(1024) << "1,00 КБ";
    // 30690 / 1024 is 29.9707, shown with two decimals and a comma.
    QTest::newRow("kilobytes") << qint64(30690) << "29,97 КБ";
    // 1048575 / 1024 is 1023.999, which two decimals would turn into 1024,00 КБ; the next unit is
    // expected instead.
    QTest::newRow("rounds up into megabytes") << qint64(1048575) << "1,00 МБ";
    QTest::newRow("gigabytes") << (qint64(5) << 30) << "5,00 ГБ";
    // Past the last unit the number simply grows.
    QTest::newRow("terabytes, the largest unit") << (qint64(3000) << 40) << QStringLiteral("3\u00a0000,00 ТБ");
    QTest::newRow("unknown") << qint64(-1) << "—";
}

void TestRecoveryDlg::sizes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, shown);
    QCOMPARE(DisplayFormat::Size(bytes), shown);
}

void TestRecoveryDlg::rowsAndLetters()
{
    // The session may be in any locale: the rows are Russian all the same.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    CRecoveryDlg dialog(ThreeEntries());
    QTreeWidget* list = dialog.GetList();
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("3 янв. 2027, 14:05"));
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("29,97 КБ"));
    QCOMPARE(list->topLevelItem(1)->text(2), QStringLiteral("512 байт"));
    // All rows start out selected; chosenRows() builds on this by deselecting one.
    QCOMPARE(list->selectedItems().size(), 3);

    QSet<QString> letters;
    for (const QString& plain : {QStringLiteral("Восстановить"), QStringLiteral("Удалить"), QStringLiteral("Позже")}) {
        QPushButton* button = Button(dialog, plain);
        QVERIFY2(button, qPrintable(plain));
        const QKeySequence letter = QKeySequence::mnemonic(button->text());
        QVERIFY2(!letter.isEmpty(), qPrintable(button->text()));
        letters.insert(letter.toString());
    }
    // A set keeps equal letters once, so three entries mean that no two buttons share a mnemonic.
    QCOMPARE(letters.size(), 3);

    // With nothing selected there is nothing to recover or discard.
    list->clearSelection();
    QVERIFY(!Button(dialog, QStringLiteral("Восстановить"))->isEnabled());
    QVERIFY(!Button(dialog, QStringLiteral("Удалить"))->isEnabled());
    QVERIFY(Button(dialog, QStringLiteral("Позже"))->isEnabled());
    // Keeps the US English default from reaching the tests that follow.
    QLocale::setDefault(QLocale::c());
}

// A choice of -1 marks the row where the dialog must stay open after the click.
void TestRecoveryDlg::chosenRows_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("answer");  // to the question before discarding
    QTest::addColumn<int>("choice");
    QTest::addColumn<bool>("asked");
    QTest::newRow("restore the rows left selected") << "Восстановить" << "" << int(CRecoveryDlg::restore) << false;
    QTest::newRow("discard them, confirmed") << "Удалить" << "yes" << int(CRecoveryDlg::discard) << true;
    QTest::newRow("discard, not confirmed: still open") << "Удалить" << "no" << -1 << true;
    QTest::newRow("later chooses none") << "Позже" << "" << int(CRecoveryDlg::later) << false;
}

void TestRecoveryDlg::chosenRows()
{
    QFETCH(QString, button);
    QFETCH(QString, answer);
    QFETCH(int, choice);
    QFETCH(bool, asked);
    CRecoveryDlg dialog(ThreeEntries());
    // Leaves rows 0 and 2 selected, the indices expected at the end.
    dialog.GetList()->topLevelItem(1)->setSelected(false);
    QString question;
    bool openAfter = false;
    // Set before exec(), which doesn't return until the dialog is closed.
    WhenModal([&](QWidget* modal) {
        QCOMPARE(modal, &dialog);
        if (asked)
            WhenMessageBox([&](QMessageBox* box) {
                question = box->text();
                box->button(answer == QLatin1String("yes") ? QMessageBox::Yes : QMessageBox::No)->click();
            });
        Button(dialog, button)->click();
        openAfter = dialog.isVisible();
        // A dialog that stayed open is closed here, or exec() would never return.
        if (openAfter)
            dialog.reject();
    });
    dialog.exec();
    QCOMPARE(question.isEmpty(), !asked);
    if (asked)
        QCOMPARE(question, QStringLiteral("Discard the unsaved changes of 2 collections? They cannot be recovered afterwards."));
    if (choice < 0) {
        QVERIFY(openAfter);
        // Closing it that way counts as "later", with no rows chosen.
        QCOMPARE(dialog.GetChoice(), CRecoveryDlg::later);
        QVERIFY(dialog.GetChosen().empty());
        return;
    }
    QCOMPARE(int(dialog.GetChoice()), choice);
    // The choice is given as indices into the entries passed to the dialog.
    const std::vector<size_t> expected = choice == CRecoveryDlg::later ? std::vector<size_t>() : std::vector<size_t>{0, 2};
    QCOMPARE(dialog.GetChosen(), expected);
}

// Widgets need a full QApplication, which this macro creates.
QTEST_MAIN(TestRecoveryDlg)
#include "tst_recoverydlg.moc"
