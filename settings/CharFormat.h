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
    CFE_AUTOCOLOR = 0x40000000,
};

// The mask of a format taken from the font dialog: every field the dialog
// chooses, and the protected bit; the offset stays out.
constexpr quint32 kChosenFontMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED
    | CFM_SIZE | CFM_COLOR | CFM_FACE | CFM_CHARSET;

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

// A screen font as the font dialog starts from it and hands it back.
struct LOGFONT {
    qint32 lfHeight = 0;  // pixels; negative: the character height; 0: the default size
    qint32 lfWidth = 0;
    qint32 lfEscapement = 0;
    qint32 lfOrientation = 0;
    qint32 lfWeight = 0;  // 100 to 900: 400 normal, 700 bold; 0 the default
    quint8 lfItalic = 0;
    quint8 lfUnderline = 0;
    quint8 lfStrikeOut = 0;
    quint8 lfCharSet = 0;
    quint8 lfOutPrecision = 0;
    quint8 lfClipPrecision = 0;
    quint8 lfQuality = 0;
    quint8 lfPitchAndFamily = 0;
    QString lfFaceName;

    bool operator==(const LOGFONT& o) const;
    bool operator!=(const LOGFONT& o) const { return !(*this == o); }
};

enum : quint8 {
    OUT_STROKE_PRECIS = 3,
    CLIP_STROKE_PRECIS = 2,
    PROOF_QUALITY = 2,
};

QColor ColorFromRef(COLORREF cr);
// A face name cut to the 32-character field of the stored font, zero included
// (and at an embedded zero).
QString FitFaceName(QString face);
COLORREF RefFromColor(const QColor& color);
// The format as a QTextCharFormat: only the fields under dwMask are set.
QTextCharFormat ToTextCharFormat(const CHARFORMAT& cf);
// The font alone (face, size, effects), for widgets that take a QFont.
QFont ToFont(const CHARFORMAT& cf);

// The face, weight, effects, character set and pitch of a stored format as a
// screen font; sizes and the rest stay 0.
LOGFONT LogFontFromCharFormat(const CHARFORMAT& cf);
// The screen height of a stored height: whole points (twips / 20, fraction
// dropped) at the vertical DPI, negative; 0 when there is not a whole point.
qint32 LogFontHeight(qint32 twips, int logicalDpiY);
// The screen font a stored format is shown in: the above with its height and
// the stroke precisions and proof quality.
LOGFONT DisplayLogFont(const CHARFORMAT& cf, int logicalDpiY);
// The QFont of a screen font: pixel size from a negative height (0 keeps the
// default size), weight, effects, and a style hint from the family bits.
QFont FontFromLogFont(const LOGFONT& lf);
// What a font chosen in the font dialog is as a screen font. The dialog picks
// no character set, so it is taken from the font the dialog started from, and
// so are the pitch and family while the face stays the same.
LOGFONT LogFontFromFont(const QFont& font, const LOGFONT& start, int logicalDpiY);
// The size of a chosen font in tenths of a point.
int PointSizeTenths(const QFont& font, int logicalDpiY);
// A stored format from a font dialog's choice: mask kChosenFontMask; bold
// exactly at weight 700; italic, underline and strike-out from the font; the
// automatic colour bit cleared and the other effect bits kept; the height in
// twips from tenths of a point; the offset kept.
CHARFORMAT CharFormatFromChoice(const CHARFORMAT& before, const LOGFONT& chosen, int pointSizeTenths,
                                COLORREF color);
