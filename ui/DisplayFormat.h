#pragma once

#include <QDateTime>
#include <QString>

// Times and sizes as the program's Russian dialogs show them, whatever the
// locale of the session: "3 янв. 2027, 14:05" in local time, "29,97 КБ"
// (units of 1024, two decimals; plain bytes below a kilobyte). Unknown
// values (an invalid time, a negative size or count) show as "—".
class DisplayFormat
{
public:
    static QString Time(const QDateTime& time);
    static QString Size(qint64 bytes);
    // A number of things, its thousands apart: "12 345".
    static QString Count(qint64 count);
};
