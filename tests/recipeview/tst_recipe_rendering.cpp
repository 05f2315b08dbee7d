/*
 * Checks how a recipe or a book becomes one string with section ranges, and how those ranges
 * become formats in a QTextDocument. Build() and BuildBook() join the sections and note where each
 * one lies. TextPositionMap turns offsets in that string into document positions, where a "\r\n"
 * pair counts once, and FillRecipeDocument() lays the name, ingredients, method and notes formats
 * over the result. Each test builds its own recipe and document, so no state passes between them,
 * and a _data slot supplies the rows for the slot it is named after.
 */
#include "model/RcpBook.h"
#include "model/Recipe.h"
#include "recipeview/RecipeDocument.h"
#include "recipeview/RecipeRendering.h"
#include "recipeview/TextPositionMap.h"
#include "CharacterFormat.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>
#include <QtTest>

using Range = RecipeRendering::Range;
using Span = TextPositionMap::Span;

namespace {

// The mask tells which properties a CHARFORMAT settles. With the full mask a cleared effect bit
// means "off", so a section in such a format takes nothing over from the name format laid beneath
// it.
constexpr quint32 kFullMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_PROTECTED | CFM_SIZE
    | CFM_COLOR | CFM_FACE | CFM_OFFSET | CFM_CHARSET;

// Heights are in twips, twenty to a point: 400 gives 20 points. A narrower mask makes a format
// that leaves the properties outside it to whatever was applied before.
CHARFORMAT Format(qint32 twips, quint32 effects = 0, quint32 mask = kFullMask)
{
    CHARFORMAT cf;
    cf.dwMask = mask;
    cf.dwEffects = effects;
    cf.yHeight = twips;
    cf.szFaceName = QStringLiteral("DejaVu Serif");
    return cf;
}

// Filled by position from braces, so the order name, ingredients, method, notes has to stay as it
// is: the test calls rely on it.
struct Fields {
    QString name, ingredients, method, notes;
};

// Lengths matter for the ranges below: kCR is two characters of text but one break in the
// document, and kSep is four characters and two breaks, that is, a line end and a blank line.
const QString kCR = QStringLiteral("\r\n");
const QString kSep = QStringLiteral("\r\n\r\n");

void FillRecipe(Recipe& r, const Fields& f)
{
    r.m_strName = f.name;
    r.m_strIngredients = f.ingredients;
    r.m_strMethod = f.method;
    r.m_strNotes = f.notes;
}

} // namespace

// QCOMPARE and QTEST print a mismatch through this overload; without it a failure would not show
// the two ranges. The caller frees the string that QTest::toString() allocates.
char* toString(const RecipeRendering::Range& r)
{
    return QTest::toString(QStringLiteral("(%1, %2)").arg(r.first).arg(r.end));
}

// Printed with a half-open bracket, because a span's end is the first document position after it.
char* toString(const TextPositionMap::Span& s)
{
    return QTest::toString(QStringLiteral("[%1, %2)").arg(s.first).arg(s.end));
}

// A type has to be known to the meta-type system before it can be a column for QTest::addColumn()
// and be fetched back in a test.
Q_DECLARE_METATYPE(Range)
Q_DECLARE_METATYPE(Span)

class TestRecipeRendering : public QObject
{
    Q_OBJECT

private slots:
    void textAndRanges_data();
    void textAndRanges();
    void upperCaseKeepsLength_data();
    void upperCaseKeepsLength();
    void rangesInDocument_data();
    void rangesInDocument();
    void sectionFormatsInDocument_data();
    void sectionFormatsInDocument();
    void laterSectionOverridesOnlyItsMask();
    void blankLineHasSectionHeight();
    void previousFormatsDoNotSurvive();
    void oddCharactersKeepPositions();
    void detailsUnderTheName_data();
    void detailsUnderTheName();
    void detailsInTheNotesFormat();
    void bookNameAndDescription();
};

