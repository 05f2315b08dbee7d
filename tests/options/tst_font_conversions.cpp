/*
 * Checks the conversions among three forms of a font: the stored CHARFORMAT, with sizes in twips,
 * the LOGFONT of a font dialog, and Qt's QFont and QTextCharFormat. StoredFormat and Chosen build
 * the inputs, and the rows vary a few fields at a time. CharFormatFromChoice turns a dialog's
 * result into the record, LogFontFromCharFormat and DisplayLogFont go the other way, and the QFont
 * functions lead to and from the screen. Sizes appear in several units: 10 points are 100 tenths,
 * 200 twips and 13 pixels at 96 DPI.
 */
#include "settings/CharFormat.h"

#include <QFontDatabase>
#include <QTextCharFormat>
#include <QtTest>

Q_DECLARE_METATYPE(CHARFORMAT)
Q_DECLARE_METATYPE(LOGFONT)

// The stored font and the screen font, both ways, and the stored font from a
// font dialog's choice.
class TestFontConversions : public QObject
{
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void logFontFromStored_data();
    void logFontFromStored();
    void heights_data();
    void heights();
    void screenFont_data();
    void screenFont();
    void chosenFont_data();
    void chosenFont();
    void chosenFormatLeavesOffsetOut();
};

namespace {

// The character set, pitch byte and face differ from those in Chosen, so a test can tell which
// side a field came from. cbSize is not set here.
CHARFORMAT StoredFormat()
{
    CHARFORMAT cf;
    cf.dwMask = 0xF800001F;
    cf.dwEffects = 0;
    cf.yHeight = 200;
    cf.yOffset = 40;
    cf.crTextColor = 0x00FF00;
    cf.bCharSet = 204;
    cf.bPitchAndFamily = 0x12;
    cf.szFaceName = QStringLiteral("Times New Roman");
    return cf;
}

// The height stays at -19 whatever size a row uses, because CharFormatFromChoice takes the size
// from its tenths argument.
LOGFONT Chosen(qint32 weight, bool italic, bool underline, bool strikeOut)
{
    LOGFONT lf;
    lf.lfHeight = -19;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = 0;
    lf.lfPitchAndFamily = 0x22;
    lf.lfFaceName = QStringLiteral("DejaVu Sans");
    return lf;
}

} // namespace

// Twips are twice the tenths of a point: 105 tenths are 10.5 points, or 210 twips.
void TestFontConversions::choice_data()
{
    QTest::addColumn<quint32>("effectsBefore");
    QTest::addColumn<LOGFONT>("chosen");
    QTest::addColumn<int>("tenths");
    QTest::addColumn<quint32>("effects");
    QTest::addColumn<qint32>("height");

    QTest::newRow("normal 400") << 0u << Chosen(400, false, false, false) << 100 << 0u << 200;
    // Bold is one flag in the record, and it stands for exactly 700: neither 600 nor 800 sets it.
    QTest::newRow("bold 700") << 0u << Chosen(700, false, false, false) << 100 << quint32(CFE_BOLD) << 200;
    QTest::newRow("semibold 600 not bold") << 0u << Chosen(600, false, false, false) << 100 << 0u << 200;
    QTest::newRow("extra bold 800 not bold") << 0u << Chosen(800, false, false, false) << 100 << 0u << 200;
    // The choice decides bold, italic, underline and strikeout both ways, so flags set before are
    // cleared when the dialog has them off.
    QTest::newRow("bold taken off") << quint32(CFE_BOLD | CFE_ITALIC) << Chosen(400, false, false, false) << 120
                                    << 0u << 240;
    QTest::newRow("all three effects") << 0u << Chosen(400, true, true, true) << 105
                                       << quint32(CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT) << 210;
    // Picking a colour ends the automatic one, while the protected flag has no place in the dialog
    // and is carried over.
    QTest::newRow("protected kept, auto colour cleared")
        << quint32(CFE_PROTECTED | CFE_AUTOCOLOR | CFE_UNDERLINE) << Chosen(700, false, false, false) << 85
        << quint32(CFE_PROTECTED | CFE_BOLD) << 170;
    QTest::newRow("unknown effect bits kept") << 0x00000100u << Chosen(400, false, false, true) << 720
                                              << quint32(0x100 | CFE_STRIKEOUT) << 1440;
    QTest::newRow("no size") << 0u << Chosen(400, false, false, false) << 0 << 0u << 0;
    // Doubling 2000000000 would not fit in a signed 32-bit height, so the result stops at 32760,
    // which is 1638 points.
    QTest::newRow("damaged huge size held") << 0u << Chosen(400, false, false, false) << 2000000000 << 0u
                                            << 32760;
}

