#pragma once

#include <QString>
#include <QStringView>

// Small letters as the 8-bit code page of collection files makes them: every
// capital of that page (Latin, Cyrillic, Ё and the other letters of the page)
// becomes its small letter; every other character, including letters that
// only the wide form can hold, stays as it is. The length never changes.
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
