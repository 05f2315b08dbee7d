/*
 * Keeps one settings object, built on the first call.
 */
#include "app/AppSettings.h"

AppSettings& GetAppSettings()
{
    static AppSettings settings;
    return settings;
}
