/*
 * Chooses keyboard letters for the texts of one group and remembers the taken ones in m_used, so
 * use one picker per group and call Mark in order of importance: earlier texts get first pick.
 */
#include "res/MnemonicPicker.h"

QChar MnemonicPicker::MarkedLetter(const QString& text)
{
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] != QLatin1Char('&'))
            return text[i + 1].toLower();
        // Steps over the second half of "&&", which would otherwise be read as the start of a
        // mark.
        ++i;
    }
    return QChar();
}

QString MnemonicPicker::Plain(const QString& text)
{
    QString plain;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

QString MnemonicPicker::Mark(const QString& text)
{
    const QChar own = MarkedLetter(text);
    if (!own.isNull()) {
        m_used.insert(own);
        return text;
    }
    // A shortcut shown after a tab is not part of the label.
    const int tab = text.indexOf(QLatin1Char('\t'));
    const int end = tab < 0 ? int(text.size()) : tab;
    auto isFree = [&](int i) { return text[i].isLetter() && !m_used.contains(text[i].toLower()); };
    auto startsWord = [&](int i) { return i == 0 || !text[i - 1].isLetter(); };
    auto isCyrillic = [&](int i) { return text[i].script() == QChar::Script_Cyrillic; };
    int chosen = -1;
    // Tries Cyrillic word starts, then other Cyrillic letters, then the same two steps for letters
    // of whatever script.
    for (const bool cyrillicOnly : {true, false}) {
        for (int i = 0; i < end && chosen < 0; ++i)
            if (startsWord(i) && isFree(i) && (!cyrillicOnly || isCyrillic(i)))
                chosen = i;
        for (int i = 0; i < end && chosen < 0; ++i)
            if (isFree(i) && (!cyrillicOnly || isCyrillic(i)))
                chosen = i;
    }
    QString marked = text;
    marked.replace(QLatin1Char('&'), QStringLiteral("&&"));
    if (chosen < 0)
        return marked;
    m_used.insert(text[chosen].toLower());
    // Every '&' before the chosen letter was doubled.
    const int at = chosen + int(text.left(chosen).count(QLatin1Char('&')));
    // With "С" taken, "Соль & перец" picks "п" at 7; one '&' before it makes that 8, giving "Соль
    // && &перец".
    marked.insert(at, QLatin1Char('&'));
    return marked;
}
