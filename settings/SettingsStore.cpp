/*
 * Moves the application's settings between a QSettings the caller owns and an AppSettings record.
 * Loading goes through small readers that put a default in place of an absent or malformed value,
 * so one damaged entry does not spoil the others. The functions open their groups by full name and
 * close them again, so they expect a QSettings with no group open. The locale, screen and palette
 * of the running application supply some of the defaults, and the last functions turn a stored
 * font into one for display.
 */
#include "settings/SettingsStore.h"

#include "settings/FramePlacement.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <QScreen>
#include <QSettings>
#include <QVariant>
#include <QtEndian>

#include <algorithm>
#include <limits>

namespace {

const QString kOptions = QStringLiteral("Options");
const QString kNameFont = QStringLiteral("Settings/Recipe View/Name Font");
const QString kIngredientsFont = QStringLiteral("Settings/Recipe View/Ingredients Font");
const QString kMethodFont = QStringLiteral("Settings/Recipe View/Method Font");
const QString kNoteFont = QStringLiteral("Settings/Recipe View/Note Font");
const QString kTreeLabelFont = QStringLiteral("Settings/Tree View/Label Font");
const QString kBackground = QStringLiteral("Settings/Recipe View/Background");

const RECT kDefaultPageMargin{1800, 1440, 1800, 1440};
const QString kDefaultFaceName = QStringLiteral("Times New Roman");
constexpr quint32 kDefaultHeight = 200;   // 10 points
constexpr quint32 kDefaultCharSet = 204;  // Cyrillic

// A 32-bit value: an integer while this run holds it, its decimal text once
// read back from the file. Signed and unsigned spellings of the same 32 bits
// are both taken; anything else counts as absent.
quint32 ReadDword(QSettings& reg, const QString& name, quint32 def)
{
    const QVariant v = reg.value(name);
    if (!v.isValid())
        return def;
    bool ok = false;
    // Parsed in 64 bits so that both spellings fit before the range check: "-1" and "4294967295"
    // both end up as 0xFFFFFFFF.
    const qlonglong n = v.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<quint32>::max())
        return def;
    // The conversion wraps modulo 2^32, so -120 becomes 4294967176; a caller that wants a signed
    // value casts the result back to qint32.
    return quint32(n);
}

// A count from 0 to max; anything else (negative, too large, not a number)
// counts as absent.
int ReadCount(QSettings& reg, const QString& name, int def, int max)
{
    bool ok = false;
    // An absent value is an invalid QVariant, which leaves ok false and so gives def. The default
    // itself is not checked against max.
    const qlonglong n = reg.value(name).toLongLong(&ok);
    return ok && n >= 0 && n <= max ? int(n) : def;
}

bool ReadBool(QSettings& reg, const QString& name, bool def)
{
    // Any number but 0 is true. The text "true" is not a number and gives def, which is why
    // SaveSettings writes 1 and 0.
    return ReadDword(reg, name, def ? 1 : 0) != 0;
}

// Four little-endian 32-bit integers: left, top, right, bottom.
RECT ReadRect(QSettings& reg, const QString& name, const RECT& def)
{
    const QVariant v = reg.value(name);
    // The type is checked before converting, because a text of 16 characters would also convert to
    // bytes and could pass the size check.
    if (v.typeId() != QMetaType::QByteArray)
        return def;
    const QByteArray bytes = v.toByteArray();
    if (bytes.size() != 16)
        return def;
    const char* p = bytes.constData();
    return RECT{qFromLittleEndian<qint32>(p), qFromLittleEndian<qint32>(p + 4),
                qFromLittleEndian<qint32>(p + 8), qFromLittleEndian<qint32>(p + 12)};
}

void WriteRect(QSettings& reg, const QString& name, const RECT& rect)
{
    // Left uninitialized because the four writes below cover all 16 bytes, in the order and byte
    // order ReadRect expects.
    QByteArray bytes(16, Qt::Uninitialized);
    char* p = bytes.data();
    qToLittleEndian<qint32>(rect.left, p);
    qToLittleEndian<qint32>(rect.top, p + 4);
    qToLittleEndian<qint32>(rect.right, p + 8);
    qToLittleEndian<qint32>(rect.bottom, p + 12);
    reg.setValue(name, bytes);
}

QString ReadFaceName(QSettings& reg, const QString& name)
{
    const QVariant v = reg.value(name);
    // A name with an unquoted comma comes back from an INI file as a string list, not a string,
    // and so takes the default too.
    if (v.typeId() != QMetaType::QString)
        return kDefaultFaceName;
    return FitFaceName(v.toString());
}

} // namespace

