/*
 * Checks the search inside the process, from whole searches down to the text functions below them.
 * Each row of passes_data becomes a SearchCriteria, RecipeSearch walks a small book built for that
 * row, and the names it hands back are compared in order. Other slots take word cutting, trimming,
 * case folding and substring finding one at a time, then the order of the walk, an empty result
 * and very deep nesting. Much of the folding work compares different routes to the same letter, by
 * byte, by character and in blocks, because a name must be found however its text is stored.
 */
#include "model/CodePage1251.h"
#include "model/RcpBook.h"
#include "recipeview/RecipeRendering.h"
#include "search/CaseFolding.h"
#include "search/RecipeMatcher.h"
#include "search/RecipeSearch.h"
#include "search/SearchCriteria.h"
#include "search/TextFinder.h"

#include <QtTest>

namespace {

// The texts are UTF-8 literals that passes turns into QString. Names the code page can not hold,
// such as "Gőz", are there on purpose, to reach the wide text path.
struct FixtureRecipe {
    const char* name;
    const char* ingredients;
    const char* method;
    const char* notes;
    qint16 rating;
};

// The collection every matcher row searches, in this order.
const FixtureRecipe kRecipes[] = {
    {"Борщ", "свёкла, капуста", "варить", "", 2},
    {"Суп гороховый", "горох", "замочить", "", 1},
    {"Грибной суп", "грибы, лук", "обжарить лук", "Постный", 0},
    {"Red wine sauce", "red  wine", "reduce", "", -1},
    {"Mulled wine", "red\r\nwine, spices", "heat", "", -2},
    {"ЁЖИК в тумане", "ёжик", "", "", 0},
    {"Äpfel", "mehl", "backen", "", 1},
    {"BORSCHT", "beet", "boil", "СУПЕР", 2},
    {"Crème brûlée", "", "", "", 0},
    {"Gőz", "", "", "", 0},
};

// One field of a row: its text and mode.
struct FieldCriterion {
    // Left empty, the text counts as not given, so a default FieldCriterion puts no condition on
    // its field.
    QString text;
    int mode = SearchCriteria::modeAnyWord;
};

FieldCriterion Any(const QString& text) { return {text, SearchCriteria::modeAnyWord}; }
FieldCriterion All(const QString& text) { return {text, SearchCriteria::modeAllWords}; }
FieldCriterion Exact(const QString& text) { return {text, SearchCriteria::modeExact}; }

// The defaults let every recipe through: no texts, and a threshold equal to the lowest rating in
// the fixture, -2.
struct Row {
    FieldCriterion name, ingredients, method, notes;
    bool bMatchAll = false;
    bool bMatchCase = false;
    qint16 nMinRating = -2;
};

// Fields left out at the end stay empty and so are not searched; {} skips one in the middle.
Row Fields(FieldCriterion name, FieldCriterion ingredients = {}, FieldCriterion method = {},
           FieldCriterion notes = {})
{
    Row row;
    row.name = name;
    row.ingredients = ingredients;
    row.method = method;
    row.notes = notes;
    return row;
}

} // namespace

// Lets QTest keep a Row in a data column. It has to stand at global scope and before the first
// addColumn<Row> or QFETCH of the type.
Q_DECLARE_METATYPE(Row)

class TestSearchMatcher : public QObject
{
    Q_OBJECT
private slots:
    void passes_data();
    void passes();
    void words_data();
    void words();
    void trimming_data();
    void trimming();
    void lowerFollowsTheCodePage();
    void shownNamesFindTheirRecipes();
    void lowerLongTextsAsOneCharacterAtATime();
    void finderAtEveryPlace();
    void chaptersBeforeRecipesAndStableSort();
    void nothingFoundGivesNoResults();
    void searchesAnyDepth();
};

