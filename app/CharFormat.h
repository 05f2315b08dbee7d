#pragma once

#include <QString>
#include <QtGlobal>

class QColor;
class QFont;
class QTextCharFormat;

using COLORREF = quint32; // 0x00BBGGRR

// Character effect bits and mask bits, as stored in the settings.
enum : quint32 {
    CFE_BOLD = 0x1,
    CFE_ITALIC = 0x2,
    CFE_UNDERLINE = 0x4,
    CFE_STRIKEOUT = 0x8,
    CFE_PROTECTED = 0x10,
    CFM_BOLD = 0x1,
    CFM_ITALIC = 0x2,
    CFM_UNDERLINE = 0x4,
    CFM_STRIKEOUT = 0x8,
    CFM_PROTECTED = 0x10,
    CFM_SIZE = 0x80000000,
    CFM_COLOR = 0x40000000,
    CFM_FACE = 0x20000000,
    CFM_OFFSET = 0x10000000,
    CFM_CHARSET = 0x08000000,
};

// A character format as the recipe pane, the sheet and the settings keep it.
struct CHARFORMAT {
    quint32 cbSize = 60;
    quint32 dwMask = 0;
    quint32 dwEffects = 0;
    qint32 yHeight = 0;  // twips
    qint32 yOffset = 0;  // twips
    COLORREF crTextColor = 0;
    quint8 bCharSet = 0;
    quint8 bPitchAndFamily = 0;
    QString szFaceName;  // at most 31 characters

    bool operator==(const CHARFORMAT& o) const;
    bool operator!=(const CHARFORMAT& o) const { return !(*this == o); }
};

QColor ColorFromRef(COLORREF cr);
COLORREF RefFromColor(const QColor& color);
// The format as a QTextCharFormat: only the fields under dwMask are set.
QTextCharFormat ToTextCharFormat(const CHARFORMAT& cf);
// The font alone (face, size, effects), for widgets that take a QFont.
QFont ToFont(const CHARFORMAT& cf);
