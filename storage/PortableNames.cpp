#include "storage/PortableNames.h"

#include <QHash>
#include <QStringList>
#include <QTextBoundaryFinder>

namespace {

bool Forbidden(char32_t c)
{
    switch (c) {
    case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
        return true;
    default:
        break;
    }
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

// CON, PRN, AUX, NUL, COM1-9, LPT1-9 (the superscript digits too), which DOS
// and Windows take for devices whatever follows them after a dot.
bool IsDeviceName(const QString& stem)
{
    const QString base = stem.section(u'.', 0, 0).trimmed().toUpper();
    static const QStringList plain = {QStringLiteral("CON"), QStringLiteral("PRN"), QStringLiteral("AUX"),
                                      QStringLiteral("NUL")};
    if (plain.contains(base))
        return true;
    if (base.size() != 4 || !(base.startsWith(u"COM") || base.startsWith(u"LPT")))
        return false;
    const QChar digit = base.at(3);
    return (digit >= u'1' && digit <= u'9') || digit == u'\u00B9' || digit == u'\u00B2' || digit == u'\u00B3';
}

// The text cut to at most bytes of UTF-8, at the end of a whole character as
// a reader sees it (a letter with its accents stays together).
QString CutToBytes(const QString& text, int bytes)
{
    if (text.toUtf8().size() <= bytes)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype cut = 0;
    qsizetype used = 0;
    for (qsizetype next = finder.toNextBoundary(); next > 0; next = finder.toNextBoundary()) {
        used += QStringView(text).mid(cut, next - cut).toUtf8().size();
        if (used > bytes)
            break;
        cut = next;
    }
    return text.left(cut);
}

QString Tidy(QString text)
{
    // Trailing dots and blanks are dropped by Windows, so a name ending in
    // them could not be opened there under the name it was given.
    while (!text.isEmpty() && (text.back() == u'.' || text.back() == u' '))
        text.chop(1);
    return text;
}

size_t Key(const QString& name)
{
    return qHash(name.normalized(QString::NormalizationForm_C).toCaseFolded());
}

} // namespace

QString PortableNames::Stem(const QString& text)
{
    QString out;
    out.reserve(text.size());
    bool blank = false;
    for (const char32_t c : QStringView(text).toUcs4()) {
        if (QChar::isSpace(c) || c == u'\t') {
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out += u' ';
        blank = false;
        if (Forbidden(c) || c == 0xFFFD)
            out += u'_';
        else
            out += QString::fromUcs4(&c, 1);
    }
    if (out.startsWith(u'.'))
        out[0] = u'_';
    out = Tidy(CutToBytes(Tidy(out), kMaxStemBytes));
    if (out.isEmpty())
        return QStringLiteral("_");
    // "CON.md" is the device too: the mark goes before the first dot.
    if (IsDeviceName(out)) {
        const qsizetype dot = out.indexOf(u'.');
        out.insert(dot < 0 ? out.size() : dot, u'_');
    }
    return out;
}

bool PortableNames::TryTake(const QString& name)
{
    return m_taken.insert(Key(name)).second;
}

void PortableNames::Reserve(const QString& name)
{
    m_taken.insert(Key(name));
}

QString PortableNames::Take(const QString& text, const QString& suffix)
{
    const QString stem = Stem(text);
    if (TryTake(stem + suffix))
        return stem + suffix;
    // Many recipes of one name go on from the number the last one took.
    qint64& next = m_next.try_emplace(Key(stem + suffix), 2).first->second;
    for (qint64& n = next;; ++n) {
        const QString number = QStringLiteral(" (%1)").arg(n);
        // The number keeps within the length, taking from the stem.
        const QString numbered = Tidy(CutToBytes(stem, kMaxStemBytes - int(number.size()))) + number + suffix;
        if (TryTake(numbered)) {
            ++n;
            return numbered;
        }
    }
}
