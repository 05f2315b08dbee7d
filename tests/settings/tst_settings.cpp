/*
 * Checks how the program's settings are stored in an ini file, what is loaded when stored values
 * are missing or damaged, and how a stored font becomes a QFont. The settings tests write with
 * SaveSettings, WriteFont or a bare setValue, then load with LoadSettings and compare members. To
 * see values as text, as a later run would, they read through FreshRead, which copies the written
 * file to a new name. The file must therefore be flushed, by sync or by destroying its QSettings,
 * before that call.
 */
#include "settings/SettingsStore.h"

#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <limits>
#include <map>
#include <memory>

namespace {

// The order counts: tests pick groups by index, and Sample gives ChosenFont(i) to the font of
// group i, so group 1 holds the ingredients font.
const QStringList kFontGroups = {
    QStringLiteral("Settings/Recipe View/Name Font"),
    QStringLiteral("Settings/Recipe View/Ingredients Font"),
    QStringLiteral("Settings/Recipe View/Method Font"),
    QStringLiteral("Settings/Recipe View/Note Font"),
    QStringLiteral("Settings/Tree View/Label Font"),
};

constexpr quint32 kAllMasks = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_SIZE
    | CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET;

// Fixed values in place of the real screen and colours, so the check of a saved frame and the
// default background do not depend on the machine.
SettingsEnvironment Environment(bool us = false)
{
    SettingsEnvironment env;
    env.rectScreen = RECT{0, 0, 1920, 1080};
    env.crWindow = 0x00F0E0D0;
    env.bUSMeasurement = us;
    return env;
}

// Each i gives a different font, so fonts that changed places in the file would be noticed. For i
// = 1 it is bold, italic and protected, with height 260, offset -40, character set 0xED and pitch
// 0x32.
RcpFont ChosenFont(int i)
{
    RcpFont font;
    font.bEmpty = false;
    font.cf.dwMask = kAllMasks;
    font.cf.dwEffects = CFE_BOLD | (i % 2 ? CFE_ITALIC : CFE_UNDERLINE) | CFE_PROTECTED;
    font.cf.yHeight = 240 + 20 * i;
    font.cf.yOffset = -40 * i;
    // The high byte is set so that the stored number needs all 32 bits, unsigned; for i = 1 the
    // colour is 0xFF204060.
    font.cf.crTextColor = 0xFF000000u | quint32(0x102030 * (i + 1));
    font.cf.bCharSet = quint8(0xEE - i);
    font.cf.bPitchAndFamily = quint8(0x31 + i);
    // The comma and the space at the end are what an ini file could lose: a bare comma separates
    // list items, and white space around a bare value is dropped.
    font.cf.szFaceName = QStringLiteral("Шрифт, номер %1 ").arg(i);
    return font;
}

// Every member away from its default.
AppSettings Sample()
{
    // Used in two ways: saved, it shows that the values come back; as the target of a first load,
    // it shows up old values the defaults did not replace.
    AppSettings s;
    s.m_fontName = ChosenFont(0);
    s.m_fontIngredients = ChosenFont(1);
    s.m_fontMethod = ChosenFont(2);
    s.m_fontNote = ChosenFont(3);
    s.m_fontTreeLabel = ChosenFont(4);
    s.m_crBackground = 0x00123456;
    s.m_bDefaultBackground = false;
    // One negative edge and one beyond 16 bits, to show that the numbers are stored signed and at
    // full width.
    s.m_rectPageMargin = RECT{720, -10, 2160, 100000};
    s.m_bMaximized = true;
    s.m_rectFrame = RECT{-8, -8, 1500, 900};
    s.m_nUnits = 0;
    s.m_nAutosaveSeconds = 0;
    s.m_nBackupCount = 12;
    s.m_bCookbookFollowOn = true;
    s.m_nGlassMillilitres = 250;
    s.m_bMetricUnits = true;
    s.m_bShrinkPictures = false;
    s.m_bShoppingListShown = true;
    return s;
}

QVariant Rect(const RECT& r)
{
    return QVariantList{r.left, r.top, r.right, r.bottom};
}

// A failing QCOMPARE marks the running test as failed but returns from this function only; the
// caller goes on with its next line.
void CompareFont(const RcpFont& actual, const RcpFont& expected)
{
    QCOMPARE(actual.bEmpty, expected.bEmpty);
    QCOMPARE(actual.cf.cbSize, expected.cf.cbSize);
    QCOMPARE(actual.cf.dwMask, expected.cf.dwMask);
    QCOMPARE(actual.cf.dwEffects, expected.cf.dwEffects);
    QCOMPARE(actual.cf.yHeight, expected.cf.yHeight);
    QCOMPARE(actual.cf.yOffset, expected.cf.yOffset);
    QCOMPARE(actual.cf.crTextColor, expected.cf.crTextColor);
    QCOMPARE(actual.cf.bCharSet, expected.cf.bCharSet);
    QCOMPARE(actual.cf.bPitchAndFamily, expected.cf.bPitchAndFamily);
    QCOMPARE(actual.cf.szFaceName, expected.cf.szFaceName);
}

// Reads a setting out of AppSettings by a short name, for table rows.
const std::map<QString, std::function<QVariant(const AppSettings&)>>& Members()
{
    // Built once and shared by the rows. The byte members are widened to uint, to match expected
    // values such as 204u. An unknown name makes at() throw, so a new name in the table needs an
    // entry here.
    static const std::map<QString, std::function<QVariant(const AppSettings&)>> members = {
        {"units", [](const AppSettings& s) { return QVariant(s.m_nUnits); }},
        {"maximized", [](const AppSettings& s) { return QVariant(s.m_bMaximized); }},
        {"autosave", [](const AppSettings& s) { return QVariant(s.m_nAutosaveSeconds); }},
        {"backups", [](const AppSettings& s) { return QVariant(s.m_nBackupCount); }},
        {"frame", [](const AppSettings& s) { return Rect(s.m_rectFrame); }},
        {"margin", [](const AppSettings& s) { return Rect(s.m_rectPageMargin); }},
        {"name effects", [](const AppSettings& s) { return QVariant(s.m_fontName.cf.dwEffects); }},
        {"name height", [](const AppSettings& s) { return QVariant(s.m_fontName.cf.yHeight); }},
        {"ingredients offset", [](const AppSettings& s) { return QVariant(s.m_fontIngredients.cf.yOffset); }},
        {"method color", [](const AppSettings& s) { return QVariant(s.m_fontMethod.cf.crTextColor); }},
        {"note charset", [](const AppSettings& s) { return QVariant(uint(s.m_fontNote.cf.bCharSet)); }},
        {"label pitch", [](const AppSettings& s) { return QVariant(uint(s.m_fontTreeLabel.cf.bPitchAndFamily)); }},
        {"label face", [](const AppSettings& s) { return QVariant(s.m_fontTreeLabel.cf.szFaceName); }},
        {"label empty", [](const AppSettings& s) { return QVariant(s.m_fontTreeLabel.bEmpty); }},
        {"background", [](const AppSettings& s) { return QVariant(s.m_crBackground); }},
        {"default background", [](const AppSettings& s) { return QVariant(s.m_bDefaultBackground); }},
    };
    return members;
}

// Packs the values as 32-bit little-endian numbers whatever the machine's own order: four values
// make the 16 bytes of a stored rectangle, and -8 becomes F8 FF FF FF.
QByteArray Blob(std::initializer_list<qint32> values)
{
    QByteArray bytes;
    for (qint32 v : values) {
        char le[4];
        qToLittleEndian(v, le);
        bytes.append(le, 4);
    }
    return bytes;
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void firstStart_data();
    void firstStart();
    void roundTrip_data();
    void roundTrip();
    void savedLayout();
    void emptyFontsLeftAlone();
    void storedValues_data();
    void storedValues();
    void measurementFromLocale_data();
    void measurementFromLocale();

    void displayFontSize_data();
    void displayFontSize();
    void displayFontEffects();

private:
    QString NewIniPath();
    // The file as a new run of the program finds it: every value read back as text.
    std::unique_ptr<QSettings> FreshRead(const QString& path);

    // One directory serves the whole run, and the counter below is never reset, so no two calls of
    // NewIniPath return the same path.
    std::unique_ptr<QTemporaryDir> m_dir;
    int m_nFiles = 0;
};

void TestSettings::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// failOnWarning holds for the current test function and is lifted when that ends, so it is set
// again before each test and not once in initTestCase.
void TestSettings::init()
{
    // A font size Qt refuses, or any other complaint, is a fault here.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

QString TestSettings::NewIniPath()
{
    return m_dir->filePath(QStringLiteral("tarvel%1.ini").arg(++m_nFiles));
}

std::unique_ptr<QSettings> TestSettings::FreshRead(const QString& path)
{
    // QSettings caches what it parsed per file name, so a copy under a new
    // name is the only way to see the file as a later run does.
    const QString copy = NewIniPath();
    // Null when there is no file to copy or the copy fails; callers check for it before they read.
    if (!QFile::copy(path, copy))
        return nullptr;
    return std::make_unique<QSettings>(copy, QSettings::IniFormat);
}

// With nothing stored, the units follow the environment: 1 for metric, 0 for U.S.
void TestSettings::firstStart_data()
{
    QTest::addColumn<bool>("us");
    QTest::addColumn<int>("units");

    QTest::newRow("metric") << false << 1;
    QTest::newRow("U.S.") << true << 0;
}

void TestSettings::firstStart()
{
    QFETCH(bool, us);
    QFETCH(int, units);

    QSettings reg(NewIniPath(), QSettings::IniFormat);
    // Begins with values away from the defaults, so a compared member that LoadSettings does not
    // set is seen to keep its old value.
    AppSettings s = Sample();
    LoadSettings(reg, s, Environment(us));

    QCOMPARE(s.m_nUnits, units);
    QCOMPARE(s.m_bMaximized, false);
    QCOMPARE(s.m_rectFrame, RECT{});
    QCOMPARE(s.m_rectPageMargin, (RECT{1800, 1440, 1800, 1440}));
    QCOMPARE(s.m_crBackground, Environment().crWindow);
    QCOMPARE(s.m_bDefaultBackground, true);

    RcpFont builtIn;
    // bEmpty marks a font that was never chosen; the other members still describe a usable
    // built-in font, 200 twips or 10 points high.
    builtIn.bEmpty = true;
    builtIn.cf.dwMask = kAllMasks;
    builtIn.cf.yHeight = 200;
    builtIn.cf.bCharSet = 204;
    builtIn.cf.szFaceName = QStringLiteral("Times New Roman");
    for (const RcpFont* font : {&s.m_fontName, &s.m_fontIngredients, &s.m_fontMethod, &s.m_fontNote,
                                &s.m_fontTreeLabel})
        CompareFont(*font, builtIn);

    // Reading creates nothing.
    QVERIFY(reg.allKeys().isEmpty());
}

// Within one run QSettings hands back the types that were stored; in the next run it has parsed
// the file and hands back text. LoadSettings has to take both.
void TestSettings::roundTrip_data()
{
    QTest::addColumn<bool>("fresh");

    QTest::newRow("same run") << false;
    QTest::newRow("next run") << true;
}

void TestSettings::roundTrip()
{
    QFETCH(bool, fresh);

    const QString path = NewIniPath();
    const AppSettings saved = Sample();
    auto reg = std::make_unique<QSettings>(path, QSettings::IniFormat);
    SaveSettings(*reg, saved);
    reg->sync();
    QCOMPARE(reg->status(), QSettings::NoError);
    if (fresh) {
        reg = FreshRead(path);
        QVERIFY(reg);
        // Makes sure this row really meets text and not typed values.
        QCOMPARE(reg->value(QStringLiteral("Options/Units")).typeId(), QMetaType::QString);
    }

    AppSettings loaded;
    LoadSettings(*reg, loaded, Environment(true));
    CompareFont(loaded.m_fontName, saved.m_fontName);
    CompareFont(loaded.m_fontIngredients, saved.m_fontIngredients);
    CompareFont(loaded.m_fontMethod, saved.m_fontMethod);
    CompareFont(loaded.m_fontNote, saved.m_fontNote);
    CompareFont(loaded.m_fontTreeLabel, saved.m_fontTreeLabel);
    QCOMPARE(loaded.m_crBackground, saved.m_crBackground);
    QCOMPARE(loaded.m_bDefaultBackground, saved.m_bDefaultBackground);
    QCOMPARE(loaded.m_rectPageMargin, saved.m_rectPageMargin);
    QCOMPARE(loaded.m_bMaximized, saved.m_bMaximized);
    QCOMPARE(loaded.m_rectFrame, saved.m_rectFrame);
    QCOMPARE(loaded.m_nUnits, saved.m_nUnits);
    QCOMPARE(loaded.m_nAutosaveSeconds, saved.m_nAutosaveSeconds);
    QCOMPARE(loaded.m_nBackupCount, saved.m_nBackupCount);
    QCOMPARE(loaded.m_bCookbookFollowOn, saved.m_bCookbookFollowOn);
    QCOMPARE(loaded.m_nGlassMillilitres, saved.m_nGlassMillilitres);
    QCOMPARE(loaded.m_bMetricUnits, saved.m_bMetricUnits);
    QCOMPARE(loaded.m_bShrinkPictures, saved.m_bShrinkPictures);
    QCOMPARE(loaded.m_bShoppingListShown, saved.m_bShoppingListShown);
}

// Other runs and other versions of the program read these names and types.
void TestSettings::savedLayout()
{
    const QString path = NewIniPath();
    {
        // The inner block ends the QSettings, whose destructor writes pending changes, before the
        // file is copied.
        QSettings reg(path, QSettings::IniFormat);
        SaveSettings(reg, Sample());
    }
    auto reg = FreshRead(path);
    QVERIFY(reg);

    // 53 keys in total: 11 options, 2 for the background and 8 for each of the 5 fonts. Comparing
    // the sorted lists whole catches a key too many as well as a missing one.
    QStringList expected = {"Options/Units", "Options/Maximized", "Options/FrameRect", "Options/PageMargin",
                            "Options/AutosaveSeconds", "Options/BackupCount", "Options/CookbookFollowOn",
                            "Options/GlassMillilitres", "Options/MetricUnits", "Options/ShrinkPictures",
                            "Options/ShoppingListShown",
                            "Settings/Recipe View/Background/Color", "Settings/Recipe View/Background/Default"};
    for (const QString& group : kFontGroups)
        for (const char* value : {"Effects", "Height", "Offset", "Color", "CharSet", "PitchAndFamily", "FaceName",
                                  "Empty"})
            expected << group + '/' + QLatin1String(value);
    QStringList keys = reg->allKeys();
    keys.sort();
    expected.sort();
    QCOMPARE(keys, expected);

    // Flags are stored as 1 or 0, not as the words true and false.
    QCOMPARE(reg->value("Options/Units").toString(), QStringLiteral("0"));
    QCOMPARE(reg->value("Options/Maximized").toString(), QStringLiteral("1"));
    QCOMPARE(reg->value("Options/AutosaveSeconds").toString(), QStringLiteral("0"));
    QCOMPARE(reg->value("Options/BackupCount").toString(), QStringLiteral("12"));
    QCOMPARE(reg->value("Options/CookbookFollowOn").toString(), QStringLiteral("1"));
    QCOMPARE(reg->value("Options/ShrinkPictures").toString(), QStringLiteral("0"));
    QCOMPARE(reg->value("Options/FrameRect").toByteArray(), Blob({-8, -8, 1500, 900}));
    QCOMPARE(reg->value("Options/PageMargin").toByteArray(), Blob({720, -10, 2160, 100000}));
    // This group was filled from ChosenFont(1), so the height is 240 + 20 * 1 = 260, and the
    // colour 0xFF204060 is written as an unsigned decimal.
    const QString font = kFontGroups.at(1) + '/';
    QCOMPARE(reg->value(font + "Effects").toString(), QString::number(CFE_BOLD | CFE_ITALIC | CFE_PROTECTED));
    QCOMPARE(reg->value(font + "Height").toString(), QStringLiteral("260"));
    QCOMPARE(reg->value(font + "Offset").toString(), QStringLiteral("-40"));
    QCOMPARE(reg->value(font + "Color").toString(), QString::number(0xFF000000u + 2 * 0x102030));
    QCOMPARE(reg->value(font + "CharSet").toString(), QString::number(0xED));
    QCOMPARE(reg->value(font + "PitchAndFamily").toString(), QString::number(0x32));
    QCOMPARE(reg->value(font + "FaceName").toString(), QStringLiteral("Шрифт, номер 1 "));
    QCOMPARE(reg->value(font + "Empty").toString(), QStringLiteral("0"));
    QCOMPARE(reg->value("Settings/Recipe View/Background/Color").toString(), QString::number(0x123456));
    QCOMPARE(reg->value("Settings/Recipe View/Background/Default").toString(), QStringLiteral("0"));
}

// A font with bEmpty set is skipped when saving, with two effects: an earlier font in the file
// survives, and a group that had no keys stays without them.
void TestSettings::emptyFontsLeftAlone()
{
    const QString nameGroup = kFontGroups.at(0);
    const QString methodGroup = kFontGroups.at(2);
    const QString path = NewIniPath();
    QSettings reg(path, QSettings::IniFormat);
    RcpFont earlier = ChosenFont(7);
    WriteFont(reg, earlier, nameGroup);

    AppSettings s = Sample();
    s.m_fontName.bEmpty = true;   // different values, never chosen: must not overwrite
    s.m_fontMethod.bEmpty = true; // nothing stored at all: must stay absent
    SaveSettings(reg, s);
    reg.sync();

    auto next = FreshRead(path);
    QVERIFY(next);
    next->beginGroup(methodGroup);
    QVERIFY(next->childKeys().isEmpty());
    // The group has to be closed again, or LoadSettings would look up its keys below the method
    // font's group.
    next->endGroup();

    AppSettings loaded;
    LoadSettings(*next, loaded, Environment());
    CompareFont(loaded.m_fontName, earlier);
    QVERIFY(loaded.m_fontMethod.bEmpty);
    // The built-in face and not that of ChosenFont(2), which was in memory but not saved.
    QCOMPARE(loaded.m_fontMethod.cf.szFaceName, QStringLiteral("Times New Roman"));
    CompareFont(loaded.m_fontNote, s.m_fontNote);
}

// Values as a later run finds them in a file it did not write itself.
void TestSettings::storedValues_data()
{
    // Each row has one key, the value stored under it, the name in Members() of the member to
    // read, and what that must be after loading.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("member");
    QTest::addColumn<QVariant>("expected");

    const QString name = kFontGroups.at(0) + '/';
    const QString label = kFontGroups.at(4) + '/';
    const QString background = QStringLiteral("Settings/Recipe View/Background/");
    const QVariant defaultMargin = Rect({1800, 1440, 1800, 1440});

    // Text that is no number gives the metric default 1. So does 4294967296 in the next row: it is
    // 2 to the power of 32 and would wrap to 0 if cut to 32 bits. A number that fits, such as 7,
    // is taken as it is.
    QTest::newRow("units not a number") << "Options/Units" << QVariant("abc") << "units" << QVariant(1);
    QTest::newRow("units past 32 bits") << "Options/Units" << QVariant("4294967296") << "units" << QVariant(1);
    QTest::newRow("units kept as stored") << "Options/Units" << QVariant("7") << "units" << QVariant(7);
    // 0 is a valid setting and must not be taken for a missing one. Values outside the range go to
    // the default and not to the nearest limit: 3601 gives 30, just as -5 does.
    QTest::newRow("autosave off") << "Options/AutosaveSeconds" << QVariant("0") << "autosave" << QVariant(0);
    QTest::newRow("autosave negative") << "Options/AutosaveSeconds" << QVariant("-5") << "autosave" << QVariant(30);
    QTest::newRow("autosave past the largest") << "Options/AutosaveSeconds" << QVariant("3601") << "autosave"
                                               << QVariant(30);
    QTest::newRow("autosave not a number") << "Options/AutosaveSeconds" << QVariant("soon") << "autosave"
                                           << QVariant(30);
    // The limit itself is still accepted; 101 falls back to 5.
    QTest::newRow("backups kept as stored") << "Options/BackupCount" << QVariant("100") << "backups" << QVariant(100);
    QTest::newRow("backups past the largest") << "Options/BackupCount" << QVariant("101") << "backups"
                                              << QVariant(5);
    QTest::newRow("maximized any non-zero") << "Options/Maximized" << QVariant("2") << "maximized" << QVariant(true);
    QTest::newRow("maximized not a number") << "Options/Maximized" << QVariant("yes") << "maximized"
                                            << QVariant(false);
    // A rectangle takes 16 bytes: 3 * 4 + 3 = 15 is too short and 5 * 4 = 20 too long, while the
    // 16 characters two rows down have the right length but are text.
    QTest::newRow("frame 15 bytes") << "Options/FrameRect" << QVariant(Blob({10, 10, 500}) + "abc") << "frame"
                                    << Rect({});
    QTest::newRow("frame 20 bytes") << "Options/FrameRect" << QVariant(Blob({10, 10, 500, 500, 0})) << "frame"
                                    << Rect({});
    QTest::newRow("frame as text") << "Options/FrameRect" << QVariant("0123456789abcdef") << "frame" << Rect({});
    QTest::newRow("frame 5 pixels on screen") << "Options/FrameRect" << QVariant(Blob({-500, -500, -495, 300}))
                                              << "frame" << Rect({});
    // The left and top edges are off the screen, yet the frame is kept as stored and not moved.
    QTest::newRow("frame partly on screen kept") << "Options/FrameRect" << QVariant(Blob({-100, -100, 500, 400}))
                                                 << "frame" << Rect({-100, -100, 500, 400});
    // A damaged frame becomes empty, but a damaged margin goes back to the default margins as a
    // whole: the three readable numbers are not used.
    QTest::newRow("margin 15 bytes") << "Options/PageMargin" << QVariant(Blob({1, 2, 3}) + "abc") << "margin"
                                     << defaultMargin;
    QTest::newRow("margin empty") << "Options/PageMargin" << QVariant(QByteArray()) << "margin" << defaultMargin;
    QTest::newRow("effects all bits") << name + "Effects" << QVariant("4294967295") << "name effects"
                                      << QVariant(0xFFFFFFFFu);
    // 4294967096 is 200 less than 2 to the power of 32, so it is read as the signed value -200.
    QTest::newRow("height as unsigned 32 bits") << name + "Height" << QVariant("4294967096") << "name height"
                                                << QVariant(-200);
    // A number followed by other text is refused entirely: the result is the default 200, not 12.
    QTest::newRow("height with a unit") << name + "Height" << QVariant("12pt") << "name height" << QVariant(200);
    QTest::newRow("height as a list") << name + "Height" << QVariant(QStringList{"1", "2"}) << "name height"
                                      << QVariant(200);
    QTest::newRow("offset negative") << kFontGroups.at(1) + "/Offset" << QVariant("-40") << "ingredients offset"
                                     << QVariant(-40);
    QTest::newRow("color high byte") << kFontGroups.at(2) + "/Color" << QVariant("4278190335") << "method color"
                                     << QVariant(0xFF0000FFu);
    // Just the low byte counts: 460 is 0x1CC and gives 0xCC, which is 204. In the next row 305 is
    // 0x131 and gives 0x31.
    QTest::newRow("charset low byte") << kFontGroups.at(3) + "/CharSet" << QVariant("460") << "note charset"
                                      << QVariant(204u);
    QTest::newRow("pitch low byte") << label + "PitchAndFamily" << QVariant("305") << "label pitch"
                                    << QVariant(0x31u);
    // A longer face name is cut to 31 characters; the row after this one shows that exactly 31
    // pass whole.
    QTest::newRow("face of 40 characters") << label + "FaceName" << QVariant(QString(40, QChar(u'Ж'))) << "label face"
                                           << QVariant(QString(31, QChar(u'Ж')));
    QTest::newRow("face of 31 characters") << label + "FaceName" << QVariant(QString(31, 'x')) << "label face"
                                           << QVariant(QString(31, 'x'));
    // Each emoji takes two UTF-16 units, so a cut at 31 would fall in the middle of the first.
    // That half is dropped too, which leaves 30 characters.
    QTest::newRow("face cut inside a surrogate pair")
        << label + "FaceName" << QVariant(QString(30, 'x') + QString::fromUtf8("😀😀")) << "label face"
        << QVariant(QString(30, 'x'));
    // The length 11 is given because the zero would otherwise end the string here already; the
    // cutting has to be done by the loading.
    QTest::newRow("face ends at a zero") << label + "FaceName" << QVariant(QString::fromUtf8("Arial\0Black", 11))
                                         << "label face" << QVariant("Arial");
    // A stored empty name is a value and is kept, while the bytes in the next row are of the wrong
    // type and give the default face.
    QTest::newRow("face empty") << label + "FaceName" << QVariant("") << "label face" << QVariant("");
    QTest::newRow("face as bytes") << label + "FaceName" << QVariant(QByteArray("Arial")) << "label face"
                                   << QVariant("Times New Roman");
    QTest::newRow("empty 0") << label + "Empty" << QVariant("0") << "label empty" << QVariant(false);
    QTest::newRow("background not a number") << background + "Color" << QVariant("white") << "background"
                                              << QVariant(Environment().crWindow);
    QTest::newRow("default background 0") << background + "Default" << QVariant("0") << "default background"
                                           << QVariant(false);
}

void TestSettings::storedValues()
{
    QFETCH(QString, key);
    QFETCH(QVariant, stored);
    QFETCH(QString, member);
    QFETCH(QVariant, expected);

    const QString path = NewIniPath();
    {
        QSettings reg(path, QSettings::IniFormat);
        reg.setValue(key, stored);
    }
    auto reg = FreshRead(path);
    QVERIFY(reg);
    AppSettings s;
    LoadSettings(*reg, s, Environment());
    QCOMPARE(Members().at(member)(s), expected);
}

// The British row shows that an English locale alone is not enough to count as U.S.
void TestSettings::measurementFromLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<bool>("us");

    QTest::newRow("ru_RU") << QLocale(QLocale::Russian, QLocale::Russia) << false;
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << true;
    QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << false;
}

void TestSettings::measurementFromLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(bool, us);