void TestSearchMatcher::passes_data()
{
    QTest::addColumn<Row>("row");
    QTest::addColumn<QString>("found");

    const QString all =
        "Борщ,Суп гороховый,Грибной суп,Red wine sauce,Mulled wine,ЁЖИК в тумане,Äpfel,BORSCHT,Crème brûlée,Gőz";
    Row row;
    QTest::newRow("nothing given finds every recipe") << row << all;
    row.bMatchAll = true;
    QTest::newRow("nothing given, match all") << row << all;
    // One below the lowest rating; it must act like -2 and not be treated as an error.
    row.nMinRating = -3;
    QTest::newRow("threshold below -2 makes no rating test") << row << all;

    // With no text given the rating is the only condition, so both values of match all must give
    // the same list.
    for (bool bMatchAll : {false, true}) {
        Row rated;
        rated.bMatchAll = bMatchAll;
        rated.nMinRating = 1;
        QTest::addRow("only rating +1, match all %d", bMatchAll) << rated << "Борщ,Суп гороховый,Äpfel,BORSCHT";
        rated.nMinRating = 2;
        QTest::addRow("only rating +2, match all %d", bMatchAll) << rated << "Борщ,BORSCHT";
        rated.nMinRating = -1;
        // Only "Mulled wine" is rated -2. The comma is removed with the name, so the expected list
        // keeps single separators.
        QTest::addRow("only rating -1, match all %d", bMatchAll) << rated << QString(all).remove(",Mulled wine");
    }

    QTest::newRow("two words, any: the second alone is enough")
        << Fields(Any("гороховый грибной")) << "Суп гороховый,Грибной суп";
    QTest::newRow("two words, all: both are needed") << Fields(All("грибной гороховый")) << "";
    QTest::newRow("two words, all, in any order") << Fields(All("гороховый суп")) << "Суп гороховый";
    QTest::newRow("a word inside a longer word") << Fields(Any("ороХ")) << "Суп гороховый";
    // The ingredients hold "red  wine" with two spaces and "red\r\nwine", neither of which
    // contains the phrase with its single space. The same text in any-word mode, two rows down,
    // finds both.
    QTest::newRow("exact phrase against two spaces and a line break")
        << Fields({}, Exact("red wine")) << "";
    QTest::newRow("exact phrase found") << Fields(Exact("RED WINE")) << "Red wine sauce";
    QTest::newRow("the same words, any, found apart")
        << Fields({}, Any("red wine")) << "Red wine sauce,Mulled wine";
    QTest::newRow("Cyrillic capitals find small letters") << Fields(Any("БОРЩ")) << "Борщ";
    QTest::newRow("Latin small letters find capitals") << Fields(Any("borscht")) << "BORSCHT";
    QTest::newRow("Ё is lowered to ё") << Fields(Any("ёжик")) << "ЁЖИК в тумане";
    QTest::newRow("Ё is not Е") << Fields(Any("ежик")) << "";
    // Letters the code page does not hold live in wide texts only.
    QTest::newRow("Ä found by ä") << Fields(Any("äpfel")) << "Äpfel";
    QTest::newRow("È finds è") << Fields(Any("CRÈME")) << "Crème brûlée";
    QTest::newRow("Ő finds ő") << Fields(Any("GŐZ")) << "Gőz";
    QTest::newRow("a wide name in capitals, exact") << Fields(Exact("CRÈME BRÛLÉE")) << "Crème brûlée";

    // The row is reused below with a new name each time, and bMatchCase stays set for all of them.
    Row matchCase = Fields(Any("борщ"));
    matchCase.bMatchCase = true;
    QTest::newRow("match case: small letters miss capitals") << matchCase << "";
    matchCase.name = Any("Борщ");
    QTest::newRow("match case: same capitals found") << matchCase << "Борщ";
    matchCase.name = Exact("red wine");
    QTest::newRow("match case: exact phrase") << matchCase << "";
    matchCase.name = Any("CRÈME");
    QTest::newRow("match case: wide capitals miss small letters") << matchCase << "";

    // The name needs both words, which only "Суп гороховый" has; the ingredients need one of two,
    // which only "Грибной суп" has. Either field is enough here, while match all leaves nothing.
    Row mixed = Fields(All("суп гороховый"), Any("грибы лук"));
    QTest::newRow("mixed modes, any field") << mixed << "Суп гороховый,Грибной суп";
    mixed.bMatchAll = true;
    QTest::newRow("mixed modes, all fields") << mixed << "";
    // Both soups fit by name, but "лук" stands only in the method of "Грибной суп".
    Row twoFields = Fields(Any("суп"), {}, Any("лук"));
    twoFields.bMatchAll = true;
    QTest::newRow("all fields must match") << twoFields << "Грибной суп";
    twoFields.bMatchAll = false;
    QTest::newRow("one field is enough") << twoFields << "Суп гороховый,Грибной суп";
    // The rating is a gate of its own: "Грибной суп" is rated 0 and drops out although one
    // matching field is enough in this row.
    twoFields.nMinRating = 1;
    QTest::newRow("a matching field does not pass a failed rating") << twoFields << "Суп гороховый";
    QTest::newRow("notes are searched too") << Fields({}, {}, {}, Any("супер постный")) << "Грибной суп,BORSCHT";

    // The second space would yield an empty word, and an empty text is contained in every name.
    QTest::newRow("two spaces make no empty word that matches everything")
        << Fields(Any("борщ  xyz")) << "Борщ";
    QTest::newRow("tabs at the start of a word are dropped") << Fields(Any("xyz \tборщ")) << "Борщ";
    // The first word keeps its tab and becomes "борщ\t", which no name holds, and "xyz" is in none
    // either.
    QTest::newRow("tabs at the end of a word are kept") << Fields(Any("борщ\t xyz")) << "";
    QTest::newRow("spaces around the text do not count") << Fields(Exact("  red wine \t")) << "Red wine sauce";
}

