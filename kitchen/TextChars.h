#pragma once

#include <QChar>
#include <QStringView>

// Character classes for the Latin and Cyrillic letters recipes are written
// in, inline; anything else goes to QChar. The reader looks at every
// character of every line, so these run a great many times.
namespace TextChars {

// Unicode's General Punctuation (dashes, quotes, spaces, the fraction
// slash): no letters, numbers or cases among them.
inline bool IsPunctuation(char16_t u)
{
    return u >= 0x2000 && u <= 0x206F;
}

inline bool IsSpace(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u == u' ' || (u >= 9 && u <= 13);
    if (u == 0xA0)
        return true;
    // The other spaces lie from U+1680 to U+3000; the dashes among them are none.
    if (u < 0x1680 || u > 0x3000 || (u >= 0x2010 && u <= 0x2027))
        return false;
    return c.isSpace();
}

inline bool IsLower(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u >= u'a' && u <= u'z';
    if (u >= 0x0430 && u <= 0x045F)
        return true;
    if (u >= 0x0400 && u <= 0x042F)
        return false;
    return c.isLower();
}

inline bool IsLetter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u | 0x20) >= u'a' && (u | 0x20) <= u'z';
    if (u >= 0x0400 && u <= 0x045F)
        return true;
    if (IsPunctuation(u))
        return false;
    return c.isLetter();
}

inline bool IsLetterOrNumber(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return ((u | 0x20) >= u'a' && (u | 0x20) <= u'z') || (u >= u'0' && u <= u'9');
    if (u >= 0x0400 && u <= 0x045F)
        return true;
    if (IsPunctuation(u))
        return false;
    return c.isLetterOrNumber();
}

inline QChar ToLower(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'A' && u <= u'Z') ? QChar(char16_t(u + 0x20)) : c;
    if (u >= 0x0410 && u <= 0x042F)
        return QChar(char16_t(u + 0x20));
    if ((u >= 0x0430 && u <= 0x045F) || IsPunctuation(u))
        return c;
    return c.toLower();
}

// The character as a case-insensitive comparison sees it (Unicode's simple
// case folding, as Qt::CaseInsensitive compares).
inline QChar Fold(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'A' && u <= u'Z') ? QChar(char16_t(u + 0x20)) : c;
    if (u >= 0x0410 && u <= 0x042F)
        return QChar(char16_t(u + 0x20));
    if ((u >= 0x0430 && u <= 0x045F) || IsPunctuation(u))
        return c;
    return c.toCaseFolded();
}

// Whether s starts with word, ignoring case as Qt::CaseInsensitive does;
// word is folded already (lower case) and has no surrogates.
inline bool StartsWithFolded(QStringView s, QStringView word)
{
    if (s.size() < word.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i)
        if (Fold(s[i]) != word[i])
            return false;
    return true;
}

// Whether s holds c.
inline bool Contains(QStringView s, char16_t c)
{
    for (const QChar x : s)
        if (x.unicode() == c)
            return true;
    return false;
}

} // namespace TextChars