    // A default-constructed QLocale copies the current default. It is put back before the
    // comparison, because a failing QCOMPARE returns at once and would leave the changed default
    // to later tests.
    const QLocale before;
    QLocale::setDefault(locale);
    const bool measured = SettingsEnvironment::Current().bUSMeasurement;
    QLocale::setDefault(before);
    QCOMPARE(measured, us);
}

// The height is cut to whole points of 20 twips and then turned into pixels, rounded. 210 twips
// are 10 points, and 10 * 96 / 72 = 13.3 gives 13; 220 are 11 points, and 14.7 gives 15.
void TestSettings::displayFontSize_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<int>("pixels");

    QTest::newRow("10 points at 96") << 200 << 96 << 13;
    QTest::newRow("10.5 points at 96") << 210 << 96 << 13;
    QTest::newRow("just under 11 points") << 219 << 96 << 13;
    QTest::newRow("11 points at 96") << 220 << 96 << 15;
    QTest::newRow("12 points at 120") << 240 << 120 << 20;
    // 60 twips are 3 points, and 3 * 84 / 72 = 3.5 becomes 4.
    QTest::newRow("half a pixel rounds up") << 60 << 84 << 4;
    // QFont::pixelSize gives -1 when no size in pixels was set, so a height below one point sets
    // none.
    QTest::newRow("under a point") << 19 << 96 << -1;
    QTest::newRow("no height") << 0 << 96 << -1;
    QTest::newRow("negative height") << -200 << 96 << -1;
    // 2184 is 1638 * 96 / 72, so the height is held to 1638 points and neither overflows nor makes
    // an enormous font.
    QTest::newRow("damaged huge height") << std::numeric_limits<qint32>::max() << 96 << 2184;
}