// Copies a row into the criteria, builds the fixture book, searches it and joins the found names.
// The book is new for each row, so no row sees changes left by another.
void TestSearchMatcher::passes()
{
    QFETCH(Row, row);
    QFETCH(QString, found);

    SearchCriteria crit;
    // Trims the texts and sets the flags that say which fields were given; the modes are plain
    // fields and are set one by one.
    crit.SetTexts(row.name.text, row.ingredients.text, row.method.text, row.notes.text);
    crit.m_nNameMode = row.name.mode;
    crit.m_nIngredientsMode = row.ingredients.mode;
    crit.m_nMethodMode = row.method.mode;
    crit.m_nNotesMode = row.notes.mode;
    crit.m_bMatchAll = row.bMatchAll;
    crit.m_bMatchCase = row.bMatchCase;
    crit.m_nMinRating = row.nMinRating;
    // Sorting is off so that the names come in fixture order, the order the rows are written in.
    crit.m_bSortResults = false;

    RcpBookNode book;
    for (const FixtureRecipe& r : kRecipes) {
        RecipeNode* recipe = book.m_recipes.InsertNew(nullptr, false);
        recipe->m_strName = QString::fromUtf8(r.name);
        recipe->m_strIngredients = QString::fromUtf8(r.ingredients);
        recipe->m_strMethod = QString::fromUtf8(r.method);
        recipe->m_strNotes = QString::fromUtf8(r.notes);
        recipe->m_nRating = r.rating;
    }

    RecipeSearch search(crit, QStringLiteral("SearchResults"));
    search.SearchBook(book);
    const std::unique_ptr<RcpBookNode> results = search.TakeResults();
    QStringList names;
    // TakeResults returns null when nothing was found, hence the test before the list is read.
    for (const RecipeNode* r = results ? results->m_recipes.m_pHead : nullptr; r; r = r->m_pNext)
        names << r->m_strName;
    QCOMPARE(names.join(','), found);
    // The search writes the count into the criteria it was given, so crit has to outlive search.
    QCOMPARE(crit.m_nFound, qint32(names.size()));
}

void TestSearchMatcher::words_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("one word") << "суп" << QStringList{"суп"};
    QTest::newRow("cut at spaces") << "a bb ccc" << QStringList{"a", "bb", "ccc"};
    QTest::newRow("not at tabs or line breaks") << "a\tb c\r\nd" << QStringList{"a\tb", "c\r\nd"};
    // The cut is at the space only. The other blanks then lead the second word and are stripped
    // from it.
    QTest::newRow("leading blanks of a word go") << "a \t\n\v\f\rb" << QStringList{"a", "b"};
    QTest::newRow("trailing blanks of a word stay") << "a\t b" << QStringList{"a\t", "b"};
    // Between the last two spaces stands a lone tab. Stripped of leading blanks it is empty, so it
    // is dropped like the gap between two spaces.
    QTest::newRow("empty words are left out") << "a  b \t c" << QStringList{"a", "b", "c"};
    QTest::newRow("no-break space is no cut") << QString("a\u00A0b") << QStringList{QString("a\u00A0b")};
}

void TestSearchMatcher::words()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    // Words gets the raw text here, without the trimming that SetTexts does before a real search.
    QCOMPARE(RecipeMatcher::Words(text), words);
}