// Ranges are offsets into the text. A filled section starts at the current length and ends one
// short of it after its separator is added: "СУП" plus four is 7, so the name is {0, 6} and "a"
// starts at 7. An empty section has both ends at the previous end. The notes have no separator,
// and their range runs to the end of the text.
void TestRecipeRendering::textAndRanges_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ingredients");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<Range>("r1");
    QTest::addColumn<Range>("r2");
    QTest::addColumn<Range>("r3");
    QTest::addColumn<Range>("r4");

    QTest::newRow("all four") << "суп" << "a" << "b" << "c" << "СУП" + kSep + "a" + kSep + "b" + kSep + "c"
                              << Range{0, 6} << Range{7, 11} << Range{12, 16} << Range{17, 18};
    // With nothing but a name the text is 7 long. Ingredients and method collapse to {6, 6}, while
    // the notes still reach the text's end and so take its last character, the final line feed.
    QTest::newRow("only a name") << "суп" << "" << "" << "" << "СУП" + kSep
                                 << Range{0, 6} << Range{6, 6} << Range{6, 6} << Range{6, 7};
    QTest::newRow("no ingredients") << "суп" << "" << "b" << "c" << "СУП" + kSep + "b" + kSep + "c"
                                    << Range{0, 6} << Range{6, 6} << Range{7, 11} << Range{12, 13};
    QTest::newRow("no notes") << "суп" << "a" << "b" << "" << "СУП" + kSep + "a" + kSep + "b" + kSep
                              << Range{0, 6} << Range{7, 11} << Range{12, 16} << Range{16, 17};
    // One short of an empty text is -1, so the name gets {0, -1} and the sections after it start
    // from -1. The mapping to the document reads these values in its own way, which
    // rangesInDocument() pins down.
    QTest::newRow("all empty") << "" << "" << "" << "" << ""
                               << Range{0, -1} << Range{-1, -1} << Range{-1, -1} << Range{-1, 0};
    QTest::newRow("no name") << "" << "a" << "b" << "c" << "a" + kSep + "b" + kSep + "c"
                             << Range{0, -1} << Range{0, 4} << Range{5, 9} << Range{10, 11};
    QTest::newRow("no name, no ingredients") << "" << "" << "b" << "c" << "b" + kSep + "c"
                                             << Range{0, -1} << Range{-1, -1} << Range{0, 4} << Range{5, 6};
    // Line breaks and blanks inside a section are counted as they stand: 6 for "ЩИ" and its
    // separator, then 13 characters and 4 more put the method at 23.
    QTest::newRow("multi-line sections kept as stored")
        << "щи" << "вода" + kCR + "капуста" << " \r\n" << "x\ny"
        << "ЩИ" + kSep + "вода" + kCR + "капуста" + kSep + " \r\n" + kSep + "x\ny"
        << Range{0, 5} << Range{6, 22} << Range{23, 29} << Range{30, 33};
}

void TestRecipeRendering::textAndRanges()
{
    QFETCH(QString, name);
    QFETCH(QString, ingredients);
    QFETCH(QString, method);
    QFETCH(QString, notes);
    Recipe recipe;
    FillRecipe(recipe, {name, ingredients, method, notes});

    const RecipeRendering r = RecipeRendering::Build(recipe);

    QTEST(r.m_strText, "text");
    QTEST(r.m_ranges[RecipeRendering::Name], "r1");
    QTEST(r.m_ranges[RecipeRendering::Ingredients], "r2");
    QTEST(r.m_ranges[RecipeRendering::Method], "r3");
    QTEST(r.m_ranges[RecipeRendering::Notes], "r4");
    // The name is put in capitals in the text alone; the recipe keeps its own spelling.
    QCOMPARE(recipe.m_strName, name);
}

