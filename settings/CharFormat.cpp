/*
 * Converts fonts between the stored CHARFORMAT, the LOGFONT screen font and Qt's own types. A
 * stored format becomes a QFont through DisplayLogFont and FontFromLogFont; a chosen QFont goes
 * back through LogFontFromFont and PointSizeTenths into CharFormatFromChoice. ToFont and
 * ToTextCharFormat are direct ways to Qt without a screen font. Sizes change unit on the way:
 * twips (20 to a point) when stored, pixels in a LOGFONT, and tenths of a point for a choice.
 */
#include "settings/CharFormat.h"

#include <QColor>
#include <QFont>
#include <QFontInfo>
#include <QTextCharFormat>

#include <algorithm>
#include <limits>

namespace {

// Past the largest size a recipe text can be set in; keeps a damaged
// height from asking the font engine for glyphs taller than any screen.
constexpr qint64 kMaxPoints = 1638;

// lfPitchAndFamily packs two values: the pitch in the lowest two bits and the family in the upper
// four.
constexpr quint8 kFixedPitch = 0x01;
constexpr quint8 kVariablePitch = 0x02;
constexpr quint8 kFamilyModern = 0x30;

QFont::StyleHint StyleHintOf(quint8 pitchAndFamily)
{
    switch (pitchAndFamily & 0xF0) {
    case 0x10: return QFont::Serif;       // roman
    case 0x20: return QFont::SansSerif;   // swiss
    case 0x30: return QFont::Monospace;   // modern
    case 0x40: return QFont::Cursive;     // script
    case 0x50: return QFont::Decorative;  // decorative
    default: return QFont::AnyStyle;
    }
}

void SetEffect(quint32& effects, quint32 bit, bool on)
{
    effects = on ? (effects | bit) : (effects & ~bit);
}

} // namespace

// Cuts at an embedded zero first, then to 31 UTF-16 units. If the 31st unit is the first half of a
// surrogate pair, it is dropped too and 30 remain, so no broken character is stored.
QString FitFaceName(QString face)
{
    const qsizetype zero = face.indexOf(QChar(0));
    if (zero >= 0)
        face.truncate(zero);
    if (face.size() > 31) {
        face.truncate(31);
        if (face.back().isHighSurrogate())
            face.chop(1);
    }
    return face;
}

// Every field counts, and the face name is compared with case. A field added to the struct must be
// added here, or changes to it go unnoticed.
bool LOGFONT::operator==(const LOGFONT& o) const
{
    return lfHeight == o.lfHeight && lfWidth == o.lfWidth && lfEscapement == o.lfEscapement
        && lfOrientation == o.lfOrientation && lfWeight == o.lfWeight && lfItalic == o.lfItalic
        && lfUnderline == o.lfUnderline && lfStrikeOut == o.lfStrikeOut && lfCharSet == o.lfCharSet
        && lfOutPrecision == o.lfOutPrecision && lfClipPrecision == o.lfClipPrecision && lfQuality == o.lfQuality
        && lfPitchAndFamily == o.lfPitchAndFamily && lfFaceName == o.lfFaceName;
}

bool CHARFORMAT::operator==(const CHARFORMAT& o) const
{
    return cbSize == o.cbSize && dwMask == o.dwMask && dwEffects == o.dwEffects && yHeight == o.yHeight
        && yOffset == o.yOffset && crTextColor == o.crTextColor && bCharSet == o.bCharSet
        && bPitchAndFamily == o.bPitchAndFamily && szFaceName == o.szFaceName;
}

QColor ColorFromRef(COLORREF cr)
{
    // Red is in the lowest byte: 0x0000FF gives pure red and 0xFF0000 pure blue. The top byte is
    // ignored.
    return QColor(int(cr & 0xFF), int((cr >> 8) & 0xFF), int((cr >> 16) & 0xFF));
}

COLORREF RefFromColor(const QColor& color)
{
    // The alpha of the colour is dropped and the top byte stays zero.
    return COLORREF(color.red()) | (COLORREF(color.green()) << 8) | (COLORREF(color.blue()) << 16);
}

