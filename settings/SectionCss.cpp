/*
 * Turns the stored fonts and background of the recipe pane into CSS text. FromSettings writes the
 * body rule and then walks the four sections, asking Declarations for the contents of each rule.
 * Declarations looks at the format's mask first, so a property whose mask bit is clear is left out
 * and the page's own style decides it. The helpers above them write single values in CSS form.
 */
#include "settings/SectionCss.h"

#include "settings/AppSettings.h"
#include "settings/CharFormat.h"

#include <QStringList>

namespace {

// A CSS string, quotes included.
QString Quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == u'"' || c == u'\\')
            out += u'\\';
        // Control characters become hexadecimal escapes. The space after the digits ends the
        // escape: a tab followed by "b" gives "\9 b", while "\9b" would be read as one other
        // character.
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) {
            out += QStringLiteral("\\%1 ").arg(c.unicode(), 0, 16);
            continue;
        }
        out += c;
    }
    return out + u'"';
}

// The generic family a face's family bits name, for a reader without the face.
QString Generic(quint8 pitchAndFamily)
{
    // Only the high four bits name the family; the low ones hold the pitch. For example, 0x22 is
    // masked to 0x20 and gives sans-serif.
    switch (pitchAndFamily & 0xF0) {
    case 0x10: return QStringLiteral("serif");
    case 0x20: return QStringLiteral("sans-serif");
    case 0x30: return QStringLiteral("monospace");
    case 0x40: return QStringLiteral("cursive");
    case 0x50: return QStringLiteral("fantasy");
    default: return {};
    }
}

// A COLORREF keeps red in its lowest byte, the reverse of CSS order, so the bytes are taken from
// the low end up: 0x000080FF becomes "#ff8000". The padding to two digits keeps small values from
// shortening the result.
QString Color(COLORREF cr)
{
    return QStringLiteral("#%1%2%3")
        .arg(cr & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((cr >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((cr >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

} // namespace

QString SectionCss::Declarations(const CHARFORMAT& cf)
{
    QStringList out;
    const quint32 m = cf.dwMask;
    if ((m & CFM_FACE) && !cf.szFaceName.isEmpty()) {
        // Takes the name only up to an embedded zero character.
        QString family = Quoted(cf.szFaceName.section(QChar(0), 0, 0));
        const QString generic = Generic(cf.bPitchAndFamily);
        if (!generic.isEmpty())
            family += QStringLiteral(", ") + generic;
        out << QStringLiteral("font-family: ") + family;
    }
    // Twips are twentieths of a point, and dividing by 20.0 keeps halves: 280 gives 14pt, 210
    // gives 10.5pt. A height of zero or less writes no size.
    if ((m & CFM_SIZE) && cf.yHeight > 0)
        out << QStringLiteral("font-size: %1pt").arg(cf.yHeight / 20.0);
    // With the mask bit set and the effect off, "normal" is written out, which overrides bold
    // inherited from the page.
    if (m & CFM_BOLD)
        out << QStringLiteral("font-weight: ") + ((cf.dwEffects & CFE_BOLD) ? "bold" : "normal");
    if (m & CFM_ITALIC)
        out << QStringLiteral("font-style: ") + ((cf.dwEffects & CFE_ITALIC) ? "italic" : "normal");
    // Both effects share one CSS property, so they are joined in a single declaration; of two
    // separate ones the later would replace the earlier. When neither is on, "none" is written.
    if (m & (CFM_UNDERLINE | CFM_STRIKEOUT)) {
        QStringList lines;
        if ((m & CFM_UNDERLINE) && (cf.dwEffects & CFE_UNDERLINE))
            lines << QStringLiteral("underline");
        if ((m & CFM_STRIKEOUT) && (cf.dwEffects & CFE_STRIKEOUT))
            lines << QStringLiteral("line-through");
        out << QStringLiteral("text-decoration: ") + (lines.isEmpty() ? QStringLiteral("none") : lines.join(u' '));
    }
    if (m & CFM_COLOR)
        out << QStringLiteral("color: ") + Color(cf.crTextColor);
    // The separator stands only between declarations, so FromSettings adds the closing semicolon.
    return out.join(QLatin1String("; "));
}

QString SectionCss::FromSettings(const AppSettings& settings)
{
    QString css;
    if (const std::optional<QColor> background = RecipePaneBackground(settings))
        css += QStringLiteral("body { background-color: %1; }\n").arg(background->name());
    const std::pair<const char*, const RcpFont*> sections[] = {
        {".name", &settings.m_fontName},
        {".ingredients", &settings.m_fontIngredients},
        {".method", &settings.m_fontMethod},
        {".notes", &settings.m_fontNote},
    };
    for (const auto& [selector, font] : sections) {
        const QString declarations = Declarations(font->cf);
        // A format that yields no declarations gets no rule at all, rather than an empty one.
        if (!declarations.isEmpty())
            css += QLatin1String(selector) + QStringLiteral(" { ") + declarations + QStringLiteral("; }\n");
    }
    return css;
}