// Capitals are made one for one, so the text made from a name is as long as the name itself and
// offsets counted on either agree.
void TestRecipeRendering::upperCaseKeepsLength_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("upper");

    QTest::newRow("cyrillic") << "Борщ с ёжиком" << "БОРЩ С ЁЖИКОМ";
    QTest::newRow("other cyrillic of the code page") << "ђѓєѕіїјљњћќўџґ" << "ЂЃЄЅІЇЈЉЊЋЌЎЏҐ";
    QTest::newRow("latin, digits, signs") << "Soup №5, 20% (x2)" << "SOUP №5, 20% (X2)";
    // Full case mapping would make "SS" of ß; µ is a unit and stays.
    QTest::newRow("no length change") << "Straße 5 µg" << "STRAßE 5 µG";
    // One character held as two UTF-16 units: mapping unit by unit would leave it unchanged, so
    // the pair has to be taken together.
    QTest::newRow("pair outside the basic plane") << QString::fromUtf8("\xF0\x90\x90\xA8")
                                                  << QString::fromUtf8("\xF0\x90\x90\x80");
    // Half a pair on its own passes through as it is, and the letter after it is still put in
    // capitals.
    QTest::newRow("lone surrogate") << QString(QChar(0xD801)) + "a" << QString(QChar(0xD801)) + "A";
}

void TestRecipeRendering::upperCaseKeepsLength()
{
    QFETCH(QString, name);
    QTEST(RecipeRendering::UpperCaseName(name), "upper");
}

// Offsets that fall inside a "\r\n" pair are the interesting ones. As a start, offset 6 goes back
// to the break it belongs to, position 4; as an end, it takes the whole break in, so {0, 6}
// becomes {0, 5}.
void TestRecipeRendering::rangesInDocument_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Range>("range");
    QTest::addColumn<Span>("span");

    const QString soup = "СУП" + kSep + "a" + kSep + "b" + kSep + "c";
    // Document: С У П ¶ ¶ a ¶ ¶ b ¶ ¶ c
    QTest::newRow("name") << soup << Range{0, 6} << Span{0, 5};
    QTest::newRow("ingredients") << soup << Range{7, 11} << Span{5, 8};
    QTest::newRow("method") << soup << Range{12, 16} << Span{8, 11};
    QTest::newRow("notes") << soup << Range{17, 18} << Span{11, 12};
    // An end of -1 means "to the end of the text", but a start of -1 means no range at all,
    // whatever the end. A missing name therefore spreads its format over everything, and a missing
    // section after it does nothing.
    QTest::newRow("whole text") << soup << Range{0, -1} << Span{0, 12};
    QTest::newRow("nothing") << soup << Range{-1, -1} << Span{};
    QTest::newRow("nothing up to a position") << soup << Range{-1, 4} << Span{};
    // An empty range stays empty even inside a pair; rounding its end up as for other ranges would
    // give it the break.
    QTest::newRow("empty at a position") << soup << Range{6, 6} << Span{4, 4};
    QTest::newRow("only the line feed of a pair") << "СУП" + kSep << Range{6, 7} << Span{4, 5};
    QTest::newRow("end past the text") << soup << Range{17, 99} << Span{11, 12};
    // Here "\r" at 1, "\n" at 3 and the pair at 5 are one position each, so 8 characters of text
    // make 7 in the document.
    QTest::newRow("lone breaks count once each") << "a\rb\nc\r\nd" << Range{2, 8} << Span{2, 7};
}

void TestRecipeRendering::rangesInDocument()
{
    QFETCH(QString, text);
    QFETCH(Range, range);
    const TextPositionMap map(text);
    QTEST(map.ToDocumentSpan(range.first, range.end), "span");
}