void TestFontConversions::choice()
{
    QFETCH(quint32, effectsBefore);
    QFETCH(LOGFONT, chosen);
    QFETCH(int, tenths);
    QFETCH(quint32, effects);
    QFETCH(qint32, height);

    CHARFORMAT before = StoredFormat();
    before.dwEffects = effectsBefore;
    const CHARFORMAT cf = CharFormatFromChoice(before, chosen, tenths, 0x0000FF);
    QCOMPARE(cf.cbSize, 60u);
    // The mask loses bit 0x10000000, the offset's, against StoredFormat's 0xF800001F, so the kept
    // yOffset is not applied along with the font.
    QCOMPARE(cf.dwMask, 0xE800001Fu);
    QCOMPARE(cf.dwEffects, effects);
    QCOMPARE(cf.yHeight, height);
    QCOMPARE(cf.yOffset, 40);  // not the dialog's to change
    QCOMPARE(cf.crTextColor, 0x0000FFu);
    QCOMPARE(cf.bCharSet, quint8(0));
    QCOMPARE(cf.bPitchAndFamily, quint8(0x22));
    QCOMPARE(cf.szFaceName, QStringLiteral("DejaVu Sans"));
}

// The character set and the pitch and family byte go across unchanged, bold becomes 700 and its
// absence 400.
void TestFontConversions::logFontFromStored_data()
{
    QTest::addColumn<quint32>("effects");
    QTest::addColumn<quint8>("charSet");
    QTest::addColumn<quint8>("pitchAndFamily");
    QTest::addColumn<qint32>("weight");
    QTest::addColumn<int>("italicUnderlineStrike");  // three bits, italic first

    QTest::newRow("plain cyrillic") << 0u << quint8(204) << quint8(0) << 400 << 0;
    QTest::newRow("bold western roman") << quint32(CFE_BOLD) << quint8(0) << quint8(0x12) << 700 << 0;
    QTest::newRow("italic symbol") << quint32(CFE_ITALIC) << quint8(2) << quint8(0x31) << 400 << 4;
    QTest::newRow("underline oem") << quint32(CFE_UNDERLINE) << quint8(255) << quint8(0x22) << 400 << 2;
    QTest::newRow("strike greek, protected ignored")
        << quint32(CFE_STRIKEOUT | CFE_PROTECTED) << quint8(161) << quint8(0x42) << 400 << 1;
    QTest::newRow("everything") << quint32(CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_STRIKEOUT) << quint8(1)
                                << quint8(0x52) << 700 << 7;
}

void TestFontConversions::logFontFromStored()
{
    QFETCH(quint32, effects);
    QFETCH(quint8, charSet);
    QFETCH(quint8, pitchAndFamily);
    QFETCH(qint32, weight);
    QFETCH(int, italicUnderlineStrike);

    CHARFORMAT cf = StoredFormat();
    cf.dwEffects = effects;
    cf.bCharSet = charSet;
    cf.bPitchAndFamily = pitchAndFamily;

    LOGFONT expected;
    expected.lfWeight = weight;
    expected.lfItalic = (italicUnderlineStrike & 4) ? 1 : 0;
    expected.lfUnderline = (italicUnderlineStrike & 2) ? 1 : 0;
    expected.lfStrikeOut = (italicUnderlineStrike & 1) ? 1 : 0;
    expected.lfCharSet = charSet;
    expected.lfPitchAndFamily = pitchAndFamily;
    expected.lfFaceName = QStringLiteral("Times New Roman");
    // What the recipe page starts each dialog from: no size yet, nothing else set.
    QCOMPARE(LogFontFromCharFormat(cf), expected);

    // What the tree page and the panes show: the same with the size and precisions.
    expected.lfHeight = -13;
    // These three are what DisplayLogFont adds besides the height; LogFontFromCharFormat above
    // leaves them at their defaults.
    expected.lfOutPrecision = OUT_STROKE_PRECIS;
    expected.lfClipPrecision = CLIP_STROKE_PRECIS;
    expected.lfQuality = PROOF_QUALITY;
    QCOMPARE(DisplayLogFont(cf, 96), expected);
}

