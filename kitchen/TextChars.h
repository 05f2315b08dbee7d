#pragma once

#include <QChar>

// Character classes for the Latin and Cyrillic letters recipes are written
// in, inline; anything else goes to QChar. The reader looks at every
// character of every line, so these run a great many times.
namespace TextChars {

inline bool IsSpace(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u == u' ' || (u >= 9 && u <= 13);
    return u == 0xA0 || (u >= 0x1680 && c.isSpace());
}

inline bool IsLetter(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u | 0x20) >= u'a' && (u | 0x20) <= u'z';
    if (u >= 0x0400 && u <= 0x045F)
        return true;
    return c.isLetter();
}

inline bool IsLetterOrNumber(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return ((u | 0x20) >= u'a' && (u | 0x20) <= u'z') || (u >= u'0' && u <= u'9');
    if (u >= 0x0400 && u <= 0x045F)
        return true;
    return c.isLetterOrNumber();
}

inline QChar ToLower(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= u'A' && u <= u'Z') ? QChar(char16_t(u + 0x20)) : c;
    if (u >= 0x0410 && u <= 0x042F)
        return QChar(char16_t(u + 0x20));
    if (u >= 0x0430 && u <= 0x045F)
        return c;
    return c.toLower();
}

} // namespace TextChars
