/*
 * Converts between CHARFORMAT, with its packed colours, effect bits and twips, and Qt's colour,
 * font and text format types. ToTextCharFormat honours dwMask, which suits changing part of a
 * text's format; ToFont ignores it and reads the fields directly.
 */
#include "app/CharFormat.h"

#include <QColor>
#include <QFont>
#include <QTextCharFormat>

bool CHARFORMAT::operator==(const CHARFORMAT& o) const
{
    // Fields outside dwMask count too, so formats with the same visible result can compare
    // unequal.
    return cbSize == o.cbSize && dwMask == o.dwMask && dwEffects == o.dwEffects && yHeight == o.yHeight
        && yOffset == o.yOffset && crTextColor == o.crTextColor && bCharSet == o.bCharSet
        && bPitchAndFamily == o.bPitchAndFamily && szFaceName == o.szFaceName;
}

QColor ColorFromRef(COLORREF cr)
{
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
    return QColor(int(cr & 0xFF), int((cr >> 8) & 0xFF), int((cr >> 16) & 0xFF));
}

COLORREF RefFromColor(const QColor& color)
{
    return COLORREF(color.red()) | (COLORREF(color.green()) << 8) | (COLORREF(color.blue()) << 16);
}

QTextCharFormat ToTextCharFormat(const CHARFORMAT& cf)
{
    QTextCharFormat f;
    const quint32 m = cf.dwMask;
    // A masked effect that is off is set to normal explicitly; an unmasked one stays unset.
    if (m & CFM_BOLD)
        f.setFontWeight((cf.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (m & CFM_ITALIC)
        f.setFontItalic(cf.dwEffects & CFE_ITALIC);
    if (m & CFM_UNDERLINE)
        f.setFontUnderline(cf.dwEffects & CFE_UNDERLINE);
    if (m & CFM_STRIKEOUT)
        f.setFontStrikeOut(cf.dwEffects & CFE_STRIKEOUT);
    // Twenty twips make a point: 240 becomes 12.
    if ((m & CFM_SIZE) && cf.yHeight > 0)
        f.setFontPointSize(cf.yHeight / 20.0);
    if (m & CFM_COLOR)
        f.setForeground(ColorFromRef(cf.crTextColor));
    if ((m & CFM_FACE) && !cf.szFaceName.isEmpty())
        f.setFontFamilies({cf.szFaceName});
    // Only the sign of yOffset matters here, not its size.
    if (m & CFM_OFFSET)
        f.setVerticalAlignment(cf.yOffset > 0   ? QTextCharFormat::AlignSuperScript
                               : cf.yOffset < 0 ? QTextCharFormat::AlignSubScript
                                                : QTextCharFormat::AlignNormal);
    return f;
}

QFont ToFont(const CHARFORMAT& cf)
{
    QFont font(cf.szFaceName);
    if (cf.yHeight > 0)
        font.setPointSizeF(cf.yHeight / 20.0);
    font.setBold(cf.dwEffects & CFE_BOLD);
    font.setItalic(cf.dwEffects & CFE_ITALIC);
    font.setUnderline(cf.dwEffects & CFE_UNDERLINE);
    font.setStrikeOut(cf.dwEffects & CFE_STRIKEOUT);
    return font;
}