// One letter for each document position, breaks included. "СУП", two breaks, "a", two breaks and
// so on give NNNNN, III, MMM, O. When the notes are empty their format still takes the last break,
// hence the final O in "only a name".
void TestRecipeRendering::sectionFormatsInDocument_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ingredients");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("notes");
    // The section whose format each document position has: N, I, M, O(notes).
    QTest::addColumn<QString>("sections");

    QTest::newRow("all four") << "суп" << "a" << "b" << "c" << "NNNNNIIIMMMO";
    QTest::newRow("only a name") << "суп" << "" << "" << "" << "NNNNO";
    QTest::newRow("no ingredients") << "суп" << "" << "b" << "c" << "NNNNNMMMO";
    QTest::newRow("no notes") << "суп" << "a" << "b" << "" << "NNNNNIIIMMO";
    QTest::newRow("all empty") << "" << "" << "" << "" << "";
    QTest::newRow("no name") << "" << "a" << "b" << "c" << "IIIMMMO";
    QTest::newRow("line breaks inside a section") << "щи" << "x\r\ny" << "" << "" << "NNNNIIIIO";
}

void TestRecipeRendering::sectionFormatsInDocument()
{
    QFETCH(QString, name);
    QFETCH(QString, ingredients);
    QFETCH(QString, method);
    QFETCH(QString, notes);
    QFETCH(QString, sections);
    Recipe recipe;
    FillRecipe(recipe, {name, ingredients, method, notes});
    // Told apart by size: 20, 11, 12 and 13 points.
    const CHARFORMAT formats[] = {Format(400), Format(220), Format(240), Format(260)};
    // A letter's index here is the index of its format in the array above, so both must keep the
    // same order.
    const QString letters = QStringLiteral("NIMO");

    QTextDocument doc;
    const RecipeRendering rendering = RecipeRendering::Build(recipe);
    FillRecipeDocument(doc, rendering, {&formats[0], &formats[1], &formats[2], &formats[3]});

    const QString shown = doc.toPlainText();
    // Blocks come back as "\n" from toPlainText(), so each "\r\n" is folded before comparing. The
    // size check after it keeps the loop from reading positions the document lacks.
    QCOMPARE(shown, QString(rendering.m_strText).replace(kCR, "\n"));
    QCOMPARE(shown.size(), sections.size());
    for (int pos = 0; pos < sections.size(); ++pos) {
        const int section = int(letters.indexOf(sections.at(pos)));
        const qreal expected = formats[section].yHeight / 20.0;
        const qreal got = FormatOfCharacter(doc, pos).fontPointSize();
        if (!qFuzzyCompare(got, expected))
            QFAIL(qPrintable(QStringLiteral("position %1: %2 pt, expected %3 pt").arg(pos).arg(got).arg(expected)));
    }
}

// The name format goes over the whole text when there is no name; a section
// format that does not cover bold leaves the name's bold in place.
void TestRecipeRendering::laterSectionOverridesOnlyItsMask()
{
    // With no name the text is "a", two breaks, "b", two breaks, "c", so the three letters stand
    // at positions 0, 3 and 6.
    Recipe recipe;
    FillRecipe(recipe, {"", "a", "b", "c"});
    CHARFORMAT name = Format(400, CFE_BOLD | CFE_ITALIC);
    // A COLORREF keeps red in its lowest byte and blue in its third, the reverse of the usual RGB
    // notation.
    name.crTextColor = 0x0000FF; // red
    name.yOffset = 60;           // raised
    // Just colour and size are masked in: the cleared bold and italic bits say nothing here, and
    // the name's weight, slant and raised position must show through.
    CHARFORMAT ingredients = Format(220, 0, CFM_COLOR | CFM_SIZE);
    ingredients.crTextColor = 0xFF0000; // blue
    const CHARFORMAT method = Format(240);
    const CHARFORMAT notes = Format(260, CFE_UNDERLINE);

    QTextDocument doc;
    FillRecipeDocument(doc, RecipeRendering::Build(recipe), {&name, &ingredients, &method, &notes});

    const QTextCharFormat a = FormatOfCharacter(doc, 0);
    QCOMPARE(a.fontWeight(), int(QFont::Bold));
    QVERIFY(a.fontItalic());
    QCOMPARE(a.fontPointSize(), 11.0);
    QCOMPARE(a.foreground().color(), QColor(Qt::blue));
    QCOMPARE(a.verticalAlignment(), QTextCharFormat::AlignSuperScript);
    // The method's format has the full mask with no effects, so it switches off the bold, italic
    // and raised position that the name's format had laid over this letter too.
    const QTextCharFormat b = FormatOfCharacter(doc, 3);
    QCOMPARE(b.fontWeight(), int(QFont::Normal));
    QVERIFY(!b.fontItalic());
    QCOMPARE(b.verticalAlignment(), QTextCharFormat::AlignNormal);
    const QTextCharFormat c = FormatOfCharacter(doc, 6);
    QVERIFY(c.fontUnderline());
    QCOMPARE(c.fontFamilies().toStringList(), QStringList{"DejaVu Serif"});
}

