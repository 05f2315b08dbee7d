#include "cook/CookModeWindow.h"
#include "cook/CookRecipe.h"
#include "cook/DesktopNotifier.h"
#include "cook/ScreenSaverInhibitor.h"
#include "model/Recipe.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QLabel>
#include <QPointer>
#include <QtTest>

// Runs on a private session bus of its own (dbus-run-session, see the
// CMakeLists): first with no service on it, then with a screen saver and a
// notification service of the test's own, on a connection apart from the
// program's, as a desktop's would be.

class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QStringList m_calls;
    uint m_nNextCookie = 41;

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        const uint cookie = ++m_nNextCookie;
        m_calls << QStringLiteral("Inhibit %1 %2 -> %3").arg(application, reason).arg(cookie);
        return cookie;
    }
    void UnInhibit(uint cookie) { m_calls << QStringLiteral("UnInhibit %1").arg(cookie); }
};

class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList m_shown;

public slots:
    uint Notify(const QString& application, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int)
    {
        m_shown << QStringLiteral("%1: %2 / %3").arg(application, summary, body);
        return uint(m_shown.size());
    }
};

namespace {

class Boiled : public Recipe
{
public:
    Boiled()
    {
        m_strName = QStringLiteral("Яйца всмятку");
        m_strMethod = QStringLiteral("Опустить в кипяток на 1 секунду.");
    }
};

QString StatusOf(const QWidget* window)
{
    return window->findChild<QLabel*>(QStringLiteral("status"))->text();
}

} // namespace

class TestCookDBus : public QObject
{
    Q_OBJECT

private:
    FakeScreenSaver m_screenSaver;
    FakeNotifications m_notifications;

private slots:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
        QVERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(ScreenSaverInhibitor::kService));
    }

    // Nothing holds the screen saver off: cook mode works and says so, once a run.
    void saysOnceWhenNoServiceAnswers()
    {
        auto* first = new CCookModeWindow(CookRecipe::Build(Boiled(), ScaleOptions()));
        first->show();
        QTRY_VERIFY(!StatusOf(first).isEmpty());
        QCOMPARE(StatusOf(first), QStringLiteral("The screen may go dark while cooking: no screen saver service "
                                                 "answers on the session bus."));
        first->close();
        QPointer<CCookModeWindow> second = new CCookModeWindow(CookRecipe::Build(Boiled(), ScaleOptions()));
        second->show();
        QTest::qWait(300);
        QCOMPARE(StatusOf(second), QString());
        second->close();
        QTRY_VERIFY(!second);
    }

    void startServices()
    {
        QDBusConnection desktop = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("desktop"));
        QVERIFY(desktop.isConnected());
        QVERIFY(desktop.registerObject(ScreenSaverInhibitor::kPath, &m_screenSaver, QDBusConnection::ExportAllSlots));
        QVERIFY(desktop.registerService(ScreenSaverInhibitor::kService));
        QVERIFY(desktop.registerObject(DesktopNotifier::kPath, &m_notifications, QDBusConnection::ExportAllSlots));
        QVERIFY(desktop.registerService(DesktopNotifier::kService));
    }

    // Held off on entering, with the cookie given back on leaving; a timer
    // that rings shows a notification.
    void holdsTheScreenSaverAndNotifies()
    {
        m_screenSaver.m_calls.clear();
        QPointer<CCookModeWindow> window = new CCookModeWindow(CookRecipe::Build(Boiled(), ScaleOptions()));
        window->show();
        QTRY_COMPARE(m_screenSaver.m_calls, QStringList({"Inhibit Tarvel Режим готовки -> 42"}));
        window->StartTimer(0);
        QTRY_COMPARE(m_notifications.m_shown, QStringList({"Tarvel: Шаг 1: 1 секунду / Time is up."}));
        window->close();
        QTRY_VERIFY(!window);
        QTRY_COMPARE(m_screenSaver.m_calls, QStringList({"Inhibit Tarvel Режим готовки -> 42", "UnInhibit 42"}));
    }

    // Given up before the service answered: the hold it gets is handed back
    // as soon as it comes, and one asked for again after that holds anew.
    void releasesAHoldStillOnItsWay()
    {
        m_screenSaver.m_calls.clear();
        {
            ScreenSaverInhibitor inhibitor;
            inhibitor.Hold(QStringLiteral("a"));
            inhibitor.Release();
            QTRY_COMPARE(m_screenSaver.m_calls, QStringList({"Inhibit Tarvel a -> 43", "UnInhibit 43"}));
            QVERIFY(!inhibitor.IsHeld());
            inhibitor.Hold(QStringLiteral("b"));
            QTRY_VERIFY(inhibitor.IsHeld());
        } // and dropped with the object
        QTRY_COMPARE(m_screenSaver.m_calls,
                     QStringList({"Inhibit Tarvel a -> 43", "UnInhibit 43", "Inhibit Tarvel b -> 44", "UnInhibit 44"}));
    }
};

QTEST_MAIN(TestCookDBus)
#include "tst_cook_dbus.moc"
