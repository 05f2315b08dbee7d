/*
 * Hands out one settings object, created on first use, and turns background settings into an
 * optional colour.
 */
#include "settings/AppSettings.h"

AppSettings& GetAppSettings()
{
    static AppSettings settings;
    return settings;
}

std::optional<QColor> RecipePaneBackground(const AppSettings& settings)
{
    if (settings.m_bDefaultBackground)
        return std::nullopt;
    return ColorFromRef(settings.m_crBackground);
}