void TestRecipeRendering::blankLineHasSectionHeight()
{
    Recipe recipe;
    FillRecipe(recipe, {"суп", "a", "b", "c"});
    const CHARFORMAT big = Format(600);
    const CHARFORMAT small = Format(160);

    QTextDocument doc;
    // A set width makes the layout compute real block rectangles without a widget to show the
    // document.
    doc.setTextWidth(400);
    FillRecipeDocument(doc, RecipeRendering::Build(recipe), {&big, &small, &small, &small});

    // Blocks: СУП, blank, a, blank, b, blank, c.
    QCOMPARE(doc.blockCount(), 7);
    // An empty block holds no characters to take a height from, so its height shows which format
    // the block itself was given.
    auto height = [&doc](int n) {
        return doc.documentLayout()->blockBoundingRect(doc.findBlockByNumber(n)).height();
    };
    // Checked first, since two blocks of zero height would also compare as equal.
    QVERIFY(height(1) > 0);
    QCOMPARE(height(1), height(0));
    QCOMPARE(height(3), height(2));
    QVERIFY2(height(1) > 2 * height(3), qPrintable(QStringLiteral("%1 vs %2").arg(height(1)).arg(height(3))));
}

// A text that starts with an empty line takes that line's height from the
// first block's own format: the previous recipe's must be gone.
void TestRecipeRendering::previousFormatsDoNotSurvive()
{
    Recipe recipe;
    FillRecipe(recipe, {"", kCR + "a", "", ""});
    const CHARFORMAT italic = Format(600, CFE_ITALIC);
    // Size alone is masked in, so this format cannot clear an italic left from the first filling;
    // a remnant would be seen.
    const CHARFORMAT sizeOnly = Format(160, 0, CFM_SIZE);

    QTextDocument doc;
    FillRecipeDocument(doc, RecipeRendering::Build(recipe), {&italic, &italic, &italic, &italic});
    QVERIFY(doc.firstBlock().charFormat().fontItalic());
    QCOMPARE(doc.firstBlock().charFormat().fontPointSize(), 30.0);

    FillRecipeDocument(doc, RecipeRendering::Build(recipe), {&sizeOnly, &sizeOnly, &sizeOnly, &sizeOnly});
    QVERIFY(!doc.firstBlock().charFormat().fontItalic());
    QCOMPARE(doc.firstBlock().charFormat().fontPointSize(), 8.0);
    // Position 0 is the break that ends the empty first line, so the "a" is at 1.
    QVERIFY(!FormatOfCharacter(doc, 1).fontItalic());

    // An empty rendering has no text to lay a format on, yet the first block must still lose what
    // the last filling gave it.
    FillRecipeDocument(doc, RecipeRendering(), {&italic, &italic, &italic, &italic});
    QVERIFY(doc.isEmpty());
    QVERIFY(!doc.firstBlock().charFormat().fontItalic());
}

