/*
 * Checks two readings of a recipe's method text: the cooking times found in it and the steps it is
 * split into. The time cases go through Describe, which turns the found list into one string, so
 * that a single comparison covers the order, the exact text and the seconds. The step cases
 * compare the list from MethodSteps::Split directly. A long generated text checks the bounds of
 * the found times where no exact result is written down.
 */
#include "kitchen/MethodSteps.h"
#include "kitchen/MethodTimes.h"

#include <QTest>

// Each time found as "text=min[-max]" in seconds, joined by "; ".
static QString Describe(const QString& method)
{
    QStringList found;
    for (const MethodTime& time : MethodTimes::Find(method)) {
        QString seconds = QString::number(time.minSeconds);
        if (time.maxSeconds != time.minSeconds)
            seconds += u'-' + QString::number(time.maxSeconds);
        // The text is cut out of the method by the found position, so a wrong start or end shows
        // up just as a wrong number does.
        found << time.In(method).toString() + u'=' + seconds;
    }
    return found.join(QStringLiteral("; "));
}

class TestMethod : public QObject
{
    Q_OBJECT

private slots:
    void findsTimes_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("times");

        QTest::newRow("minutes") << "Варить 20 минут." << "20 минут=1200";
        QTest::newRow("hours and minutes") << "Тушить 1 ч 30 мин под крышкой." << "1 ч 30 мин=5400";
        // Hours and minutes add up to one time, 3600 + 900 = 4500, and the dot that closes "мин."
        // stays outside the found text.
        QTest::newRow("dotted and joined") << "Запекать 1 ч. 15 мин., затем 2 часа и 5 минут."
                                           << "1 ч. 15 мин=4500; 2 часа и 5 минут=7500";
        QTest::newRow("range") << "Обжаривать 10-15 минут до золотистого цвета." << "10-15 минут=600-900";
        QTest::newRow("en dash range") << "в течение 2–3 минут" << "2–3 минут=120-180";
        // The unit after the second number serves both ends, 40 * 60 and 50 * 60, and "от" is not
        // part of the found text.
        QTest::newRow("от до") << "Варить от 40 до 50 минут." << "40 до 50 минут=2400-3000";
        QTest::newRow("decimal range of hours") << "Варить 1-1,5 часа." << "1-1,5 часа=3600-5400";
        QTest::newRow("English") << "Bake for 25 minutes, then rest 1 hour and 10 minutes."
                                 << "25 minutes=1500; 1 hour and 10 minutes=4200";
        QTest::newRow("English range") << "Simmer 5 to 7 mins." << "5 to 7 mins=300-420";
        QTest::newRow("touching unit") << "Микроволновка: 30сек, потом 2мин." << "30сек=30; 2мин=120";
        QTest::newRow("half an hour") << "Дать постоять полчаса, или пол часа, или half an hour."
                                      << "полчаса=1800; пол часа=1800; half an hour=1800";
        QTest::newRow("полтора") << "Варить полтора часа." << "полтора часа=5400";
        // Neighbouring number words join before the unit is applied: 20 + 5 gives 25, and 25 * 60
        // is 1500.
        QTest::newRow("number words") << "Варить пять минут, потом двадцать пять минут; bake ten minutes."
                                      << "пять минут=300; двадцать пять минут=1500; ten minutes=600";
        // An hour without a number counts as one, but "Час ночи" is a time of day, so two times
        // are expected and not three.
        QTest::newRow("bare hour") << "Тушить ещё час. Оставить на час. Час ночи."
                                   << "час=3600; час=3600";
        QTest::newRow("an hour") << "Chill for an hour." << "an hour=3600";
        QTest::newRow("seconds") << "Взбивать 30 секунд." << "30 секунд=30";
        QTest::newRow("fraction") << "Варить 1 1/2 часа или ½ часа." << "1 1/2 часа=5400; ½ часа=1800";
        QTest::newRow("several in one step") << "Варить 20 минут при 180 °C, затем 5 мин без крышки."
                                             << "20 минут=1200; 5 мин=300";

