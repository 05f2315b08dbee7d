/*
 * Checks, from tables, the rules for bringing a main window back at start-up: whether a point or
 * stored rectangle lies on the screen, whether a stored frame is kept, and which show command is
 * used. Each _data slot fills the rows for the test of the same name, and the rows sit close to
 * the limits where an answer changes. The functions under test get the screen and the flags as
 * arguments, so the results do not depend on the machine.
 */
#include "settings/FramePlacement.h"

#include <QtTest>

#include <limits>

// Lets a RECT be stored in a QVariant, which addColumn and QFETCH need for the tables below.
Q_DECLARE_METATYPE(RECT)

char* toString(const RECT& r)
{
    // QCOMPARE picks this overload up for RECT and prints the four corners on a mismatch. The text
    // is allocated by QTest::toString and released by QCOMPARE.
    return QTest::toString(QStringLiteral("(%1, %2, %3, %4)").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom));
}

namespace {
// Right and bottom are one past the last pixel: x runs from 0 to 1919 and y from 0 to 1079.
const RECT kScreen{0, 0, 1920, 1080};
}

class TestPlacement : public QObject
{
    Q_OBJECT

private slots:
    void ptInRect_data();
    void ptInRect();
    void useStoredFrameRect_data();
    void useStoredFrameRect();
    void clampStoredFrameRect_data();
    void clampStoredFrameRect();
    void startupShowCommand_data();
    void startupShowCommand();
};

void TestPlacement::ptInRect_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("inside");

    QTest::newRow("top-left corner") << 0 << 0 << true;
    // Left and top belong to the rectangle, right and bottom do not, so 1919 is inside and 1920 in
    // the next row is outside.
    QTest::newRow("last pixel") << 1919 << 1079 << true;
    QTest::newRow("right edge") << 1920 << 500 << false;
    QTest::newRow("bottom edge") << 500 << 1080 << false;
    QTest::newRow("left of it") << -1 << 500 << false;
    QTest::newRow("above it") << 500 << -1 << false;
}

void TestPlacement::ptInRect()
{
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(bool, inside);
    QCOMPARE(PtInRect(kScreen, x, y), inside);
}

void TestPlacement::useStoredFrameRect_data()
{
    QTest::addColumn<RECT>("stored");
    QTest::addColumn<RECT>("screen");
    QTest::addColumn<bool>("used");

    QTest::newRow("inside") << RECT{100, 50, 900, 700} << kScreen << true;
    QTest::newRow("one pixel inside the edges") << RECT{0, 0, 1919, 1079} << kScreen << true;
    // The bottom right corner is tested like a pixel, so a frame that fills the screen exactly is
    // refused, while one ending at 1919, 1079 is used.
    QTest::newRow("exactly the screen") << RECT{0, 0, 1920, 1080} << kScreen << false;
    QTest::newRow("negative left") << RECT{-1, 0, 800, 600} << kScreen << false;
    QTest::newRow("bottom below the screen") << RECT{100, 100, 800, 1200} << kScreen << false;
    QTest::newRow("no width") << RECT{100, 100, 100, 600} << kScreen << false;
    QTest::newRow("no height") << RECT{100, 100, 600, 100} << kScreen << false;
    // Both corners are on the screen here, so the refusal comes from right and bottom being
    // smaller than left and top.
    QTest::newRow("corners swapped") << RECT{800, 600, 100, 100} << kScreen << false;
    QTest::newRow("empty") << RECT{} << kScreen << false;
    // The frame is measured against the screen's own corners and not against a width and height
    // counted from 0.
    QTest::newRow("screen not at the origin") << RECT{2000, 100, 2800, 700} << RECT{1920, 0, 3840, 1080} << true;
    QTest::newRow("left of a screen not at the origin") << RECT{100, 100, 800, 700} << RECT{1920, 0, 3840, 1080}
                                                         << false;
}

void TestPlacement::useStoredFrameRect()
{
    QFETCH(RECT, stored);
    QFETCH(RECT, screen);
    QFETCH(bool, used);
    QCOMPARE(UseStoredFrameRect(stored, screen), used);
}