// Texts from a file may hold lone line breaks and characters the document
// treats as breaks of its own; the formats must still land where they belong.
void TestRecipeRendering::oddCharactersKeepPositions()
{
    Recipe recipe;
    // Qt's document uses U+FDD0 and U+FDD1 to mark its own frames, and the "\r\r\n\n" near the end
    // has to count as three breaks, not two or four. A single position too many or too few shifts
    // the notes' format off "z".
    const QString odd = QStringLiteral("1\r2\n3") + QChar(QChar::ParagraphSeparator) + QChar(0xFDD0) + QChar(0xFDD1)
        + QChar(QChar::ObjectReplacementCharacter) + QChar(u'\0') + QChar(QChar::LineSeparator) + "\r\r\n\n4";
    FillRecipe(recipe, {"n", odd, "m", "z"});
    const CHARFORMAT plain = Format(200);
    const CHARFORMAT notes = Format(500, CFE_STRIKEOUT);

    QTextDocument doc;
    const RecipeRendering rendering = RecipeRendering::Build(recipe);
    FillRecipeDocument(doc, rendering, {&plain, &plain, &plain, &notes});

    const TextPositionMap map(rendering.m_strText);
    // characterCount() includes the break that closes the last block, which is no part of the
    // text; the last real character is therefore at the count less 2.
    QCOMPARE(doc.characterCount() - 1, map.ToDocument(rendering.m_strText.size()));
    const int last = doc.characterCount() - 2;
    QCOMPARE(doc.characterAt(last), QChar(u'z'));
    QVERIFY(FormatOfCharacter(doc, last).fontStrikeOut());
    // The position before "z" is the blank line's break, which still belongs to the method.
    QVERIFY(!FormatOfCharacter(doc, last - 1).fontStrikeOut());
}

// Tags are joined with commas after white space inside them is reduced to single blanks, and a tag
// of blanks alone counts as none. Minutes are split into hours once there are enough: 90 becomes 1
// ч 30 мин, 45 stays as it is.
void TestRecipeRendering::detailsUnderTheName_data()
{
    QTest::addColumn<QStringList>("tags");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("details");
    QTest::addColumn<QString>("link"); // the address the source links to

    QTest::newRow("tags") << QStringList{"постное", " на\r\nпраздник "} << 0 << "" << "Метки: постное, на праздник"
                          << "";
    QTest::newRow("a time") << QStringList{} << 90 << "" << "всего 1 ч 30 мин" << "";
    QTest::newRow("an address") << QStringList{} << 0 << "https://example.org/щи?a=1"
                                << "Источник: https://example.org/щи?a=1" << "https://example.org/щи?a=1";
    QTest::newRow("all, a line each") << QStringList{"быстро"} << 45 << "http://example.org"
                                      << "Метки: быстро\r\nвсего 45 мин\r\nИсточник: http://example.org"
                                      << "http://example.org";
    QTest::newRow("a book and page") << QStringList{} << 0 << "Молоховец, с. 12" << "Источник: Молоховец, с. 12" << "";
    // Only a web address is ever a link.
    QTest::newRow("a file") << QStringList{} << 0 << "file:///etc/passwd" << "Источник: file:///etc/passwd" << "";
    QTest::newRow("a script") << QStringList{} << 0 << "javascript:alert(1)" << "Источник: javascript:alert(1)" << "";
    QTest::newRow("no host") << QStringList{} << 0 << "https://" << "Источник: https://" << "";
    QTest::newRow("nothing to show") << QStringList{" "} << 0 << "" << "" << "";
}

void TestRecipeRendering::detailsUnderTheName()
{
    QFETCH(QStringList, tags);
    QFETCH(int, total);
    QFETCH(QString, source);
    QFETCH(QString, details);
    QFETCH(QString, link);
    Recipe recipe;
    FillRecipe(recipe, {"Щи", "капуста", "варить", "с зеленью"});
    RcpRecipeExtras extras;
    extras.m_tags = tags;
    extras.m_nTotalMinutes = total;
    extras.m_strSource = source;
    recipe.SetExtras(&extras);
    const RecipeRendering r = RecipeRendering::Build(recipe);

    const QString middle = details.isEmpty() ? QString() : details + kSep;
    QCOMPARE(r.m_strText, "ЩИ" + kSep + middle + "капуста" + kSep + "варить" + kSep + "с зеленью");
    // Each range as the sections' own: up to one short of its blank line.
    const qsizetype at = 2 + kSep.size();
    QCOMPARE(r.m_details, (details.isEmpty() ? Range{} : Range{at, at + details.size() + 3}));
    QCOMPARE(r.m_ranges[RecipeRendering::Ingredients].first, at + middle.size());
    QCOMPARE(r.m_strLink, link);
    if (!link.isEmpty())
        QCOMPARE(r.m_strText.mid(r.m_link.first, r.m_link.end - r.m_link.first), link);
    else
        QCOMPARE(r.m_link, Range{});
}