// The height is the whole points times DPI over 72, rounded to the nearest pixel and negated: 160
// twips are 8 points, 8 * 96 / 72 is 10.67, so -11.
void TestFontConversions::heights_data()
{
    QTest::addColumn<qint32>("twips");
    QTest::addColumn<int>("dpi");
    QTest::addColumn<qint32>("height");

    QTest::newRow("10 points at 96") << 200 << 96 << -13;
    // The half point is dropped first; 10.5 points would come to -14.
    QTest::newRow("10.5 points open as 10") << 210 << 96 << -13;
    QTest::newRow("8 points at 96") << 160 << 96 << -11;
    QTest::newRow("12 points at 120") << 240 << 120 << -20;
    QTest::newRow("under a point") << 19 << 96 << 0;
    QTest::newRow("negative") << -400 << 96 << 0;
    QTest::newRow("no screen DPI counts as 96") << 200 << 0 << -13;
    // The product is far beyond 32 bits, so the size is held at the largest qint32 and then
    // negated, which still fits.
    QTest::newRow("damaged height and DPI") << std::numeric_limits<qint32>::max()
                                            << std::numeric_limits<int>::max()
                                            << -std::numeric_limits<qint32>::max();
}

void TestFontConversions::heights()
{
    QFETCH(qint32, twips);
    QFETCH(int, dpi);
    QFETCH(qint32, height);
    QCOMPARE(LogFontHeight(twips, dpi), height);
}

// The high half of the pitch and family byte picks the style hint, and the low bits the pitch:
// 0x31 is family 0x30, Monospace, with fixed pitch 1.
void TestFontConversions::screenFont_data()
{
    QTest::addColumn<qint32>("lfHeight");
    QTest::addColumn<qint32>("lfWeight");
    QTest::addColumn<quint8>("pitchAndFamily");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<int>("weight");
    QTest::addColumn<int>("styleHint");
    QTest::addColumn<bool>("fixedPitch");

    QTest::newRow("regular roman") << -13 << 400 << quint8(0x12) << 13 << int(QFont::Normal) << int(QFont::Serif)
                                   << false;
    QTest::newRow("bold swiss") << -16 << 700 << quint8(0x22) << 16 << int(QFont::Bold) << int(QFont::SansSerif)
                                << false;
    // Unlike the stored record, a QFont can hold 600, so the weight is not reduced to bold or
    // normal.
    QTest::newRow("semibold kept as such") << -16 << 600 << quint8(0) << 16 << int(QFont::DemiBold)
                                           << int(QFont::AnyStyle) << false;
    QTest::newRow("fixed modern") << -12 << 400 << quint8(0x31) << 12 << int(QFont::Normal)
                                  << int(QFont::Monospace) << true;
    QTest::newRow("script") << -20 << 400 << quint8(0x42) << 20 << int(QFont::Normal) << int(QFont::Cursive)
                            << false;
    QTest::newRow("decorative") << -20 << 400 << quint8(0x52) << 20 << int(QFont::Normal)
                                << int(QFont::Decorative) << false;
    QTest::newRow("cell height taken as size") << 15 << 400 << quint8(0) << 15 << int(QFont::Normal)
                                               << int(QFont::AnyStyle) << false;
    // With height 0 no pixel size is set, and QFont reports that as -1. Weight 0 means no
    // preference and becomes Normal.
    QTest::newRow("no height, no weight") << 0 << 0 << quint8(0) << -1 << int(QFont::Normal)
                                          << int(QFont::AnyStyle) << false;
    // 1000 is the heaviest weight QFont takes.
    QTest::newRow("damaged weight held") << -13 << 5000 << quint8(0) << 13 << 1000 << int(QFont::AnyStyle)
                                         << false;
}