void TestSearchMatcher::trimming_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("trimmed");
    QTest::newRow("spaces") << "  суп  " << "суп";
    QTest::newRow("tabs and line breaks") << "\t\r\n\v\fсуп \r\n" << "суп";
    QTest::newRow("inner blanks stay") << " a \t b " << "a \t b";
    QTest::newRow("blanks only") << " \t " << "";
    // Only the ordinary blanks count, as in words_data; a no-break space is part of the text.
    QTest::newRow("no-break space stays") << QString("\u00A0a\u00A0") << QString("\u00A0a\u00A0");
}

void TestSearchMatcher::trimming()
{
    QFETCH(QString, text);
    QFETCH(QString, trimmed);
    SearchCriteria crit;
    // Name and method get the same text, ingredients a null one and notes a fixed one, so a flag
    // set for the wrong field shows up.
    crit.SetTexts(text, QString(), text, QStringLiteral("x"));
    QCOMPARE(crit.m_strNameText, trimmed);
    QCOMPARE(crit.m_strMethodText, trimmed);
    QCOMPARE(crit.m_bNameGiven, !trimmed.isEmpty());
    QCOMPARE(crit.m_bMethodGiven, !trimmed.isEmpty());
    QVERIFY(!crit.m_bIngredientsGiven);
    QVERIFY(crit.m_bNotesGiven);
}

void TestSearchMatcher::lowerFollowsTheCodePage()
{
    // The capitals of code page 1251 and their small letters, by byte.
    QByteArray capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Runs parallel to capitals: the byte at a position here is the small letter of the byte at
    // that position there. Both must grow together.
    QByteArray smalls = "abcdefghijklmnopqrstuvwxyz";
    const unsigned char pairs[][2] = {
        {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D}, {0x8E, 0x9E}, {0x8F, 0x9F},
        {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4}, {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3},
        {0xBD, 0xBE},
    };
    for (const auto& pair : pairs) {
        capitals += char(pair[0]);
        smalls += char(pair[1]);
    }
    // The Cyrillic capitals lie in one run with their small letters 32 places on, so 0xC0 pairs
    // with 0xE0 and 0xDF with 0xFF.
    for (int byte = 0xC0; byte < 0xE0; ++byte) {
        capitals += char(byte);
        smalls += char(byte + 0x20);
    }

    for (int byte = 0; byte < 256; ++byte) {
        const char16_t ch = CodePage1251::ToUnicode(static_cast<unsigned char>(byte));
        // A byte that is no capital is not found and must come back unchanged. "A" is at 0, so it
        // is expected to become the "a" at 0 in smalls.
        const qsizetype at = capitals.indexOf(char(byte));
        const char16_t expected = at >= 0 ? CodePage1251::ToUnicode(static_cast<unsigned char>(smalls.at(at))) : ch;
        QVERIFY2(CaseFolding::Lower(ch) == expected, qPrintable(QString::number(byte, 16)));
        // The byte table lowers the same, in place too.
        char lowered = char(byte);
        // Source and target are the same byte, which checks lowering in place.
        CaseFolding::LowerBytesInto(&lowered, 1, &lowered);
        QVERIFY2(CodePage1251::ToUnicode(static_cast<unsigned char>(lowered)) == expected,
                 qPrintable(QString::number(byte, 16)));
    }
    // An 8-bit name is searched in its bytes, a wide one by characters: both
    // find each letter of the page, in either case, and nothing else.
    for (const bool wide : {false, true}) {
        for (int byte = 1; byte < 256; ++byte) {
            const QString letter(QChar(CodePage1251::ToUnicode(static_cast<unsigned char>(byte))));
            RecipeNode recipe;
            // The page has no "ü", so that prefix forces wide storage, while "- " keeps the name
            // 8-bit. The next line makes sure both paths are really taken.
            recipe.m_strName = (wide ? QString::fromUtf8("ü ") : QString("- ")) + letter + " -";
            QCOMPARE(recipe.m_strName.IsWide(), wide);
            for (const QString& needle : {letter, letter.toUpper(), CaseFolding::Lower(letter)}) {
                // The fields are filled directly, not by SetTexts, which would trim a needle such
                // as a tab down to nothing.
                SearchCriteria crit;
                crit.m_bNameGiven = true;
                crit.m_strNameText = needle;
                crit.m_nNameMode = SearchCriteria::modeExact;
                RecipeMatcher matcher(crit);
                // Worked out by lowering both texts instead of being fixed at true. The matcher
                // must agree with CaseFolding even where a needle made by toUpper does not lower
                // back to the letter in the name.
                const bool expected = CaseFolding::Lower(recipe.m_strName.ToString()).contains(CaseFolding::Lower(needle));
                QVERIFY2(matcher.Passes(recipe) == expected, qPrintable(QString::number(byte, 16) + " " + needle));
            }
        }
    }
    // Capitals the page does not hold are lowered as well, Cyrillic, Latin
    // and the others alike; a small letter that shows as a capital of
    // another becomes that capital's small letter.
    const char16_t lowered[][2] = {
        {u'\u0400', u'\u0450'}, {u'\u040D', u'\u045D'}, {u'\u04E8', u'\u04E9'}, {u'\u00C4', u'\u00E4'},
        {u'\u00C8', u'\u00E8'}, {u'\u0150', u'\u0151'}, {u'\u0391', u'\u03B1'}, {u'\u1E9E', u'\u00DF'},
        {u'\uFF21', u'\uFF41'}, {u'\u03C2', u'\u03C3'}, {u'\u017F', u's'},      {u'\u0131', u'i'},
        {u'\u0130', u'i'},      {u'\u01C5', u'\u01C6'}, {u'\u00B5', u'\u00B5'}, {u'\u00DF', u'\u00DF'},
    };
    // The last two pairs expect no change. U+1E9E lowers to U+00DF, and U+00DF itself stays.
    for (const auto& pair : lowered)
        QVERIFY2(CaseFolding::Lower(pair[0]) == pair[1], qPrintable(QString::number(pair[0], 16)));
}