QTextCharFormat ToTextCharFormat(const CHARFORMAT& cf)
{
    QTextCharFormat f;
    const quint32 m = cf.dwMask;
    // A mask bit with its effect bit clear sets the property to off explicitly; without the mask
    // bit the property stays unset, so merging the format leaves the text's own value.
    if (m & CFM_BOLD)
        f.setFontWeight((cf.dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (m & CFM_ITALIC)
        f.setFontItalic(cf.dwEffects & CFE_ITALIC);
    if (m & CFM_UNDERLINE)
        f.setFontUnderline(cf.dwEffects & CFE_UNDERLINE);
    if (m & CFM_STRIKEOUT)
        f.setFontStrikeOut(cf.dwEffects & CFE_STRIKEOUT);
    // Twips to points: 210 gives 10.5. Zero or negative heights are skipped because Qt accepts
    // only sizes above zero.
    if ((m & CFM_SIZE) && cf.yHeight > 0)
        f.setFontPointSize(cf.yHeight / 20.0);
    if (m & CFM_COLOR)
        f.setForeground(ColorFromRef(cf.crTextColor));
    if ((m & CFM_FACE) && !cf.szFaceName.isEmpty())
        f.setFontFamilies({cf.szFaceName});
    // Only the sign of the offset survives; its distance is not carried over.
    if (m & CFM_OFFSET)
        f.setVerticalAlignment(cf.yOffset > 0   ? QTextCharFormat::AlignSuperScript
                               : cf.yOffset < 0 ? QTextCharFormat::AlignSubScript
                                                : QTextCharFormat::AlignNormal);
    return f;
}

// Reads the fields without looking at dwMask, unlike ToTextCharFormat.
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

LOGFONT LogFontFromCharFormat(const CHARFORMAT& cf)
{
    LOGFONT lf;
    lf.lfWeight = (cf.dwEffects & CFE_BOLD) ? 700 : 400;
    lf.lfItalic = (cf.dwEffects & CFE_ITALIC) ? 1 : 0;
    lf.lfUnderline = (cf.dwEffects & CFE_UNDERLINE) ? 1 : 0;
    lf.lfStrikeOut = (cf.dwEffects & CFE_STRIKEOUT) ? 1 : 0;
    lf.lfCharSet = cf.bCharSet;
    lf.lfPitchAndFamily = cf.bPitchAndFamily;
    lf.lfFaceName = cf.szFaceName;
    return lf;
}

qint32 LogFontHeight(qint32 twips, int logicalDpiY)
{
    // Only whole points count: 210 twips show as 10 points.
    const qint64 points = std::min<qint64>(twips / 20, kMaxPoints);
    if (points <= 0)
        return 0;
    const qint64 dpi = logicalDpiY > 0 ? logicalDpiY : 96;
    // Adding 36, half of 72, rounds to the nearest pixel: 10 points at 96 DPI are (960 + 36) / 72
    // = 13, returned as -13. The 64-bit product is held to the qint32 range before it is narrowed.
    return -qint32(std::min<qint64>((points * dpi + 36) / 72, std::numeric_limits<qint32>::max()));
}

LOGFONT DisplayLogFont(const CHARFORMAT& cf, int logicalDpiY)
{
    LOGFONT lf = LogFontFromCharFormat(cf);
    lf.lfHeight = LogFontHeight(cf.yHeight, logicalDpiY);
    lf.lfOutPrecision = OUT_STROKE_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = PROOF_QUALITY;
    return lf;
}

QFont FontFromLogFont(const LOGFONT& lf)
{
    QFont font(lf.lfFaceName);
    // A positive height is the cell rather than the character; both are taken
    // as the pixel size here. Damaged heights are held to a size a screen can show.
    const qint64 pixels = std::min<qint64>(qAbs(qint64(lf.lfHeight)), kMaxPoints * 4);
    if (pixels > 0)
        font.setPixelSize(int(pixels));
    // Qt takes weights from 1 to 1000, so a stored value beyond that is clamped; zero or less
    // means normal.
    if (lf.lfWeight > 0)
        font.setWeight(QFont::Weight(std::clamp(lf.lfWeight, 1, 1000)));
    else
        font.setWeight(QFont::Normal);
    font.setItalic(lf.lfItalic != 0);
    font.setUnderline(lf.lfUnderline != 0);
    font.setStrikeOut(lf.lfStrikeOut != 0);
    // The family bits guide the substitute when the face is not installed.
    font.setStyleHint(StyleHintOf(lf.lfPitchAndFamily), QFont::PreferOutline);
    if ((lf.lfPitchAndFamily & 0x03) == kFixedPitch)
        font.setFixedPitch(true);
    return font;
}

LOGFONT LogFontFromFont(const QFont& font, const LOGFONT& start, int logicalDpiY)
{
    const int dpi = logicalDpiY > 0 ? logicalDpiY : 96;
    LOGFONT lf = start;
    lf.lfFaceName = FitFaceName(font.family());
    // A QFont has its size either in pixels or in points, and the other getter returns -1. At 96
    // DPI 10.5 points become -14.
    if (font.pixelSize() > 0)
        lf.lfHeight = -font.pixelSize();
    else if (font.pointSizeF() > 0)
        lf.lfHeight = -qRound(font.pointSizeF() * dpi / 72.0);
    else
        lf.lfHeight = 0;
    lf.lfWidth = lf.lfEscapement = lf.lfOrientation = 0;
    lf.lfWeight = font.weight();
    lf.lfItalic = font.italic() ? 1 : 0;
    lf.lfUnderline = font.underline() ? 1 : 0;
    lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
    // Keeps the starting font's pitch and family if only the case of the name differs. For another
    // face QFontInfo is asked, which describes the font actually used rather than the one
    // requested.
    if (lf.lfFaceName.compare(start.lfFaceName, Qt::CaseInsensitive) != 0)
        lf.lfPitchAndFamily = QFontInfo(font).fixedPitch() ? (kFixedPitch | kFamilyModern) : kVariablePitch;
    return lf;
}

int PointSizeTenths(const QFont& font, int logicalDpiY)
{
    const int dpi = logicalDpiY > 0 ? logicalDpiY : 96;
    if (font.pointSizeF() > 0)
        return qRound(font.pointSizeF() * 10);
    // A point has 1/72 inch, hence 720 tenths to the inch: 16 pixels at 96 DPI give 120, which is
    // 12 points.
    if (font.pixelSize() > 0)
        return qRound(font.pixelSize() * 720.0 / dpi);
    return 0;
}

CHARFORMAT CharFormatFromChoice(const CHARFORMAT& before, const LOGFONT& chosen, int pointSizeTenths,
                                COLORREF color)
{
    // Starting from the old format keeps the offset and the effect bits not set below, such as the
    // protected bit.
    CHARFORMAT cf = before;
    cf.cbSize = 60;
    cf.dwMask = kChosenFontMask;
    // Only a weight of exactly 700 counts as bold: semibold and heavier stay plain.
    SetEffect(cf.dwEffects, CFE_BOLD, chosen.lfWeight == 700);
    SetEffect(cf.dwEffects, CFE_ITALIC, chosen.lfItalic != 0);
    SetEffect(cf.dwEffects, CFE_UNDERLINE, chosen.lfUnderline != 0);
    SetEffect(cf.dwEffects, CFE_STRIKEOUT, chosen.lfStrikeOut != 0);
    SetEffect(cf.dwEffects, CFE_AUTOCOLOR, false);
    // A tenth of a point is two twips, so 105 becomes 210. Multiplying in 64 bits avoids overflow
    // before the clamp to 0 to 32760.
    cf.yHeight = qint32(std::clamp<qint64>(qint64(pointSizeTenths) * 2, 0, kMaxPoints * 20));
    cf.crTextColor = color;
    cf.bCharSet = chosen.lfCharSet;
    cf.bPitchAndFamily = chosen.lfPitchAndFamily;
    cf.szFaceName = FitFaceName(chosen.lfFaceName);
    return cf;
}