void TestFontConversions::screenFont()
{
    QFETCH(qint32, lfHeight);
    QFETCH(qint32, lfWeight);
    QFETCH(quint8, pitchAndFamily);
    QFETCH(int, pixelSize);
    QFETCH(int, weight);
    QFETCH(int, styleHint);
    QFETCH(bool, fixedPitch);

    LOGFONT lf;
    lf.lfHeight = lfHeight;
    lf.lfWeight = lfWeight;
    lf.lfPitchAndFamily = pitchAndFamily;
    lf.lfItalic = 1;
    lf.lfStrikeOut = 1;
    lf.lfFaceName = QStringLiteral("DejaVu Serif");
    const QFont font = FontFromLogFont(lf);
    QCOMPARE(font.family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(font.pixelSize(), pixelSize);
    QCOMPARE(font.weight(), weight);
    QCOMPARE(int(font.styleHint()), styleHint);
    QCOMPARE(font.fixedPitch(), fixedPitch);
    QVERIFY(font.italic() && font.strikeOut() && !font.underline());
}

// The starting face is DejaVu Serif with byte 0x12. Rows with that face keep the byte; another
// face gets a new one from its pitch, 0x31 for fixed and 0x02 for variable.
void TestFontConversions::chosenFont_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<qint32>("height");
    QTest::addColumn<int>("tenths");
    QTest::addColumn<quint8>("pitchAndFamily");

    QFont sameFace(QStringLiteral("DejaVu Serif"));
    sameFace.setPointSize(10);
    QTest::newRow("same face keeps its family bits") << sameFace << -13 << 100 << quint8(0x12);

    QFont halfPoint(QStringLiteral("DejaVu Serif"));
    // Here the half point counts, unlike in LogFontHeight: 10.5 * 96 / 72 is 14.
    halfPoint.setPointSizeF(10.5);
    QTest::newRow("half a point") << halfPoint << -14 << 105 << quint8(0x12);

    QFont bySize(QStringLiteral("DejaVu Serif"));
    // The size in points is worked back from the pixels: 16 * 72 / 96 is 12, or 120 tenths.
    bySize.setPixelSize(16);
    QTest::newRow("pixel-sized font") << bySize << -16 << 120 << quint8(0x12);

    QFont fixed(QStringLiteral("DejaVu Sans Mono"));
    fixed.setPointSize(12);
    QTest::newRow("new fixed face") << fixed << -16 << 120 << quint8(0x31);

    QFont variable(QStringLiteral("DejaVu Sans"));
    variable.setPointSize(12);
    QTest::newRow("new variable face") << variable << -16 << 120 << quint8(0x02);
}

void TestFontConversions::chosenFont()
{
    QFETCH(QFont, font);
    QFETCH(qint32, height);
    QFETCH(int, tenths);
    QFETCH(quint8, pitchAndFamily);

    LOGFONT start;
    start.lfHeight = -13;
    start.lfWeight = 400;
    start.lfCharSet = 204;
    start.lfPitchAndFamily = 0x12;
    start.lfFaceName = QStringLiteral("DejaVu Serif");

    QFont chosen = font;
    // Bold and underline are set on a copy, so every row checks that they reach the LOGFONT.
    chosen.setWeight(QFont::Bold);
    chosen.setUnderline(true);
    const LOGFONT lf = LogFontFromFont(chosen, start, 96);
    QCOMPARE(lf.lfFaceName, font.family());
    QCOMPARE(lf.lfHeight, height);
    QCOMPARE(lf.lfWeight, 700);
    QCOMPARE(lf.lfUnderline, quint8(1));
    QCOMPARE(lf.lfItalic, quint8(0));
    // The dialog picks no character set: the start's stays.
    QCOMPARE(lf.lfCharSet, quint8(204));
    QCOMPARE(lf.lfPitchAndFamily, pitchAndFamily);
    QCOMPARE(PointSizeTenths(font, 96), tenths);

    // And once stored, the choice is shown as the same screen font.
    const CHARFORMAT cf = CharFormatFromChoice(CHARFORMAT(), lf, tenths, 0);
    QCOMPARE(DisplayLogFont(cf, 96).lfWeight, 700);
    QCOMPARE(DisplayLogFont(cf, 96).lfFaceName, font.family());
}

void TestFontConversions::chosenFormatLeavesOffsetOut()
{
    // A raised text keeps its raise in the record, but a chosen font does not
    // carry it to the text it is put on.
    CHARFORMAT raised = StoredFormat();
    raised.yOffset = 100;
    const CHARFORMAT chosen = CharFormatFromChoice(raised, Chosen(700, true, false, false), 140, 0x0000FF);
    QCOMPARE(chosen.yOffset, 100);
    // The offset is 100 in the record, but its mask bit is off, so no vertical alignment is set.
    const QTextCharFormat f = ToTextCharFormat(chosen);
    QVERIFY(!f.hasProperty(QTextFormat::TextVerticalAlignment));
    QCOMPARE(f.fontWeight(), int(QFont::Bold));
    QVERIFY(f.fontItalic());
    // 140 tenths become 280 twips, which are 14 points.
    QCOMPARE(f.fontPointSize(), 14.0);
    QCOMPARE(f.foreground().color(), QColor(255, 0, 0));
    QCOMPARE(f.fontFamilies().toStringList(), QStringList{QStringLiteral("DejaVu Sans")});
    // The source format still has the offset's bit in its mask, which shows that the mask, not the
    // value, made the difference.
    QVERIFY(ToTextCharFormat(raised).hasProperty(QTextFormat::TextVerticalAlignment));
}

// QFont needs a QGuiApplication, so the guiless main that suits tests without fonts would not do.
QTEST_MAIN(TestFontConversions)
#include "tst_font_conversions.moc"