void TestSearchMatcher::shownNamesFindTheirRecipes()
{
    // Every letter that has a case, alone in a name kept 8-bit where the page
    // holds it and in a wide one: the name in the recipe pane's capitals,
    // searched as shown, finds the recipe, and so does the name in small
    // letters.
    QStringList missed;
    // Walks all of Unicode, so letters beyond the basic plane are covered too; fromUcs4 turns
    // those into surrogate pairs.
    for (char32_t ch = 0; ch <= 0x10FFFF; ++ch) {
        // A surrogate is no letter by itself, and a character equal to both its upper and lower
        // form has no case to test.
        if (QChar::category(ch) == QChar::Other_Surrogate
            || (QChar::toUpper(ch) == ch && QChar::toLower(ch) == ch))
            continue;
        const QString letter = QString::fromUcs4(&ch, 1);
        // U+0151 is not in the page and makes the name wide whatever the letter. With "a " the
        // letter itself decides how the name is stored.
        for (const QString& prefix : {QStringLiteral("a "), QStringLiteral("\u0151 ")}) {
            RecipeNode recipe;
            recipe.m_strName = prefix + letter + QStringLiteral(" z");
            for (const QString& needle : {RecipeRendering::UpperCaseName(recipe.m_strName.ToString()),
                                          CaseFolding::Lower(recipe.m_strName.ToString())}) {
                SearchCriteria crit;
                crit.m_bNameGiven = true;
                crit.m_strNameText = needle;
                crit.m_nNameMode = SearchCriteria::modeExact;
                if (!RecipeMatcher(crit).Passes(recipe))
                    missed << QString::number(ch, 16) + u':' + needle;
            }
        }
    }
    // Misses are collected rather than stopping at the first, and up to 20 are shown, so one run
    // reveals which group of letters is affected.
    QVERIFY2(missed.isEmpty(), qPrintable(missed.mid(0, 20).join(QStringLiteral(", "))));
}

