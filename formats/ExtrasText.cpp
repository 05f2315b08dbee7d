/*
 * Reads servings and times from the words of recipe files and writes them back as words or ISO
 * 8601. The parsers walk the text with a position that TakeNumber, TakeFraction and SkipSpace move
 * forward. Times of several units are summed in seconds, and FromSeconds turns the sum into whole
 * minutes or refuses it, so the limits on a time are kept in one place. Text that does not fit to
 * its end is refused rather than read in part.
 */
#include "formats/ExtrasText.h"

#include "model/RcpExtrasCodec.h"

#include <cmath>

namespace {

// A number at pos ("12", "1.5", "1,5"), pos moved past it; false when none is there.
bool TakeNumber(QStringView text, qsizetype& pos, double* value)
{
    const qsizetype start = pos;
    while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 0x80)
        ++pos;
    if (pos == start)
        return false;
    if (pos + 1 < text.size() && (text[pos] == u'.' || text[pos] == u',') && text[pos + 1].isDigit()
        && text[pos + 1].unicode() < 0x80) {
        ++pos;
        while (pos < text.size() && text[pos].isDigit() && text[pos].unicode() < 0x80)
            ++pos;
    }
    bool ok = false;
    *value = text.mid(start, pos - start).toString().replace(u',', u'.').toDouble(&ok);
    return ok;
}

// "/3" after a whole number, pos moved past it.
bool TakeFraction(QStringView text, qsizetype& pos, double whole, double* value)
{
    if (pos >= text.size() || text[pos] != u'/')
        return false;
    // Works on a copy of the position, so the caller's pos stays put when there is no fraction.
    // For "1/2" the caller has read 1, the number below is 2, and the value is 0.5. A zero below
    // the line is refused before the division.
    qsizetype at = pos + 1;
    double below = 0;
    if (!TakeNumber(text, at, &below) || below == 0 || whole != std::floor(whole))
        return false;
    *value = whole / below;
    pos = at;
    return true;
}

void SkipSpace(QStringView text, qsizetype& pos)
{
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
}

// Seconds in one of a time's units, by its word; 0 for a word that names none.
double UnitSeconds(const QString& word)
{
    // The bars around each word make the search match whole words: "h" is looked up as "|h|", and
    // "ho" finds nothing. An empty word becomes "||", which stands in no row, so a number without
    // a unit gives 0.
    static const struct {
        const char* words;
        double seconds;
    } units[] = {
        {"|s|sec|secs|second|seconds|с|сек|секунд|секунды|секунда|sek|sekunden|", 1},
        {"|m|min|mins|minute|minutes|мин|минут|минута|минуты|minuten|", 60},
        {"|h|hr|hrs|hour|hours|ч|час|часа|часов|std|stunde|stunden|", 3600},
        {"|d|day|days|дн|день|дня|дней|tag|tage|tagen|", 86400},
    };
    const QString key = QLatin1Char('|') + word.toLower() + QLatin1Char('|');
    for (const auto& unit : units)
        if (QString::fromUtf8(unit.words).contains(key))
            return unit.seconds;
    return 0;
}

qint32 FromSeconds(double seconds)
{
    // The range is tested before the cast, as a double too large for qint32 has no defined result
    // there. 90 seconds round to 2 minutes, 20 seconds give -1, and exactly 0 stays 0.
    if (!std::isfinite(seconds) || seconds < 0 || seconds > 60.0 * RcpExtrasCodec::kMaxMinutes)
        return -1;
    const qint32 minutes = qint32(std::lround(seconds / 60));
    // A few seconds are a time, but not one of whole minutes.
    return minutes == 0 && seconds > 0 ? -1 : minutes;
}

// "PT1H30M", "P1DT2H", "PT0.5H": weeks, days, hours, minutes and seconds.
qint32 IsoMinutes(QStringView text)
{
    double seconds = 0;
    bool time = false;
    bool any = false;
    // Starts past the P, which ParseMinutes has checked. The T decides what M means: after it
    // minutes, before it a month, which is refused as it has no fixed length. "PT1H30M" adds 3600
    // and 1800 seconds and gives 90, while "PT" without a number gives -1.
    qsizetype pos = 1;
    while (pos < text.size()) {
        const QChar c = text[pos].toUpper();
        if (c == u'T' && !time) {
            time = true;
            ++pos;
            continue;
        }
        double number = 0;
        if (!TakeNumber(text, pos, &number) || pos >= text.size())
            return -1;
        const QChar unit = text[pos++].toUpper();
        if (!time && unit == u'W')
            seconds += number * 7 * 86400;
        else if (!time && unit == u'D')
            seconds += number * 86400;
        else if (time && unit == u'H')
            seconds += number * 3600;
        else if (time && unit == u'M')
            seconds += number * 60;
        else if (time && unit == u'S')
            seconds += number;
        else
            return -1;
        any = true;
    }
    return any ? FromSeconds(seconds) : -1;
}

} // namespace