        // Numbers that are no time.
        QTest::newRow("temperature") << "Разогреть духовку до 180 °C." << "";
        QTest::newRow("count") << "Взбить 3 яйца и разделить на 2 части." << "";
        // "ч" alone also means an hour, as in "1 ч 30 мин"; the "л" after it has to rule that out,
        // with or without dots and spaces.
        QTest::newRow("teaspoon") << "Добавить 1 ч. л. соли и 2 ч.л. сахара, 1 ч л перца." << "";
        QTest::newRow("part of a word") << "Разделить на 2 частички, 3 часть." << "";
        QTest::newRow("minutes in a word") << "в 15 минутах ходьбы, 5 минутный" << "";
        QTest::newRow("grams and per cent") << "Добавить 200 г сахара и молока 3,2 %." << "";
        QTest::newRow("zero") << "0 минут" << "";
        // 200 hours are 720000 seconds and a week has 604800.
        QTest::newRow("longer than a week") << "Выдержать 200 часов." << "";
        QTest::newRow("step number") << "1. Нарезать. 2. Обжарить 5 минут." << "5 минут=300";
    }

    void findsTimes()
    {
        QFETCH(QString, method);
        QTEST(Describe(method), "times");
    }

    void survivesHostileText()
    {
        QString text;
        // The pieces join into "от 1 до 1 ч", a range across the seam. 999999999 hours are about
        // 3.6 * 10^12 seconds, more than 32 bits hold.
        for (int i = 0; i < 20000; ++i)
            text += QStringLiteral("1 ч 1 ч. л 999999999 часов пол от 1 до ");
        const std::vector<MethodTime> times = MethodTimes::Find(text);
        for (const MethodTime& time : times) {
            // The positions are a half-open range into the text, never empty, so a caller can cut
            // it out directly.
            QVERIFY(time.first >= 0 && time.end <= text.size() && time.first < time.end);
            QVERIFY(time.minSeconds > 0 && time.maxSeconds <= MethodTimes::kLongestSeconds);
        }
        QVERIFY(MethodTimes::Find(u"").empty());
        // Beginnings of "пол часа" and "half an hour" at the end of the text: the search for the
        // missing word must stop there.
        QVERIFY(MethodTimes::Find(u"пол").empty());
        QVERIFY(MethodTimes::Find(u"half an").empty());
    }

    void splitsSteps_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QStringList>("steps");

        QTest::newRow("a step a line") << "Нарезать лук.\r\nОбжарить 5 минут.\r\n" << QStringList{"Нарезать лук.", "Обжарить 5 минут."};
        // Once empty lines separate paragraphs, a single line break is only wrapping and becomes a
        // space. Without them, as in the row above, each line is a step.
        QTest::newRow("wrapped paragraphs") << "Нарезать лук и\nморковь.\n\nОбжарить\n5 минут.\n\n\n"
                                            << QStringList{"Нарезать лук и морковь.", "Обжарить 5 минут."};
        // Numbers take over from empty lines: "1.", "2)" and "Шаг 3" each open a step, and the
        // text before the first number is a step of its own.
        QTest::newRow("numbered wrapped lines") << "Вступление.\r\n\r\n1. Нарезать лук\r\nкольцами.\r\n2) Обжарить.\r\nШаг 3 Подать."
                                                << QStringList{"Вступление.", "1. Нарезать лук кольцами.",
                                                               "2) Обжарить.", "Шаг 3 Подать."};
        QTest::newRow("numbered without empty lines") << "1. Нарезать мясо\nкубиками.\n2. Обжарить.\n3. Подать"
                                                     << QStringList{"1. Нарезать мясо кубиками.", "2. Обжарить.", "3. Подать"};
        // With a single numbered line the text falls back to a step a line, so "Обжарить." is not
        // joined to it.
        QTest::newRow("one number is no numbering") << "Взять 2 луковицы.\n1) лук нарезать\nОбжарить."
                                                    << QStringList{"Взять 2 луковицы.", "1) лук нарезать", "Обжарить."};
        // The digit right after the dot makes 1.5 an amount, so the empty line alone divides this
        // text.
        QTest::newRow("an amount is no number") << "Взять\n\n1.5 кг муки и\n2 яйца." << QStringList{"Взять", "1.5 кг муки и 2 яйца."};
        QTest::newRow("spaces only") << "  \r\n\t\r\n" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("lone carriage returns") << "Раз.\rДва." << QStringList{"Раз.", "Два."};
    }

    void splitsSteps()
    {
        QFETCH(QString, method);
        QTEST(MethodSteps::Split(method), "steps");
    }
};

QTEST_APPLESS_MAIN(TestMethod)
#include "tst_method.moc"
