/*
 * Turns times, byte sizes and counts into text through one shared Russian locale, so month names,
 * decimal commas and digit grouping do not follow the session. Each function tests for an unknown
 * value before it formats.
 */
#include "ui/DisplayFormat.h"

#include <QLocale>

#include <cmath>
#include <iterator>

namespace {

const QLocale& Russian()
{
    static const QLocale locale(QLocale::Russian, QLocale::Russia);
    return locale;
}

} // namespace

QString DisplayFormat::Time(const QDateTime& time)
{
    if (!time.isValid())
        return QStringLiteral("—");
    return Russian().toString(time.toLocalTime(), QStringLiteral("d MMM yyyy, HH:mm"));
}

QString DisplayFormat::Size(qint64 bytes)
{
    if (bytes < 0)
        return QStringLiteral("—");
    if (bytes < 1024)
        return QStringLiteral("%1 байт").arg(Russian().toString(bytes));
    static const char16_t* const units[] = {u"КБ", u"МБ", u"ГБ", u"ТБ"};
    // 1536 bytes give 1.5 and show as 1,50 КБ. Past the last unit the number just grows: 2^51
    // bytes stay in ТБ, as 2048 of them.
    double value = double(bytes) / 1024;
    size_t unit = 0;
    // The unit is chosen after rounding, so 1023.999 KB shows as 1,00 МБ.
    while (unit + 1 < std::size(units) && std::round(value * 100) >= 1024 * 100) {
        value /= 1024;
        ++unit;
    }
    return Russian().toString(value, 'f', 2) + QChar(u' ') + QString::fromUtf16(units[unit]);
}

QString DisplayFormat::Count(qint64 count)
{
    return count < 0 ? QStringLiteral("—") : Russian().toString(count);
}