bool ExtrasText::ParseServings(QStringView text, double* amount, QString* unit)
{
    text = text.trimmed();
    qsizetype pos = 0;
    double value = 0;
    if (!TakeNumber(text, pos, &value))
        return false;
    double part = 0;
    if (TakeFraction(text, pos, value, &part)) {
        value = part;
    } else {
        // "1 1/2": a whole number and a fraction.
        qsizetype at = pos;
        // For "1 1/2" the value is 1 and no slash follows, so the second number is tried past the
        // blank: 1/2 gives 0.5, and the sum is 1.5. For "4 порции" no number follows, pos stays,
        // and the word becomes the unit.
        SkipSpace(text, at);
        double whole = 0;
        if (at > pos && value == std::floor(value) && TakeNumber(text, at, &whole) && TakeFraction(text, at, whole, &part)) {
            value += part;
            pos = at;
        }
    }
    SkipSpace(text, pos);
    const QStringView rest = text.mid(pos);
    // What follows must begin with a letter, which turns away "4-6". Amount and unit are written
    // only after this test, so the caller's values are untouched on false.
    if (!std::isfinite(value) || value <= 0 || (!rest.isEmpty() && !rest.front().isLetter()))
        return false;
    *amount = value;
    *unit = rest.toString().simplified();
    return true;
}

QString ExtrasText::Servings(double amount, const QString& unit)
{
    QString text;
    // Whole amounts below 1e15 are written as integers, which keeps the cast within qint64; others
    // get six significant digits and a decimal comma, so 1.5 becomes "1,5".
    if (amount > 0 && std::isfinite(amount)) {
        text = amount == std::floor(amount) && amount < 1e15 ? QString::number(qint64(amount))
                                                             : QString::number(amount, 'g', 6).replace(u'.', u',');
    }
    if (!unit.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + unit;
    return text;
}

qint32 ExtrasText::ParseMinutes(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return -1;
    // The :: picks the helper above; a plain IsoMinutes would find the class's own method, which
    // takes a number of minutes.
    if ((text.front() == u'P' || text.front() == u'p') && text.size() > 1
        && (text[1].isDigit() || text[1] == u'T' || text[1] == u't'))
        return ::IsoMinutes(text);
    qsizetype pos = 0;
    double number = 0;
    if (!TakeNumber(text, pos, &number))
        return -1;
    // "1:30", "1:30:00": hours and minutes.
    if (pos < text.size() && text[pos] == u':') {
        // The text is split again from its start, so the number already read only served to find
        // the colon. "1:30" gives 3600 + 1800 seconds, which is 90 minutes. Parts after the first
        // need two digits up to 59.
        const QList<QStringView> parts = text.split(u':');
        if (parts.size() > 3)
            return -1;
        double seconds = 0;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            bool ok = false;
            const int value = parts[i].toInt(&ok);
            if (!ok || value < 0 || (i > 0 && (parts[i].size() != 2 || value > 59)))
                return -1;
            seconds += value * (i == 0 ? 3600.0 : i == 1 ? 60.0 : 1.0);
        }
        return FromSeconds(seconds);
    }
    SkipSpace(text, pos);
    // A number alone is minutes.
    if (pos == text.size())
        return FromSeconds(number * 60);
    double seconds = 0;
    // Each turn starts with a number read and pos on its unit word. "1 ч 30 мин" adds 3600, reads
    // 30, adds 1800 and ends at 90 minutes.
    for (;;) {
        const qsizetype start = pos;
        while (pos < text.size() && text[pos].isLetter())
            ++pos;
        const double unit = UnitSeconds(text.mid(start, pos - start).toString());
        if (unit == 0)
            return -1;
        seconds += number * unit;
        if (pos < text.size() && text[pos] == u'.')
            ++pos;
        SkipSpace(text, pos);
        if (pos < text.size() && text[pos] == u',')
            ++pos;
        SkipSpace(text, pos);
        if (pos == text.size())
            break;
        // "1 hour and 30 minutes", "1 час и 30 минут".
        for (const QLatin1String joint : {QLatin1String("and "), QLatin1String("und ")})
            if (text.mid(pos).startsWith(joint, Qt::CaseInsensitive))
                pos += joint.size();
        if (text.mid(pos).startsWith(u"и "))
            pos += 2;
        SkipSpace(text, pos);
        // After a unit and its comma or joining word another number must come, so stray words make
        // the whole text no time.
        if (!TakeNumber(text, pos, &number))
            return -1;
        SkipSpace(text, pos);
    }
    return FromSeconds(seconds);
}

QString ExtrasText::Minutes(qint32 minutes)
{
    if (minutes <= 0)
        return QString();
    // Hours are not made into days: 1560 minutes read "26 ч".
    const qint32 hours = minutes / 60;
    const qint32 rest = minutes % 60;
    if (hours == 0)
        return QStringLiteral("%1 мин").arg(rest);
    if (rest == 0)
        return QStringLiteral("%1 ч").arg(hours);
    return QStringLiteral("%1 ч %2 мин").arg(hours).arg(rest);
}

QString ExtrasText::IsoMinutes(qint32 minutes)
{
    if (minutes <= 0)
        return QString();
    // Unlike Minutes this splits off days: 1560 gives 1 day and 26 % 24 = 2 hours, "P1DT2H". The T
    // is written only when hours or minutes follow, so 1440 gives "P1D".
    const qint32 days = minutes / 1440;
    const qint32 hours = minutes / 60 % 24;
    const qint32 rest = minutes % 60;
    QString iso = QStringLiteral("P");
    if (days)
        iso += QString::number(days) + u'D';
    if (hours || rest)
        iso += u'T';
    if (hours)
        iso += QString::number(hours) + u'H';
    if (rest)
        iso += QString::number(rest) + u'M';
    return iso;
}
