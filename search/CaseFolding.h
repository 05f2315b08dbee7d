#pragma once

#include <QString>
#include <QStringView>

// Small letters for a search that ignores case: every letter, Latin, Cyrillic
// or any other, becomes the small letter of its capital, so that a text and
// the same text in capitals (as the recipe pane shows a name) lower alike.
// The micro sign stays, as the recipe pane leaves it in capitals. Each
// character stays one character (a pair of surrogates stays a pair), so the
// length never changes.
class CaseFolding
{
public:
    static char16_t Lower(char16_t ch);
    static QString Lower(QStringView text);
    // Writes the n characters of in, lowered, to out (which may be in).
    static void LowerInto(const char16_t* in, qsizetype n, char16_t* out);
    // The same for n bytes of the code page, by a table of 256 entries.
    static void LowerBytesInto(const char* in, qsizetype n, char* out);
};
