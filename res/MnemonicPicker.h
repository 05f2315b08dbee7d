#pragma once

#include <QSet>
#include <QString>

// Gives the texts of one menu, or of one dialog's tabs and buttons, their
// keyboard letters: each text gets '&' before one letter that no text before
// it in the same group took, preferring a Cyrillic letter (the interface is
// Russian, and a Latin letter cannot be typed in the Russian keyboard layout),
// then the first letter of a word. The visible text stays as it was; a text
// that marks its own letter keeps it, and a text with no free letter stays
// without one.
class MnemonicPicker
{
public:
    QString Mark(const QString& text);
    // The letter text marks, lower case, or a null character.
    static QChar MarkedLetter(const QString& text);
    // The text as shown: without the marks, "&&" read as one '&'.
    static QString Plain(const QString& text);

private:
    QSet<QChar> m_used;
};
