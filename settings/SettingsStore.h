#pragma once

#include "settings/AppSettings.h"

#include <QFont>
#include <QString>

class QSettings;

// What the desktop tells us at the moment the settings are read.
struct SettingsEnvironment {
    RECT rectScreen;                  // the primary screen in pixels
    COLORREF crWindow = 0xFFFFFF;     // the system window (text background) colour
    bool bUSMeasurement = false;      // the user's locale measures in inches

    // Needs a QGuiApplication for the screen and the colour; without one the
    // screen is empty (no stored frame rectangle survives) and the colour white.
    static SettingsEnvironment Current();
};

// The settings file is the caller's QSettings, normally the INI file of
// organisation "Morvane Software", application "Tarvel". Nothing here syncs it.

// Fills every member; absent or unreadable values take their defaults.
void LoadSettings(QSettings& reg, AppSettings& settings, const SettingsEnvironment& env);
// The values the command line needs, Options/BackupCount and
// Options/GlassMillilitres, read as LoadSettings reads them and without the
// window's toolkit.
int LoadBackupCount(QSettings& reg);
int LoadGlassMillilitres(QSettings& reg);
// Writes every member; fonts still marked bEmpty are left alone.
void SaveSettings(QSettings& reg, const AppSettings& settings);

// key: the font's group, e.g. "Settings/Recipe View/Name Font".
void ReadFont(QSettings& reg, RcpFont& font, const QString& key);
void WriteFont(QSettings& reg, const RcpFont& font, const QString& key);

// The screen font of a stored font: whole points (twips / 20, fraction
// dropped) turned into a pixel size at the given vertical DPI.
QFont MakeDisplayFont(const RcpFont& font, int logicalDpiY);
// The same at the primary screen's vertical logical DPI.
QFont MakeDisplayFont(const RcpFont& font);