void TestSearchMatcher::lowerLongTextsAsOneCharacterAtATime()
{
    // Long texts are lowered in blocks; each special letter at each place in
    // a block must come out as it does alone.
    const QString specials = QStringLiteral("ЁЂЃЄЅІЇЈЉЊЋЌЎЏҐAZ@[АЯЀЍÄÈŐΣςıѠ\u0430\u044F\u0450\u045F\u007F\u0080");
    const QString filler = QStringLiteral("Щи ИЗ КАПУСТЫ ");
    for (const QChar special : specials) {
        // The filler is 14 characters long and is used twice, so each text has 29 characters and
        // the special letter takes each of its first 20 places.
        for (int at = 0; at < 20; ++at) {
            QString text = filler + filler;
            text.insert(at, special);
            QString expected;
            // The one-character function, checked against the code page above, serves as the
            // reference for the block version.
            for (const QChar ch : text)
                expected += QChar(CaseFolding::Lower(ch.unicode()));
            QCOMPARE(CaseFolding::Lower(text), expected);
        }
    }
    // A letter outside the basic plane is a pair of surrogates, lowered as
    // one letter wherever the pair falls, across two blocks too, and in
    // place; a lone surrogate stays as it is.
    const QString capital = QStringLiteral("\U00010400"), small = QStringLiteral("\U00010428");
    // The first half of the pair that encodes U+10400, so it looks like the start of a real
    // letter.
    const QString lone = QString(QChar(0xD801));
    for (int at = 0; at < 20; ++at) {
        // The filler is lowered beforehand, which leaves the inserted capital as the only thing
        // that may change.
        QString text = (filler + filler).toLower();
        QString expected = text;
        text.insert(at, capital);
        expected.insert(at, small);
        QCOMPARE(CaseFolding::Lower(text), expected);
        // The insert gave text a buffer of its own, so both pointers lead to the same characters
        // and the lowering is done in place.
        CaseFolding::LowerInto(reinterpret_cast<const char16_t*>(text.utf16()), text.size(),
                               reinterpret_cast<char16_t*>(text.data()));
        QCOMPARE(text, expected);
        // The lone half lands just before the pair, so three surrogates stand in a row. They must
        // not be paired from the first one on.
        text.insert(at, lone);
        expected.insert(at, lone);
        QCOMPARE(CaseFolding::Lower(text), expected);
        QCOMPARE(CaseFolding::Lower(lone + filler), lone + CaseFolding::Lower(filler));
    }
}

void TestSearchMatcher::finderAtEveryPlace()
{
    // Every length of text and place of the word, around the blocks in which
    // texts are scanned.
    const QString word = QStringLiteral("щуп");
    for (int n = 0; n < 40; ++n) {
        const QString text(n, QLatin1Char('x'));
        QVERIFY(!TextFinder::Contains(text, word));
        // An empty word is found in any text, the empty one of n = 0 included.
        QVERIFY(TextFinder::Contains(text, QString()));
        // Runs up to the last place where the word still fits: none for n below 3, one for n = 3,
        // and places 0 to 36 for n = 39.
        for (int at = 0; at + word.size() <= n; ++at) {
            QString withWord = text;
            // Replaces as many characters as it puts in, so the text keeps its length n.
            withWord.replace(at, word.size(), word);
            QVERIFY2(TextFinder::Contains(withWord, word), qPrintable(QStringLiteral("%1 at %2").arg(n).arg(at)));
            QVERIFY(TextFinder::Contains(withWord, QStringLiteral("щ")));
            // First and last letters agree, the middle does not.
            withWord[at + 1] = QLatin1Char('y');
            // Comparing only the two ends of the word would report a match here.
            QVERIFY(!TextFinder::Contains(withWord, word));
        }
    }
    // The text is a beginning of the word but shorter than it, so the comparison must not run past
    // its end.
    QVERIFY(!TextFinder::Contains(QStringLiteral("щу"), word));
    // Each earlier place agrees in four letters and fails at the fifth. The finder must move on by
    // one place and not skip over the real match at the end.
    QVERIFY(TextFinder::Contains(QStringLiteral("ааааааааааааааааааааааааааааб"), QStringLiteral("ааааб")));
}

