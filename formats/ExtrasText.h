#pragma once

#include <QString>
#include <QStringView>

// A recipe's servings and times as recipe files word them, and as the
// exports write them back. Servings read "4", "4 порции", "1,5 л" or
// "2 loaves"; times "PT1H30M", "1 ч 30 мин", "1 hr 30 mins", "90 minutes",
// "1:30" or a number of minutes alone. What reads as neither (a range
// "4-6", "serves 4", "ночь") is no such field, and an import keeps it as text.
class ExtrasText
{
public:
    // The amount (a number, a fraction "1/2" or "1 1/2") and the word after
    // it; false when the text does not start with a positive amount or what
    // follows it is no word.
    static bool ParseServings(QStringView text, double* amount, QString* unit);
    // "4 порции", "1,5 л", "4"; empty when there are none.
    static QString Servings(double amount, const QString& unit);

    // The minutes a time gives, 0 for a time of none; -1 when the text is no
    // time, or one longer than the records keep.
    static qint32 ParseMinutes(QStringView text);
    // "1 ч 30 мин", "45 мин", "26 ч"; empty for 0.
    static QString Minutes(qint32 minutes);
    // "PT1H30M", "P1DT2H"; empty for 0.
    static QString IsoMinutes(qint32 minutes);
};