SettingsEnvironment SettingsEnvironment::Current()
{
    SettingsEnvironment env;
    // Only the US system counts; a locale with the UK imperial system is treated like a metric
    // one.
    env.bUSMeasurement = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    // qGuiApp is the application object whatever its class: a command line
    // under a QCoreApplication has no screen or palette to ask.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // There may be no primary screen even under a QGuiApplication; rectScreen is then not
        // assigned here.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect g = screen->geometry();
            // The right and bottom edges lie one past the last pixel, unlike QRect::right(), which
            // is left + width - 1: a screen 1920 wide at 0 gives right = 1920, not 1919.
            env.rectScreen = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        }
        env.crWindow = RefFromColor(QGuiApplication::palette().color(QPalette::Active, QPalette::Base));
    }
    return env;
}

int LoadBackupCount(QSettings& reg)
{
    reg.beginGroup(kOptions);
    // The default is taken from a freshly built AppSettings, so it is kept in one place.
    const int count = ReadCount(reg, QStringLiteral("BackupCount"), AppSettings().m_nBackupCount, kMaxBackupCount);
    reg.endGroup();
    return count;
}

int LoadGlassMillilitres(QSettings& reg)
{
    // A stored 180 is within the count's range but is not 250, so it gives 200; 300 is out of
    // range, falls back to 200 and stays there.
    reg.beginGroup(kOptions);
    // Only the two glasses a kitchen has; anything else is the faceted one.
    const int glass = ReadCount(reg, QStringLiteral("GlassMillilitres"), 200, 250) == 250 ? 250 : 200;
    reg.endGroup();
    return glass;
}

void LoadSettings(QSettings& reg, AppSettings& settings, const SettingsEnvironment& env)
{
    reg.beginGroup(kOptions);
    settings.m_nUnits = int(ReadDword(reg, QStringLiteral("Units"), env.bUSMeasurement ? 0 : 1));
    settings.m_bMaximized = ReadBool(reg, QStringLiteral("Maximized"), false);
    // An absent or malformed rectangle arrives as all zeros and goes through the same clamping as
    // a stored one.
    settings.m_rectFrame = ClampStoredFrameRect(ReadRect(reg, QStringLiteral("FrameRect"), RECT{}),
                                                env.rectScreen);
    settings.m_rectPageMargin = ReadRect(reg, QStringLiteral("PageMargin"), kDefaultPageMargin);
    settings.m_nAutosaveSeconds = ReadCount(reg, QStringLiteral("AutosaveSeconds"), 30, kMaxAutosaveSeconds);
    // Closed here because the next two functions open the group themselves; left open, they would
    // look for Options/Options/BackupCount.
    reg.endGroup();
    settings.m_nBackupCount = LoadBackupCount(reg);
    settings.m_nGlassMillilitres = LoadGlassMillilitres(reg);
    reg.beginGroup(kOptions);
    settings.m_bCookbookFollowOn = ReadBool(reg, QStringLiteral("CookbookFollowOn"), false);
    settings.m_bMetricUnits = ReadBool(reg, QStringLiteral("MetricUnits"), false);
    settings.m_bShrinkPictures = ReadBool(reg, QStringLiteral("ShrinkPictures"), true);
    settings.m_bShoppingListShown = ReadBool(reg, QStringLiteral("ShoppingListShown"), false);
    reg.endGroup();

    // Font keys are full group paths, so no group may be open here.
    ReadFont(reg, settings.m_fontName, kNameFont);
    ReadFont(reg, settings.m_fontIngredients, kIngredientsFont);
    ReadFont(reg, settings.m_fontMethod, kMethodFont);
    ReadFont(reg, settings.m_fontNote, kNoteFont);
    ReadFont(reg, settings.m_fontTreeLabel, kTreeLabelFont);

    reg.beginGroup(kBackground);
    // Without a stored colour the background takes the system's window colour as it is at this
    // load.
    settings.m_crBackground = ReadDword(reg, QStringLiteral("Color"), env.crWindow);
    settings.m_bDefaultBackground = ReadBool(reg, QStringLiteral("Default"), true);
    reg.endGroup();
}

