#pragma once

#include <QString>

struct AppSettings;
struct CHARFORMAT;

// The recipe pane's look as CSS, for pages that show recipes the way the
// pane does: a rule for each section's class (.name, .ingredients, .method,
// .notes) with the font, its size, effects and colour as the pane applies
// them, and the pane's background when one was chosen.
class SectionCss
{
public:
    static QString FromSettings(const AppSettings& settings);
    // The declarations of one format, "font-family: ...; font-size: 14pt; ...".
    static QString Declarations(const CHARFORMAT& format);
};
