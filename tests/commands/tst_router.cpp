#include "commands/CommandRouter.h"

#include <QtTest>

namespace {

// A target that records which of its handlers ran.
class FakeTarget : public CommandTarget
{
public:
    void Handles(int id) { OnCommand(id, [this, id] { ran.append(id); }); }
    void Rules(int id, bool enable) { OnUpdateCommand(id, [enable](CCmdUI& ui) { ui.Enable(enable); }); }
    QList<int> ran;
};

} // namespace

class TestRouter : public QObject
{
    Q_OBJECT
private slots:
    void state_data();
    void state();
    void disabledCommandNeverRuns();
    void firstHandlerRuns();
};

// Route of three targets: pane, frame, app. Each row says who handles the
// command and who has a rule (with its verdict), and what the user sees.
void TestRouter::state_data()
{
    QTest::addColumn<QString>("handlers");  // "p", "f", "a" in any mix
    QTest::addColumn<QString>("rules");     // "p+" enables in the pane, "f-" disables in the frame
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("runner");        // index of the target that runs it, -1 none

    QTest::newRow("nobody handles") << "" << "" << false << -1;
    QTest::newRow("app handles, no rule") << "a" << "" << true << 2;
    QTest::newRow("pane before app") << "pa" << "" << true << 0;
    QTest::newRow("frame rule disables pane's command") << "p" << "f-" << false << -1;
    QTest::newRow("first rule wins") << "f" << "p+f-" << true << 1;
    QTest::newRow("rule without any handler") << "" << "f+" << false << -1;
    QTest::newRow("rule in the frame, handler in the pane") << "p" << "f+" << true << 0;
    QTest::newRow("pane rule disables app command") << "a" << "p-" << false << -1;
}

static void Build(FakeTarget (&t)[3], const QString& handlers, const QString& rules, int id)
{
    const QString names = QStringLiteral("pfa");
    for (int i = 0; i < 3; ++i)
        if (handlers.contains(names[i]))
            t[i].Handles(id);
    for (int k = 0; k + 1 < rules.size(); k += 2)
        t[names.indexOf(rules[k])].Rules(id, rules[k + 1] == QLatin1Char('+'));
}

void TestRouter::state()
{
    QFETCH(QString, handlers);
    QFETCH(QString, rules);
    QFETCH(bool, enabled);
    QFETCH(int, runner);

    FakeTarget t[3];
    Build(t, handlers, rules, 100);
    const CommandRouter::Route route{&t[0], &t[1], &t[2]};
    QCOMPARE(CommandRouter::QueryState(100, route).m_bEnabled, enabled);
    const bool ran = CommandRouter::Execute(100, route);
    QCOMPARE(ran, runner >= 0);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(t[i].ran.size(), i == runner ? 1 : 0);
}

void TestRouter::disabledCommandNeverRuns()
{
    FakeTarget pane, app;
    app.Handles(7);
    pane.Rules(7, false);
    const CommandRouter::Route route{&pane, nullptr, &app};
    QVERIFY(!CommandRouter::Execute(7, route));
    QVERIFY(app.ran.isEmpty());
}

void TestRouter::firstHandlerRuns()
{
    FakeTarget pane, doc, app;
    doc.Handles(5);
    app.Handles(5);
    const CommandRouter::Route route{&pane, &doc, &app};
    QCOMPARE(CommandRouter::Handler(5, route), &doc);
    QVERIFY(CommandRouter::Execute(5, route));
    QCOMPARE(doc.ran, QList<int>{5});
    QVERIFY(app.ran.isEmpty());
}

QTEST_APPLESS_MAIN(TestRouter)
#include "tst_router.moc"