void TestSettings::displayFontSize()
{
    QFETCH(int, twips);
    QFETCH(int, dpi);
    QFETCH(int, pixels);

    RcpFont font;
    font.cf.yHeight = twips;
    font.cf.szFaceName = QStringLiteral("Times New Roman");
    QCOMPARE(MakeDisplayFont(font, dpi).pixelSize(), pixels);
}

void TestSettings::displayFontEffects()
{
    RcpFont plain;
    plain.cf.yHeight = 200;
    plain.cf.szFaceName = QStringLiteral("DejaVu Sans");
    // A QFont has no place for a colour or an offset, so these two must not disturb the plain
    // result.
    plain.cf.crTextColor = 0x0000FF;
    plain.cf.yOffset = 60;

    RcpFont styled = plain;
    styled.cf.yHeight = 210;
    styled.cf.dwEffects = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT | CFE_PROTECTED;

    const QFont p = MakeDisplayFont(plain, 96);
    QCOMPARE(p.family(), QStringLiteral("DejaVu Sans"));
    QCOMPARE(p.weight(), QFont::Normal);
    QVERIFY(!p.italic() && !p.underline() && !p.strikeOut());

    const QFont s = MakeDisplayFont(styled, 96);
    QCOMPARE(s.weight(), QFont::Bold);
    QVERIFY(s.italic() && s.underline() && s.strikeOut());

    // Only the effects tell the two apart: 210 twips make the same size as 200.
    styled.cf.dwEffects = 0;
    // Equality of two QFonts includes their size, so 210 twips must already be cut to 10 points
    // when the size is set.
    QCOMPARE(MakeDisplayFont(styled, 96), p);
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