// The details under the name take the notes' format, not the format of the ingredients they
// precede, and the address in them is the one stretch that becomes an anchor.
void TestRecipeRendering::detailsInTheNotesFormat()
{
    Recipe recipe;
    FillRecipe(recipe, {"Щи", "капуста", "", ""});
    RcpRecipeExtras extras;
    extras.m_dServings = 4;
    extras.m_strServingsUnit = QStringLiteral("порции");
    extras.m_strSource = QStringLiteral("https://example.org/shchi");
    recipe.SetExtras(&extras);
    const CHARFORMAT name = Format(360, CFE_BOLD);
    const CHARFORMAT body = Format(220);
    const CHARFORMAT notes = Format(180, CFE_ITALIC);
    QTextDocument doc;
    FillRecipeDocument(doc, RecipeRendering::Build(recipe), {&name, &body, &body, &notes});
    QCOMPARE(doc.toPlainText(), QStringLiteral("ЩИ\n\n4 порции\nИсточник: https://example.org/shchi\n\nкапуста\n\n"));
    // "ЩИ" and two breaks fill positions 0 to 3, so 5 is the blank in "4 порции". Notes are 180
    // twips, hence 9 points.
    QCOMPARE(FormatOfCharacter(doc, 5).fontPointSize(), 9.0);
    QVERIFY(FormatOfCharacter(doc, 5).fontItalic());
    QVERIFY(!FormatOfCharacter(doc, 5).isAnchor());
    const int address = int(doc.toPlainText().indexOf(QStringLiteral("https")));
    const QTextCharFormat link = FormatOfCharacter(doc, address + 1);
    QVERIFY(link.isAnchor());
    QCOMPARE(link.anchorHref(), QStringLiteral("https://example.org/shchi"));
    // The link starts exactly at the address: the blank after "Источник:" stays ordinary text.
    QVERIFY(!FormatOfCharacter(doc, address - 1).isAnchor());
    QCOMPARE(FormatOfCharacter(doc, int(doc.toPlainText().indexOf(QStringLiteral("капуста")))).fontPointSize(), 11.0);
}

// A book has a name and a description in place of four sections. The description goes into the
// Notes range, so it will be shown in the notes' format; "СУПЫ" and the separator are 8 long,
// which gives {0, 7} and a start at 8.
void TestRecipeRendering::bookNameAndDescription()
{
    RcpBook book;
    book.m_strName = QStringLiteral("Супы");
    RecipeRendering r = RecipeRendering::BuildBook(book);
    QCOMPARE(r.m_strText, QStringLiteral("СУПЫ") + kSep);
    RcpBookExtras extras;
    extras.m_strDescription = QStringLiteral("Горячие и холодные.");
    book.SetExtras(&extras);
    r = RecipeRendering::BuildBook(book);
    QCOMPARE(r.m_strText, QStringLiteral("СУПЫ") + kSep + extras.m_strDescription);
    QCOMPARE(r.m_ranges[RecipeRendering::Name], (Range{0, 7}));
    QCOMPARE(r.m_ranges[RecipeRendering::Notes], (Range{8, r.m_strText.size()}));
}

// The layouts and fonts used above need a running application object, which this macro's main()
// creates. The moc output is included after it because the Q_OBJECT class is declared in a source
// file and not in a header.
QTEST_MAIN(TestRecipeRendering)
#include "tst_recipe_rendering.moc"