void TestPlacement::clampStoredFrameRect_data()
{
    // The extreme coordinates are for sizes that do not fit in 32 bits: from lo to hi is
    // 4294967295.
    constexpr qint32 lo = std::numeric_limits<qint32>::min();
    constexpr qint32 hi = std::numeric_limits<qint32>::max();

    QTest::addColumn<RECT>("stored");
    QTest::addColumn<RECT>("kept");

    // The result is either the stored rectangle unchanged or an all-zero one; nothing is moved or
    // shrunk. This frame ends at -495, left of the screen.
    QTest::newRow("5 pixels left of the screen") << RECT{-500, -500, -495, 300} << RECT{};
    // Ten visible pixels in a direction are enough and nine are not. Across, a right edge of 10
    // shows 10 pixels; down, a top of 1070 shows 1080 - 1070 = 10.
    QTest::newRow("10 pixels on, across") << RECT{-500, 0, 10, 600} << RECT{-500, 0, 10, 600};
    QTest::newRow("9 pixels on, across") << RECT{-500, 0, 9, 600} << RECT{};
    QTest::newRow("10 pixels on, down") << RECT{0, 1070, 800, 1500} << RECT{0, 1070, 800, 1500};
    QTest::newRow("9 pixels on, down") << RECT{0, 1071, 800, 1500} << RECT{};
    QTest::newRow("wholly off") << RECT{3000, 0, 3500, 500} << RECT{};
    QTest::newRow("inside") << RECT{100, 50, 900, 700} << RECT{100, 50, 900, 700};
    QTest::newRow("empty") << RECT{} << RECT{};
    // This covers the screen completely and has to be kept, which a wrapped 32-bit difference
    // could spoil.
    QTest::newRow("whole 32-bit range") << RECT{lo, lo, hi, hi} << RECT{lo, lo, hi, hi};
    QTest::newRow("corners swapped") << RECT{hi, hi, lo, lo} << RECT{};
}

void TestPlacement::clampStoredFrameRect()
{
    QFETCH(RECT, stored);
    QFETCH(RECT, kept);
    QCOMPARE(ClampStoredFrameRect(stored, kScreen), kept);
}

void TestPlacement::startupShowCommand_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<bool>("embedding");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<int>("shown");

    // What a window maximized at the last exit starts with, by requested command.
    const int whenMaximized[] = {SW_SHOW,          SW_SHOWMAXIMIZED, SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED,
                                 SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED, SW_MINIMIZE,      SW_SHOWMINNOACTIVE,
                                 SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED, SW_SHOWMAXIMIZED};
    // The command itself is the index into whenMaximized, so the array needs one entry for each
    // value from SW_HIDE to SW_SHOWDEFAULT, in that order.
    for (int requested = SW_HIDE; requested <= SW_SHOWDEFAULT; ++requested) {
        QTest::addRow("maximized, %d", requested) << requested << false << true << whenMaximized[requested];
        // Without a maximized last exit a hidden start becomes a shown one, and the other commands
        // pass unchanged.
        QTest::addRow("normal, %d", requested) << requested << false << false
                                               << (requested == SW_HIDE ? int(SW_SHOW) : requested);
    }
    // Values outside the known range are handed back as they came, even for a maximized window.
    QTest::newRow("maximized, unknown command") << 11 << false << true << 11;
    QTest::newRow("maximized, negative command") << -1 << false << true << -1;
    // Embedding overrules both the requested command and the maximized flag. The casts keep the
    // row values of type int, as the columns demand.
    QTest::newRow("embedding, hidden") << int(SW_HIDE) << true << false << int(SW_SHOWNORMAL);
    QTest::newRow("embedding, maximized") << int(SW_SHOWDEFAULT) << true << true << int(SW_SHOWNORMAL);
    QTest::newRow("embedding, minimized") << int(SW_SHOWMINIMIZED) << true << true << int(SW_SHOWNORMAL);
}

void TestPlacement::startupShowCommand()
{
    QFETCH(int, requested);
    QFETCH(bool, embedding);
    QFETCH(bool, maximized);
    QFETCH(int, shown);
    QCOMPARE(StartupShowCommand(requested, embedding, maximized), shown);
}

// Nothing here needs an application object, so none is created.
QTEST_APPLESS_MAIN(TestPlacement)
#include "tst_placement.moc"