void SaveSettings(QSettings& reg, const AppSettings& settings)
{
    reg.beginGroup(kOptions);
    reg.setValue(QStringLiteral("Units"), settings.m_nUnits);
    // Flags are written as 1 and 0 because ReadBool parses a number once the value has become text
    // in the file.
    reg.setValue(QStringLiteral("Maximized"), settings.m_bMaximized ? 1 : 0);
    WriteRect(reg, QStringLiteral("FrameRect"), settings.m_rectFrame);
    WriteRect(reg, QStringLiteral("PageMargin"), settings.m_rectPageMargin);
    reg.setValue(QStringLiteral("AutosaveSeconds"), settings.m_nAutosaveSeconds);
    reg.setValue(QStringLiteral("BackupCount"), settings.m_nBackupCount);
    reg.setValue(QStringLiteral("CookbookFollowOn"), settings.m_bCookbookFollowOn ? 1 : 0);
    reg.setValue(QStringLiteral("GlassMillilitres"), settings.m_nGlassMillilitres);
    reg.setValue(QStringLiteral("MetricUnits"), settings.m_bMetricUnits ? 1 : 0);
    reg.setValue(QStringLiteral("ShrinkPictures"), settings.m_bShrinkPictures ? 1 : 0);
    reg.setValue(QStringLiteral("ShoppingListShown"), settings.m_bShoppingListShown ? 1 : 0);
    reg.endGroup();

    // A font still marked empty writes nothing, so saving defaults never overwrites a font already
    // in the file.
    WriteFont(reg, settings.m_fontName, kNameFont);
    WriteFont(reg, settings.m_fontIngredients, kIngredientsFont);
    WriteFont(reg, settings.m_fontMethod, kMethodFont);
    WriteFont(reg, settings.m_fontNote, kNoteFont);
    WriteFont(reg, settings.m_fontTreeLabel, kTreeLabelFont);

    reg.beginGroup(kBackground);
    // Written unsigned; ReadDword accepts the whole range up to 4294967295.
    reg.setValue(QStringLiteral("Color"), uint(settings.m_crBackground));
    reg.setValue(QStringLiteral("Default"), settings.m_bDefaultBackground ? 1 : 0);
    reg.endGroup();
}

// Fills the font completely even when its group is absent. Such a font gets the defaults and
// bEmpty = true, so WriteFont skips it and the defaults do not reach the file.
void ReadFont(QSettings& reg, RcpFont& font, const QString& key)
{
    CHARFORMAT& cf = font.cf;
    cf.cbSize = 60;
    // The mask declares which members of the structure hold valid data, so it has to agree with
    // the fields filled below.
    cf.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_SIZE
        | CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET;

    reg.beginGroup(key);
    cf.dwEffects = ReadDword(reg, QStringLiteral("Effects"), 0);
    cf.yHeight = qint32(ReadDword(reg, QStringLiteral("Height"), kDefaultHeight));
    // Offsets can be negative: a stored -120 passes through ReadDword as 4294967176, and the cast
    // restores -120.
    cf.yOffset = qint32(ReadDword(reg, QStringLiteral("Offset"), 0));
    cf.crTextColor = ReadDword(reg, QStringLiteral("Color"), 0);
    // Only the low byte is kept, so a stored 460 reads as 204.
    cf.bCharSet = quint8(ReadDword(reg, QStringLiteral("CharSet"), kDefaultCharSet) & 0xFF);
    cf.bPitchAndFamily = quint8(ReadDword(reg, QStringLiteral("PitchAndFamily"), 0) & 0xFF);
    cf.szFaceName = ReadFaceName(reg, QStringLiteral("FaceName"));
    font.bEmpty = ReadBool(reg, QStringLiteral("Empty"), true);
    reg.endGroup();
}

void WriteFont(QSettings& reg, const RcpFont& font, const QString& key)
{
    // A slot nobody chose a font for keeps whatever the file holds.
    if (font.bEmpty)
        return;
    const CHARFORMAT& cf = font.cf;
    reg.beginGroup(key);
    reg.setValue(QStringLiteral("Effects"), uint(cf.dwEffects));
    reg.setValue(QStringLiteral("Height"), int(cf.yHeight));
    reg.setValue(QStringLiteral("Offset"), int(cf.yOffset));
    reg.setValue(QStringLiteral("Color"), uint(cf.crTextColor));
    reg.setValue(QStringLiteral("CharSet"), uint(cf.bCharSet));
    reg.setValue(QStringLiteral("PitchAndFamily"), uint(cf.bPitchAndFamily));
    reg.setValue(QStringLiteral("FaceName"), FitFaceName(cf.szFaceName));
    // Always 0, as empty fonts have returned above. Without this entry ReadFont would take its
    // default, true, and the font just written would count as not chosen.
    reg.setValue(QStringLiteral("Empty"), 0);
    reg.endGroup();
}

QFont MakeDisplayFont(const RcpFont& font, int logicalDpiY)
{
    return FontFromLogFont(DisplayLogFont(font.cf, logicalDpiY));
}

QFont MakeDisplayFont(const RcpFont& font)
{
    // Asking for the primary screen needs a QGuiApplication. Without one, or with no screen
    // attached, 96 DPI is used.
    const QScreen* screen =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
    return MakeDisplayFont(font, screen ? qRound(screen->logicalDotsPerInchY()) : 96);
}