void TestSearchMatcher::chaptersBeforeRecipesAndStableSort()
{
    RcpBookList books;
    auto addBook = [](RcpBookList& list, const char* name) {
        RcpBookNode* book = list.InsertNew(nullptr, false);
        book->m_strName = QString::fromUtf8(name);
        return book;
    };
    // The rating also serves as a label: it tells "Борщ" and "борщ" apart once sorting treats them
    // as equal.
    auto addRecipe = [](RcpBook& book, const char* name, qint16 rating) {
        RecipeNode* recipe = book.m_recipes.InsertNew(nullptr, false);
        recipe->m_strName = QString::fromUtf8(name);
        recipe->m_nRating = rating;
    };
    RcpBookNode* soups = addBook(books, "Супы");
    addRecipe(*soups, "Щи", 0);
    addRecipe(*soups, "Борщ", 2);
    // Added after the book's own recipes, and given a chapter of its own below, so the expected
    // order can not come from the order of insertion.
    RcpBookNode* cold = addBook(soups->m_chapters, "Холодные");
    addRecipe(*cold, "Свекольник", 0);
    addRecipe(*addBook(cold->m_chapters, "Летние"), "Окрошка", 0);
    addRecipe(*addBook(soups->m_chapters, "Горячие"), "борщ", 1);
    addRecipe(*addBook(books, "Десерты"), "Блины", 0);

    // No text or rating is set, so all six recipes are found and the runs differ only in their
    // order. That is also why results is used without a null test.
    auto run = [&books](bool bSort) {
        SearchCriteria crit;
        crit.m_bSortResults = bSort;
        RecipeSearch search(crit, QStringLiteral("SearchResults"));
        search.SearchBooks(books);
        const std::unique_ptr<RcpBookNode> results = search.TakeResults();
        QStringList found;
        for (const RecipeNode* r = results->m_recipes.m_pHead; r; r = r->m_pNext)
            found << r->m_strName + ':' + QString::number(r->m_nRating);
        return QStringList{results->m_strName, QString::number(crit.m_nFound), found.join(',')};
    };
    // The deepest chapter comes first, then its parent, then the next chapter, and a book's own
    // recipes last: "Летние", "Холодные", "Горячие", "Супы", and then the next book, "Десерты".
    QCOMPARE(run(false), (QStringList{"SearchResults", "6", "Окрошка:0,Свекольник:0,борщ:1,Щи:0,Борщ:2,Блины:0"}));
    // Case is ignored, so "борщ" and "Борщ" are equal and keep the order of the walk, in which the
    // chapter's recipe rated 1 came before the book's own rated 2.
    QCOMPARE(run(true), (QStringList{"SearchResults", "6", "Блины:0,борщ:1,Борщ:2,Окрошка:0,Свекольник:0,Щи:0"}));
    // The searched collection is left as it was.
    QCOMPARE(soups->m_recipes.m_pHead->m_strName, QStringLiteral("Щи"));
    QCOMPARE(soups->m_chapters.m_nCount, 2);
}

void TestSearchMatcher::nothingFoundGivesNoResults()
{
    RcpBookNode book;
    book.m_recipes.InsertNew(nullptr, false)->m_strName = QStringLiteral("Щи");
    SearchCriteria crit;
    // A leftover count from an earlier search; the new one must set it to 0 and not add to it or
    // leave it.
    crit.m_nFound = 7;
    crit.SetTexts(QStringLiteral("борщ"), {}, {}, {});
    RecipeSearch search(crit, QStringLiteral("SearchResults"));
    search.SearchBook(book);
    // Null rather than an empty book, so callers have to test the pointer before using it.
    QVERIFY(!search.TakeResults());
    QCOMPARE(crit.m_nFound, 0);
}

// Files may nest chapters hundreds of thousands deep; the walk must not
// run out of stack, and the deepest recipes still come first.
void TestSearchMatcher::searchesAnyDepth()
{
    RcpBookList books;
    RcpBookNode* book = books.InsertNew(nullptr, false);
    book->m_recipes.InsertNew(nullptr, false)->m_strName = QStringLiteral("top");
    RcpBook* inner = book;
    // Each step adds one chapter inside the last, giving a single chain of 300000 empty chapters
    // between the two recipes.
    for (int level = 0; level < 300000; ++level)
        inner = inner->m_chapters.InsertNew(nullptr, false);
    inner->m_recipes.InsertNew(nullptr, false)->m_strName = QStringLiteral("bottom");

    SearchCriteria crit;
    crit.m_bSortResults = false;
    RecipeSearch search(crit, QStringLiteral("SearchResults"));
    search.SearchBooks(books);
    const std::unique_ptr<RcpBookNode> results = search.TakeResults();
    // Checked before the list is read, so a failed search ends the slot instead of following a
    // null pointer.
    QVERIFY(results);
    QCOMPARE(crit.m_nFound, 2);
    // "bottom" was added last and lies deepest, yet must come before "top", since chapters are
    // finished before the recipes of the book around them.
    QCOMPARE(results->m_recipes.m_pHead->m_strName, QStringLiteral("bottom"));
    QCOMPARE(results->m_recipes.m_pHead->m_pNext->m_strName, QStringLiteral("top"));
}

QTEST_GUILESS_MAIN(TestSearchMatcher)
#include "tst_search_matcher.moc"
