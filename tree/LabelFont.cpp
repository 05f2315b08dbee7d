#include "tree/LabelFont.h"

#include "settings/SettingsStore.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"

namespace {

// Character set number of Cyrillic fonts.
constexpr quint8 RUSSIAN_CHARSET = 204;

// The desktop has no stock system font with a character set, so it never
// counts as Cyrillic: with no tree font chosen yet, the built-in default
// becomes the setting at once.
bool SystemFontIsCyrillic()
{
    return false;
}

CHARFORMAT DefaultLabelFormat()
{
    CHARFORMAT cf;
    cf.dwMask = 0xF800001F;
    cf.dwEffects = 0;
    cf.yHeight = 200;
    cf.yOffset = 0;
    cf.crTextColor = 0;
    cf.bCharSet = RUSSIAN_CHARSET;
    cf.bPitchAndFamily = 0;
    cf.szFaceName = LoadString(IDS_DEFAULT_FONT_FACE);
    return cf;
}

} // namespace

std::optional<LabelLook> TreeLabelLook(RcpFont& setting)
{
    if (setting.bEmpty) {
        if (SystemFontIsCyrillic())
            return std::nullopt;
        setting.cf = DefaultLabelFormat();
        setting.bEmpty = false;
        return LabelLook{MakeDisplayFont(setting), std::nullopt};
    }
    return LabelLook{MakeDisplayFont(setting), ColorFromRef(setting.cf.crTextColor)};
}
