#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The form in which the find compares words: every letter small, accents and
// other marks dropped ("ragù" becomes "ragu"), ё as е. Й keeps its breve, as
// it is a letter of its own and not и with a mark. Each character of the
// basic plane becomes at most one character.
class TextFolding
{
public:
    static char16_t Fold(char16_t ch);
    static QString Fold(QStringView text);
    // The words of a text, folded: runs of letters and digits; anything else
    // parts them.
    static QStringList Words(QStringView text);
    // Calls add for each folded word of text, reusing one buffer.
    template <class Add>
    static void ForEachWord(QStringView text, Add add)
    {
        QString word;
        for (const QChar ch : text) {
            const char16_t folded = Fold(ch.unicode());
            if (!folded)
                continue; // a mark belongs to the letter before it
            if (IsWordChar(folded)) {
                word.append(QChar(folded));
            } else if (!word.isEmpty()) {
                add(word);
                word.resize(0); // keeps the buffer for the next word
            }
        }
        if (!word.isEmpty())
            add(word);
    }

private:
    static bool IsWordChar(char16_t folded);
};
