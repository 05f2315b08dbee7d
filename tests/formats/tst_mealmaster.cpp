/*
 * Tests how recipes get in and out of Meal-Master text and JSON: reading, encoding guesses, format
 * detection, layout and whole round trips. The small helpers build format lines in exact columns,
 * and the reader runs either directly through ReadText, which turns its callbacks into flat
 * strings, or through FileImport, which fills a book tree. Round trips generate a fixed
 * collection, export it to a temporary file, import that into one new book and compare flattened
 * forms of both trees. Most tests take their rows from the slot of the same name ending in _data,
 * and the row's columns must match what the test fetches by name and type.
 */
#include "model/ModelFixtures.h"

#include "formats/CodePage.h"
#include "formats/EncodingGuess.h"
#include "formats/ExtrasText.h"
#include "formats/FileImport.h"
#include "formats/JsonExport.h"
#include "formats/MealMasterExport.h"
#include "formats/MealMasterReader.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// An ingredient in the columns: amount 1-7, unit 9-10, text from 12.
QString Ing(const QString& amount, const QString& unit, const QString& text)
{
    // The padding adds up to 7 + 1 + 2 + 1 = 11 characters, so the text starts at column 12.
    // Ing("1 1/2", "c", "Flour") gives two spaces, "1 1/2 c  Flour"; with amount and unit empty,
    // 11 spaces precede the text, which is how continuation lines are made. Neither justify call
    // truncates, so an amount over 7 characters or a unit over 2 would push the text out of its
    // column.
    return amount.rightJustified(7) + u' ' + unit.leftJustified(2) + u' ' + text;
}

// Two ingredients on a line, the second from column (0-based) at.
QString TwoColumns(const QString& left, const QString& right, int at = 40)
{
    // leftJustified pads but does not cut: a left part longer than at would move the right one
    // along instead of being overwritten.
    return left.leftJustified(at) + right;
}

// The last line gets its line end too, so a closing MMMMM is a complete line and not one cut by
// the end of the data.
QString Mmf(const QStringList& lines)
{
    return lines.join(u'\n') + u'\n';
}

// What the reader delivered, flattened for comparison. The first three lists grow together, one
// entry per recipe, so the same index means the same recipe; inside an entry '|' separates
// ingredients or paragraphs. A recipe without a method still has its entry, an empty string.
struct ReadResult {
    QStringList recipes;   // "title|categories|yield" per recipe
    QStringList ingredients;
    QStringList method;
    QStringList problems;  // "LINE: why"
};

// Runs the reader alone, without the encoding guess or the building of a book tree. The encoding
// must be a name CodePage knows, since the page is dereferenced unchecked. Both callbacks write
// into the local result, which outlives the reader's only run.
ReadResult ReadText(const QByteArray& bytes, const QString& encoding = QStringLiteral("utf-8"))
{
    ReadResult result;
    const auto page = CodePage::Named(encoding);
    MealMasterReader reader(
        *page,
        [&](MealMasterRecipe& recipe) {
            result.recipes.append(recipe.title + u'|' + recipe.categories.join(u',') + u'|' + recipe.yield);
            result.ingredients.append(recipe.ingredients.join(u'|'));
            result.method.append(recipe.method.join(u'|'));
        },
        [&](qint64 line, const QString& why) { result.problems.append(QString::number(line) + QStringLiteral(": ") + why); });
    QBuffer buffer;
    // The data has to be set before the buffer is opened; QBuffer ignores setData while it is
    // open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    reader.ReadAll(buffer);
    return result;
}

// The check macros return from this helper only, so after a failure the calling test is marked
// failed but still goes on. The file is closed when the function ends, so its bytes are on disk
// before a caller reads it.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Texts compared whitespace aside.
QString Squeezed(const QString& text)
{
    // Line breaks count as whitespace too, so a long line that the export wrapped and the import
    // joined again compares equal: both "a b" and "a\r\nb" become "ab".
    QString out;
    for (const QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

// Every recipe of a book in the tree's order (its chapters, then its own
// recipes), with what a round trip must keep.
void AddContents(const RcpBook& book, bool everything, QStringList& out)
{
    // Names of books and chapters are left out, and chapters come before a book's own recipes at
    // each depth. So a list of books and a single book holding those books as chapters flatten to
    // the same sequence, which is what an import into one new book produces.
    for (const RcpBookNode* c = book.m_chapters.m_pHead; c; c = c->m_pNext)
        AddContents(*c, everything, out);
    for (const RecipeNode* r = book.m_recipes.m_pHead; r; r = r->m_pNext) {
        QString line = Squeezed(r->m_strName) + u'|' + Squeezed(r->m_strIngredients) + u'|' + Squeezed(r->m_strMethod);
        // Notes and ratings are compared exactly here, not squeezed, so their line ends and blank
        // lines must survive as well.
        if (everything) {
            line += u'|' + r->m_strNotes + u'|' + QString::number(r->m_nRating);
            // A recipe without extras gets a shorter entry, so the comparison also notices extras
            // that appear or vanish, not only changed values in them.
            if (const RcpRecipeExtras* extras = r->GetExtras())
                line += u'|' + extras->m_tags.join(u',') + u'|'
                    + ExtrasText::Servings(extras->m_dServings, extras->m_strServingsUnit) + u'|' + extras->m_strSource
                    + QStringLiteral("|%1/%2/%3").arg(extras->m_nPrepMinutes).arg(extras->m_nCookMinutes).arg(extras->m_nTotalMinutes);
        }
        out.append(line);
    }
}

QStringList Contents(const RcpBookList& books, bool everything)
{
    QStringList out;
    for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
        AddContents(*book, everything, out);
    return out;
}

// Each recipe's rating, servings (its own, or a notes line's), its tags but
// those an export wrote for its books and chapters ("Книга 7", "Глава 9"),
// and its notes a line at a time with their spacing tidied.
void AddNotes(const RcpBook& book, QStringList& out)
{
    for (const RcpBookNode* c = book.m_chapters.m_pHead; c; c = c->m_pNext)
        AddNotes(*c, out);
    for (const RecipeNode* r = book.m_recipes.m_pHead; r; r = r->m_pNext) {
        const RcpRecipeExtras* extras = r->GetExtras();
        // The record's own servings win. Only when they give an empty text does the first "Выход:
        // " line of the notes stand in for them, so a recipe that had its servings in the notes
        // before an export equals one that has them in its extras afterwards.
        QString servings = extras ? ExtrasText::Servings(extras->m_dServings, extras->m_strServingsUnit) : QString();
        QStringList tags = extras ? extras->m_tags : QStringList();
        QStringList lines;
        // The notes use CR LF, so splitting at LF leaves a CR on the lines; simplified() drops it
        // along with extra spaces.
        for (const QString& line : r->m_strNotes.ToString().split(u'\n')) {
            // "Выход: " is 7 characters long, hence mid(7). Once servings are known, further lines
            // of this kind stay notes.
            if (line.startsWith(QStringLiteral("Выход: ")) && servings.isEmpty())
                servings = line.mid(7).simplified();
            else if (!line.simplified().isEmpty())
                lines.append(line.simplified());
        }
        tags.removeIf([](const QString& tag) { return tag.startsWith("Книга ") || tag.startsWith("Глава "); });
        // Prepending in this order puts the rating first, then servings, tags and the notes lines.
        // A recipe rated -1 with "Выход: 2 порции" and no tags starts "-1|2 порции||", the empty
        // field keeping the place of the tags.
        lines.prepend(tags.join(u','));
        lines.prepend(servings);
        lines.prepend(QString::number(r->m_nRating));
        out.append(lines.join(u'|'));
    }
}

QStringList Notes(const RcpBookList& books)
{
    QStringList out;
    for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext)
        AddNotes(*book, out);
    return out;
}

// A collection of the shapes a user's has: Cyrillic and Latin, amounts and
// units, long lines, lines that start with a dash or look like the format's
// own marks, several paragraphs of method.
void Generate(RcpBookList& books, int recipes, bool beyond1251)
{
    // The fixed seed makes the same collection on each run, so a failure can be repeated. Adding
    // or reordering calls to phrase changes the text of what follows.
    QRandomGenerator random(7);
    const QStringList words = {"мука", "сахар", "соль", "молоко", "яйца", "масло", "Flour", "sugar", "butter",
                               "вода", "лук", "морковь", "MMMMM", "-----", "Title:", "1/2", "ст.л."};
    const auto phrase = [&](int n) {
        QStringList parts;
        for (int i = 0; i < n; ++i)
            parts.append(words.at(random.bounded(words.size())));
        return parts.join(u' ');
    };
    RcpBookNode* book = nullptr;
    RcpBookNode* chapter = nullptr;
    // Recipe 0 starts both a book and a chapter, so neither pointer is null when used. The chapter
    // pointer outlives a change of book: recipe 7 opens "Книга 7", but goes into "Глава 6" of
    // "Книга 0", because the next chapter starts only at 9.
    for (int i = 0; i < recipes; ++i) {
        if (i % 7 == 0)
            book = AddBook(books, QStringLiteral("Книга %1").arg(i));
        if (i % 3 == 0) {
            chapter = book->m_chapters.InsertNew(nullptr, false);
            chapter->m_strName = QStringLiteral("Глава %1").arg(i);
        }
        // Recipes whose number divides by 5 go straight into the book and the others into the
        // current chapter, so both places are covered. Recipe 0 is therefore not in "Глава 0",
        // whose first recipe is number 1.
        RecipeNode* recipe = AddRecipe(i % 5 == 0 ? static_cast<RcpBook&>(*book) : *chapter,
                                       QStringLiteral("Рецепт %1 ").arg(i) + phrase(3));
        // The 25-word entry is meant to exceed one line and need continuation lines, and the one
        // starting with "- " must not be mistaken for such a line when read back.
        QStringList ingredients = {"200 г " + phrase(1), "1 1/2 ст " + phrase(2), phrase(25), "- " + phrase(2),
                                   QString::number(i) + " " + phrase(1), "Соль — по вкусу"};
        // These characters include some that cp1251 lacks. They are what turns the default
        // encoding of the export to UTF-8, so they may appear only when the caller asks for them.
        if (beyond1251 && i % 4 == 0)
            ingredients.append(QStringLiteral("Crème brûlée 🍮 ½ ţ"));
        recipe->m_strIngredients = ingredients.join(QLatin1String("\r\n"));
        // Holds a long paragraph, a single line break and a blank line, so wrapping and both kinds
        // of break occur in each method.
        recipe->m_strMethod = phrase(40) + QLatin1String("\r\n") + phrase(3) + QLatin1String("\r\n\r\n") + phrase(12);
        // Servings and tags as the record keeps them, or as an import wrote
        // them into the notes before the records had them.
        if (i % 3) {
            recipe->m_strNotes = QStringLiteral("Выход: %1 порции").arg(i % 6 + 1);
        } else {
            RcpRecipeExtras extras;
            // Only numbers divisible by 3 get here, so an even one has i % 6 == 0 and always 1
            // serving with no unit, such as recipe 6. An odd one, such as recipe 3, has 1.5 "л",
            // which tests a fraction and a unit.
            extras.m_dServings = i % 2 ? 1.5 : i % 6 + 1;
            extras.m_strServingsUnit = i % 2 ? QStringLiteral("л") : QString();
            // mid(0) keeps both tags for even numbers, mid(1) only "на праздник" for odd ones.
            extras.m_tags = QStringList{"постное", "на праздник"}.mid(i % 2);
            // Only the JSON export carries these; Meal-Master has no place for them.
            extras.m_strSource = i % 2 ? QStringLiteral("https://example.org/%1").arg(i) : QString();
            extras.m_nPrepMinutes = i;
            recipe->SetExtras(std::move(extras));
        }
        // For recipes that took the extras branch the notes are still empty here, so theirs begin
        // with a line break, as recipe 3's do. Notes lists skip such blank lines, while the JSON
        // comparison needs them kept.
        if (i % 2)
            recipe->m_strNotes = recipe->m_strNotes.ToString() + QLatin1String("\r\n") + phrase(30)
                                 + QLatin1String("\r\n\r\n") + phrase(2);
        // Ratings run through -2, -1, 0, 1, 2, the whole range the reader accepts; a rating of 3
        // is read as plain text.
        recipe->m_nRating = qint16(i % 5 - 2);
    }
}

} // namespace

// Qt Test calls the private slots as tests, running a slot ending in _data first to fill the rows
// of the test it is named after. Slots are found by name, so renaming one of such a pair without
// the other separates the test from its rows.
class TestMealMaster : public QObject
{
    Q_OBJECT

private slots:
    // Each row has a text and what ReadText must make of it, in the '|' forms of ReadResult.
    // Columns of ingredients are gathered block by block: in the row "two columns further right"
    // the blank line closes the first block, so Eggs comes before Salt, although Salt stands on
    // the left and Eggs on the right.
    void reader_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("recipes");
        QTest::addColumn<QStringList>("ingredients");
        QTest::addColumn<QStringList>("method");
        QTest::addColumn<QStringList>("problems");

        const QString header = QStringLiteral("MMMMM----- Recipe via Meal-Master (tm) v8.05");
        // Lines of one paragraph are joined with a space, a blank line starts the next, and a run
        // of spaces inside an ingredient shrinks to one.
        QTest::newRow("classic") << Mmf({header, "", "      Title: Borscht", " Categories: Soups, Russian",
                                         "      Yield: 6 servings", "", Ing("1 1/2", "c", "Flour"),
                                         Ing("1", "lb", "Beets,   peeled"), "", "  Boil the beets", "  until soft.",
                                         "", "  Serve.", "", "MMMMM"})
                                 << QStringList{"Borscht|Soups,Russian|6 servings"}
                                 << QStringList{"1 1/2 c Flour|1 lb Beets, peeled"}
                                 << QStringList{"Boil the beets until soft.|Serve."} << QStringList{};
        // A recipe may open and close with dashes in place of the M's, "Servings:" fills the same
        // field as "Yield:", method lines need no indent, and an ingredient may lack both amount
        // and unit.
        QTest::newRow("Russian units, Servings, dashes header") << Mmf({"---------- Recipe via Meal-Master (tm) v8.02",
                                         "      Title: Щи", " Categories: Супы", "   Servings: 4", "",
                                         Ing("500", "г", "капусты"), Ing("2", "шт", "моркови"),
                                         Ing("1", "кч", "соли"), Ing("", "", "перец"), "",
                                         "Варить час.", "-----"})
                                 << QStringList{"Щи|Супы|4"} << QStringList{"500 г капусты|2 шт моркови|1 кч соли|перец"}
                                 << QStringList{"Варить час."} << QStringList{};
        // With no amount and no unit, a text starting with a dash continues the ingredient before
        // it: the dash is dropped and a space joins the two.
        QTest::newRow("continuation lines") << Mmf({header, "      Title: Cake", "", Ing("1", "c", "Sugar, the"),
                                         Ing("", "", "-finest you"), Ing("", "", "-can find"), Ing("2", "", "Eggs"),
                                         "", "  Mix.", "MMMMM"})
                                 << QStringList{"Cake||"} << QStringList{"1 c Sugar, the finest you can find|2 Eggs"}
                                 << QStringList{"Mix."} << QStringList{};
        // The left column is read to its end before the right one, and a continuation belongs to
        // the ingredient above it in its own column. So "-beaten" goes to the Eggs on the line
        // above, not to the Salt beside it, and "-fine" goes to the Salt.
        QTest::newRow("two columns") << Mmf({header, "      Title: Pie", "",
                                         TwoColumns(Ing("1", "c", "Flour"), Ing("2", "", "Eggs")),
                                         TwoColumns(Ing("1", "ts", "Salt"), Ing("", "", "-beaten")),
                                         TwoColumns(Ing("", "", "-fine"), Ing("3", "tb", "Milk")),
                                         Ing("1", "c", "Water"), "", "  Bake.", "MMMMM"})
                                 << QStringList{"Pie||"} << QStringList{"1 c Flour|1 ts Salt fine|1 c Water|2 Eggs beaten|3 tb Milk"}
                                 << QStringList{"Bake."} << QStringList{};
        // Other programs' second column starts a little to the right.
        QTest::newRow("two columns further right")
            << Mmf({header, "      Title: Chiles rellenos", "",
                    "      2    Chiles, calif.; roast & peel        1    Eggs; separated",
                    TwoColumns(Ing("1", "c", "Cheese, grated"), Ing("", "", "-at room heat"), 41), "",
                    TwoColumns(Ing("1/2", "ts", "Salt"), Ing("3", "tb", "Flour"), 44),
                    TwoColumns(Ing("", "", "-or less"), Ing("1", "", "Onion, 1 1/2 cm"), 44), "", "  Stuff.",
                    "MMMMM"})
            << QStringList{"Chiles rellenos||"}
            << QStringList{"2 Chiles, calif.; roast & peel|1 c Cheese, grated|1 Eggs; separated at room heat|"
                           "1/2 ts Salt or less|3 tb Flour|1 Onion, 1 1/2 cm"}
            << QStringList{"Stuff."} << QStringList{};
        // A header may have text between its dashes, as a section line has,
        // when the title follows on the very next line.
        QTest::newRow("headers of other programs")
            << Mmf({"MMMMM----------------Meal-Master recipe exported by SomeProgram-------",
                    "      Title: Pie", "", Ing("1", "c", "Flour"), "", "  Bake.", "MMMMM", "",
                    "----------Recipe Extracted from Elsewhere----------", "Title: Tart", " Categories: Desserts", "",
                    Ing("2", "", "Apples"), "-----", "-----NOT A RECIPE-----", "", "Title: nothing", "-----"})
            << QStringList{"Pie||", "Tart|Desserts|"} << QStringList{"1 c Flour", "2 Apples"}
            << QStringList{"Bake.", ""} << QStringList{};
        // A section line within a recipe leaves its bare text as an entry of its own. Before the
        // directions it lands among the ingredients; after they have begun it becomes a paragraph
        // and ends the one before, so "Roll out." and "Sprinkle sugar." stay apart.
        QTest::newRow("sections") << Mmf({header, "      Title: Tart", "",
                                         "MMMMM---------------------------CRUST----------------------------",
                                         Ing("1", "c", "Flour"), "-----FILLING-----", Ing("2", "c", "Apples"), "",
                                         "  Roll out.", "MMMMM--------------------------TOPPING--------------------",
                                         "  Sprinkle", "  sugar.", "MMMMM"})
                                 << QStringList{"Tart||"} << QStringList{"CRUST|1 c Flour|FILLING|2 c Apples"}
                                 << QStringList{"Roll out.|TOPPING|Sprinkle sugar."} << QStringList{};
        // Text outside a recipe is passed over without a problem, and a "Title:" line there starts
        // nothing without a header before it.
        QTest::newRow("several, garbage between") << Mmf({"From: someone", "Subject: recipes", "", header,
                                         "      Title: One", "", Ing("1", "", "A"), "", "  Do.", "MMMMM", "",
                                         "-- signature --", "Title: not a recipe", header, "      Title: Two", "",
                                         Ing("2", "", "B"), "", "  Do again.", "MMMMM", "trailing text"})
                                 << QStringList{"One||", "Two||"} << QStringList{"1 A", "2 B"}
                                 << QStringList{"Do.", "Do again."} << QStringList{};
        // A new header closes the open recipe, which is kept with no problem reported. Only the
        // end of the file without a closing line makes a recipe count as cut off.
        QTest::newRow("header without footer starts the next") << Mmf({header, "      Title: One", "",
                                         Ing("1", "", "A"), header, "      Title: Two", "", Ing("2", "", "B"), "MMMMM"})
                                 << QStringList{"One||", "Two||"} << QStringList{"1 A", "2 B"}
                                 << QStringList{"", ""} << QStringList{};
        QTest::newRow("broken: no title, cut off") << Mmf({header, "", Ing("1", "", "A"), "MMMMM", header,
                                         "      Title: Good", "", Ing("2", "", "B"), "MMMMM", header,
                                         "      Title: Cut", "", Ing("3", "", "C")})
                                 << QStringList{"Good||"} << QStringList{"2 B"} << QStringList{""}
                                 << QStringList{"1: recipe without a Title: line",
                                                "10: recipe cut off: the file ends before its MMMMM line"};
        QTest::newRow("long line") << Mmf({header, "      Title: Long", "", QString(100000, u'x'), "MMMMM",
                                         QString(70000, u'y'), header, "      Title: Short", "MMMMM"})
                                 << QStringList{"Short||"} << QStringList{""} << QStringList{""}
                                 << QStringList{"1: line 4 is longer than 65536 bytes",
                                                "6: line longer than 65536 bytes, passed over"};
    }

    void reader()
    {
        QFETCH(QString, text);
        const ReadResult result = ReadText(text.toUtf8());
        // QCOMPARE leaves the test at the first mismatch, so comparing problems first shows the
        // reader's own reason rather than just a missing recipe.
        QFETCH(QStringList, problems);
        QCOMPARE(result.problems, problems);
        QFETCH(QStringList, recipes);
        QCOMPARE(result.recipes, recipes);
        QFETCH(QStringList, ingredients);
        QCOMPARE(result.ingredients, ingredients);
        QFETCH(QStringList, method);
        QCOMPARE(result.method, method);
    }

    void readerNotes_data()
    {
        QTest::addColumn<QStringList>("body");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("notes");
        QTest::addColumn<int>("rating");
        // The word "Notes:" itself is dropped, paragraphs after it go to the notes, and the
        // closing rating paragraph ends up in neither text.
        QTest::newRow("notes and rating") << QStringList{"  Boil.", "", "  Notes: Serve", "  hot.", "",
                                                         "  Keeps a week.", "", "  Rating: -1"}
                                          << "Boil." << "Serve hot.|Keeps a week." << -1;
        // The mark is accepted in capitals and with a space before its colon. "Rating: 5" is in
        // the middle of a paragraph and stays text; only the last paragraph sets the rating.
        QTest::newRow("other programs' notes") << QStringList{"  Boil.", "", "  NOTES : From a friend.",
                                                              "  Rating: 5", "", "  Rating: 1"}
                                               << "Boil." << "From a friend. Rating: 5" << 1;
        // "notes:" at the start of a line but inside a paragraph changes nothing, and once the
        // notes have begun a second "Notes:" is ordinary text.
        QTest::newRow("notes start a paragraph, once")
            << QStringList{"  Boil and see the", "  notes: below.", "", "  Notes: A.", "", "  Notes: B."}
            << "Boil and see the notes: below." << "A.|Notes: B." << 0;
        QTest::newRow("a rating out of range is text") << QStringList{"  Boil.", "", "  Rating: 3"}
                                                       << "Boil.|Rating: 3" << "" << 0;
        // The first "Rating: 2" continues a paragraph and stays in the method; the separate last
        // one counts, plus sign included, even though there are no notes.
        QTest::newRow("a rating without notes") << QStringList{"  Boil.", "  Rating: 2", "", "  Rating: +2"}
                                                << "Boil. Rating: 2" << "" << 2;
    }

    // After the directions, from a paragraph that starts "Notes:", the
    // notes; a last paragraph "Rating: N" gives the rating.
    void readerNotes()
    {
        QFETCH(QStringList, body);
        QFETCH(QString, method);
        QFETCH(QString, notes);
        QFETCH(int, rating);
        RcpBook book;
        const QString text = Mmf(QStringList{"MMMMM----- Recipe via Meal-Master (tm) v8.05", "      Title: Щи",
                                             "      Yield: 4", "", Ing("1", "", "капуста"), ""}
                                 + body + QStringList{"MMMMM"});
        // QFAIL returns only from the lambda, so a reported problem marks the test failed while
        // the import itself carries on.
        const auto result = FileImport::ReadBytes(text.toUtf8(), QString(), "utf-8", book,
                                                  [](qint64, const QString& why) { QFAIL(qPrintable(why)); });
        QCOMPARE(result.recipes, 1);
        // The text has no categories, so the recipe lies directly in the book. The count checked
        // just before keeps this head from being null.
        const RecipeNode* recipe = book.m_recipes.m_pHead;
        QCOMPARE(QString(recipe->m_strMethod).replace("\r\n", "|"), method);
        QCOMPARE(QString(recipe->m_strNotes).replace("\r\n", "|"), notes);
        QCOMPARE(int(recipe->m_nRating), rating);
        QVERIFY(recipe->GetExtras());
        QCOMPARE(recipe->GetExtras()->m_dServings, 4.0);
    }

    void readerFields_data()
    {
        QTest::addColumn<QStringList>("header");
        QTest::addColumn<QString>("chapter");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<double>("servings");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("notes");
        // The repeated "Soups" becomes one tag, with the order of first appearance kept, and "2
        // loaves" splits into the number 2 and the unit "loaves".
        QTest::newRow("categories and a yield")
            << QStringList{" Categories: Soups, Russian, Soups", "      Yield: 2 loaves"} << "Soups"
            << QStringList{"Soups", "Russian"} << 2.0 << "loaves" << "";
        QTest::newRow("servings, a fraction")
            << QStringList{"   Servings: 1 1/2 л"} << "" << QStringList{} << 1.5 << "л" << "";
        // A range is not a single amount, so the servings stay 0 with no unit and the yield is
        // kept as a "Выход: " line in the notes, where nothing is lost.
        QTest::newRow("a yield that is no amount stays a line")
            << QStringList{" Categories: Супы", "      Yield: 4-6 servings"} << "Супы" << QStringList{"Супы"} << 0.0
            << "" << "Выход: 4-6 servings";
    }

    // The header's categories are the recipe's tags, the first naming its
    // chapter; its yield or servings, read as an amount and a word, its servings.
    void readerFields()
    {
        QFETCH(QStringList, header);
        QFETCH(QString, chapter);
        QFETCH(QStringList, tags);
        QFETCH(double, servings);
        QFETCH(QString, unit);
        QFETCH(QString, notes);
        RcpBook book;
        const QString text = Mmf(QStringList{"MMMMM----- Recipe via Meal-Master (tm) v8.05", "      Title: Щи"} + header
                                 + QStringList{"", Ing("1", "", "капуста"), "", "  Boil.", "MMMMM"});
        const auto result = FileImport::ReadBytes(text.toUtf8(), QString(), "utf-8", book,
                                                  [](qint64, const QString& why) { QFAIL(qPrintable(why)); });
        QCOMPARE(result.recipes, 1);
        // An empty chapter column means that no category was given, so the recipe is looked for in
        // the book itself; otherwise in its first chapter.
        const RecipeNode* recipe = chapter.isEmpty() ? book.m_recipes.m_pHead : book.m_chapters.m_pHead->m_recipes.m_pHead;
        QVERIFY(recipe);
        if (!chapter.isEmpty())
            QCOMPARE(book.m_chapters.m_pHead->m_strName, chapter);
        QVERIFY(recipe->GetExtras());
        QCOMPARE(recipe->GetExtras()->m_tags, tags);
        QCOMPARE(recipe->GetExtras()->m_dServings, servings);
        QCOMPARE(recipe->GetExtras()->m_strServingsUnit, unit);
        QCOMPARE(QString(recipe->m_strNotes).replace("\r\n", "|"), notes);
    }

    // Bytes split at any place between reads give the same recipes; CR LF
    // line ends are read like LF ones.
    void readerBlocks()
    {
        QString text;
        // The number is in both the title and the amount, so the checks on the last recipe would
        // show a title and ingredients that had slipped apart.
        for (int i = 0; i < 3000; ++i)
            text += Mmf({"MMMMM----- Recipe via Meal-Master (tm) v8.05", QStringLiteral("      Title: R%1").arg(i),
                         "", Ing(QString::number(i), "г", "мука"), "", "  Месить.", "MMMMM"});
        QByteArray bytes = text.toUtf8();
        // The text has only LF line ends up to here, so the replacement cannot double a CR.
        bytes.replace("\n", "\r\n");
        const ReadResult result = ReadText(bytes);
        QCOMPARE(result.recipes.size(), 3000);
        QCOMPARE(result.recipes.last(), QStringLiteral("R2999||"));
        QCOMPARE(result.ingredients.last(), QStringLiteral("2999 г мука"));
        QVERIFY(result.problems.isEmpty());
    }

    void encoding_data()
    {
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("body");
        const QString russianTitle = QStringLiteral("Борщ украинский с пампушками");
        const QStringList russian = {Ing("500", "г", "говядины на кости"), Ing("300", "г", "свёклы"),
                                     Ing("2", "шт", "картофелины"), Ing("1", "ст", "сметаны"), "",
                                     "  Свёклу нарезать соломкой и тушить с томатом и уксусом до мягкости.",
                                     "  Бульон сварить из говядины, положить капусту и картофель, затем",
                                     "  овощи; посолить, поперчить и довести до кипения. Подавать со сметаной."};
        const QString westernTitle = QStringLiteral("Crème brûlée à l'orange");
        const QStringList western = {Ing("4", "", "jaunes d'œufs"), Ing("100", "g", "sucre glacé"),
                                     Ing("1", "c", "crème fraîche épaisse"), "",
                                     "  Préchauffer le four. Fouetter les jaunes et le sucre, ajouter la crème",
                                     "  et le zeste d'orange râpé. Verser dans les ramequins, cuire au bain-marie.",
                                     "  Für die Soße: Äpfel schälen, würfeln und mit Zucker dünsten. Süß servieren."};
        // The same Russian text has different bytes in each of these pages, and nothing but those
        // bytes tells the guess which one it is.
        for (const char* name : {"cp1251", "cp866", "koi8-r", "utf-8"})
            QTest::newRow(name) << QString::fromLatin1(name) << russianTitle << russian;
        // cp437 has no "œ", so its row spells the word with "oe"; otherwise the CanEncode check in
        // the test would fail.
        QStringList westernNo1252Only = western;
        westernNo1252Only.first() = Ing("4", "", "jaunes d'oeufs");
        QTest::newRow("cp1252") << QStringLiteral("cp1252") << westernTitle << western;
        QTest::newRow("cp437") << QStringLiteral("cp437") << westernTitle << westernNo1252Only;
        QTest::newRow("utf-8 Western") << QStringLiteral("utf-8") << westernTitle << western;
    }

    // A file in any of the code pages is guessed and read back letter for letter.
    void encoding()
    {
        QFETCH(QString, encoding);
        QFETCH(QString, title);
        QFETCH(QStringList, body);
        const QString text = Mmf(QStringList{"MMMMM----- Recipe via Meal-Master (tm) v8.05",
                                             "      Title: " + title, " Categories: Desserts", ""}
                                 + body + QStringList{"MMMMM"});
        const auto page = CodePage::Named(encoding);
        QVERIFY(page);
        // Checked before encoding, so a row whose text does not fit its page fails here and is not
        // mistaken for a wrong guess or a bad reading.
        QVERIFY(page->CanEncode(text));
        const QByteArray bytes = page->Encode(text);
        QCOMPARE(EncodingGuess::Guess(bytes), encoding);

        QTemporaryDir dir;
        WriteFile(dir.filePath("a.mmf"), bytes);
        RcpBook book;
        QStringList problems;
        // No encoding is passed, so this reading depends on the guess as well.
        const auto result = FileImport::Read(dir.filePath("a.mmf"), QString(), book,
                                             [&](qint64, const QString& why) { problems << why; });
        QCOMPARE(problems, QStringList{});
        QCOMPARE(result.recipes, 1);
        QCOMPARE(book.m_chapters.m_pHead->m_recipes.m_pHead->m_strName, title);
        // The lines of the paragraph were joined on reading, but each stays whole within it, so
        // the trimmed last line can be searched for.
        QVERIFY(book.m_chapters.m_pHead->m_recipes.m_pHead->m_strMethod.ToString().contains(body.last().trimmed()));
    }

    // A name the user gives wins over the guess: cp866 bytes read as cp1251
    // come out as other letters, read as cp866 as they were.
    void encodingOverride()
    {
        const QString text = Mmf({"MMMMM----- Recipe via Meal-Master (tm) v8.05", "      Title: Пирог", "MMMMM"});
        const QByteArray bytes = CodePage::Named("cp866")->Encode(text);
        QCOMPARE(ReadText(bytes, "cp866").recipes, QStringList{"Пирог||"});
        // The format's marks are ASCII and have the same bytes in both pages, so the recipe is
        // still found and only its title comes out differently.
        QVERIFY(ReadText(bytes, "cp1251").recipes.first() != QStringLiteral("Пирог||"));
        QVERIFY(!CodePage::Named("no-such-page"));
        QVERIFY(!CodePage::Named("utf-16"));
    }

    void detect_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("format");
        using F = FileImport::Format;
        QTest::newRow("empty") << QByteArray() << int(F::empty);
        QTest::newRow("blank") << QByteArray(" \r\n\n") << int(F::empty);
        // The explicit length is needed because the data contains zero bytes; without it the array
        // would end at the first of them.
        QTest::newRow("binary") << QByteArray("TVL\0\1\1\0\0", 8) << int(F::binary);
        QTest::newRow("Meal-Master after text") << QByteArray("hello\n----------  Recipe Extracted\n") << int(F::mealMaster);
        QTest::newRow("own JSON") << QByteArray("\xEF\xBB\xBF {\"books\":[]}") << int(F::tarvelJson);
        QTest::newRow("JSON-LD") << QByteArray("[{\"@context\":\"https://schema.org\"}]") << int(F::jsonLd);
        QTest::newRow("web page") << QByteArray("<!DOCTYPE html><html>") << int(F::html);
        QTest::newRow("plain text") << QByteArray("Just a letter.\n") << int(F::unknown);
        QTest::newRow("section line only") << QByteArray("-----SAUCE-----\n") << int(F::unknown);
        // A line with text between its dashes counts as a header only if the title is on the very
        // next line. Here a blank line separates them, so it remains a section line.
        QTest::newRow("section line, then a title") << QByteArray("-----SAUCE-----\n\n Title: Sauce\n")
                                                    << int(F::unknown);
        QTest::newRow("header with text between dashes")
            << QByteArray("MMMMM----------------Meal-Master recipe exported by SomeProgram-------\r\n"
                          "      Title: Pie\r\n")
            << int(F::mealMaster);
        QTest::newRow("Meal-Master after a byte order mark")
            << QByteArray("\xEF\xBB\xBFMMMMM----- Recipe via Meal-Master (tm) v8.05\n") << int(F::mealMaster);
        QTest::newRow("Meal-Master after text, lines ending in CR")
            << QByteArray("hello\r----------  Recipe Extracted\r") << int(F::mealMaster);
        // The length is 2 bytes for the mark plus 13 characters of 2 bytes, 28 in all. Half of the
        // text's bytes are zeros, yet the result must not be binary, so the mark has to count for
        // more than they do.
        QTest::newRow("UTF-16 with a byte order mark")
            << QByteArray("\xFF\xFE" "M\0M\0M\0M\0M\0-\0-\0-\0-\0-\0 \0R\0\n\0", 28) << int(F::mealMaster);
    }

    void detect()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, format);
        QCOMPARE(int(FileImport::Detect(head)), format);
    }

    // The same recipe in the forms text files come in: a byte order mark,
    // line ends of CR alone, UTF-16 either way round with its mark.
    void textForms_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QString text = Mmf({"MMMMM----- Recipe via Meal-Master (tm) v8.05", "      Title: Щи", " Categories: Супы",
                                  "", Ing("500", "г", "капусты"), "", "  Варить.", "", "  Подать.", "MMMMM"});
        QTest::newRow("UTF-8 with a byte order mark") << "\xEF\xBB\xBF" + text.toUtf8();
        QTest::newRow("CR line ends") << text.toUtf8().replace('\n', '\r');
        QTest::newRow("CR LF line ends") << text.toUtf8().replace("\n", "\r\n");
        // An encoder writes its mark only at the start of its output, so each one here is used for
        // a single text.
        QStringEncoder little(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
        QStringEncoder big(QStringEncoder::Utf16BE, QStringEncoder::Flag::WriteBom);
        QTest::newRow("UTF-16LE") << QByteArray(little(text));
        QTest::newRow("UTF-16BE, CR LF") << QByteArray(big(QString(text).replace("\n", "\r\n")));
    }
    void textForms()
    {
        QFETCH(QByteArray, bytes);
        RcpBook book;
        QStringList problems;
        // The encoding is left empty, so the mark, the UTF-16 form and the kind of line end must
        // all be recognised from the bytes.
        const auto result =
            FileImport::ReadBytes(bytes, QString(), QString(), book, [&](qint64, const QString& why) { problems << why; });
        QCOMPARE(problems, QStringList{});
        QCOMPARE(result.recipes, 1);
        const RecipeNode* recipe = book.m_chapters.m_pHead->m_recipes.m_pHead;
        QCOMPARE(book.m_chapters.m_pHead->m_strName, QString("Супы"));
        QCOMPARE(recipe->m_strName, QString("Щи"));
        QCOMPARE(recipe->m_strIngredients, QString("500 г капусты"));
        // However the file's lines ended, the stored method separates its paragraphs with one CR
        // LF.
        QCOMPARE(recipe->m_strMethod, QString("Варить.\r\nПодать."));
    }

    // A CR LF split between two reads of the file stays one line break: a
    // blank line there would end the paragraph.
    void crLfAcrossReads()
    {
        const QByteArray recipe = "MMMMM----- Recipe via Meal-Master (tm) v8.05\r\n      Title: A\r\n\r\n  Mix";
        // Lines of no recipe before it, so that its CR is the last byte the first read takes.
        QByteArray bytes;
        // 1 << 20 stands for the number of bytes the first read takes. If that size changes in the
        // reader, change it here too, or the test would still pass without splitting a CR LF.
        const qsizetype before = (1 << 20) - 1 - recipe.size();
        // Each filler line is 99 + 2 = 101 bytes, and at least 3 bytes stay free for the last one,
        // a 'y' and its CR LF. With the 69-byte recipe start, before is 1048506; 10381 lines fill
        // 1048481 of it and leave 25, so the last line has 23 'y's.
        while (bytes.size() + 101 + 3 <= before)
            bytes += QByteArray(99, 'x') + "\r\n";
        bytes += QByteArray(before - bytes.size() - 2, 'y') + "\r\n" + recipe;
        QCOMPARE(bytes.size(), (1 << 20) - 1);
        // The CR is byte number 1 << 20 and its LF the first byte of the next read. Were the two
        // taken as separate line ends, the method would come out as "Mix|well.".
        bytes += "\r\n  well.\r\nMMMMM\r\n";
        const ReadResult result = ReadText(bytes);
        QCOMPARE(result.recipes, QStringList{"A||"});
        QCOMPARE(result.method, QStringList{"Mix well."});
    }

    void roundTrip_data()
    {
        QTest::addColumn<bool>("beyond1251");
        QTest::addColumn<QString>("encoding");
        QTest::newRow("cp1251") << false << "cp1251";
        QTest::newRow("utf-8") << true << "utf-8";
    }

    // export-mmf then import gives back every name, ingredient line, method,
    // notes line and rating; the books come back as chapters, in order.
    void roundTrip()
    {
        QFETCH(bool, beyond1251);
        QFETCH(QString, encoding);
        RcpBookList books;
        Generate(books, 60, beyond1251);
        // The default must be cp1251 when the whole collection fits it and UTF-8 as soon as one
        // recipe does not.
        QCOMPARE(DefaultMealMasterEncoding(books), encoding);
        QTemporaryDir dir;
        {
            // The inner scope closes the file, so everything written is flushed before the file is
            // opened again for reading.
            QFile file(dir.filePath("out.mmf"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            WriteCollectionMealMaster(file, books, *CodePage::Named(encoding));
        }
        QFile written(dir.filePath("out.mmf"));
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Splitting at LF leaves the CR on the line, so 81 allows 80 characters of text. The width
        // is checked only for UTF-8, as cp1251 bytes decoded this way would not give the true
        // characters.
        for (const QByteArray& line : written.readAll().split('\n'))
            QVERIFY2(QString::fromUtf8(line).size() <= 81 || encoding != "utf-8", line.constData());

        RcpBookList back;
        RcpBookNode* book = AddBook(back, "out");
        QStringList problems;
        const auto result = FileImport::Read(dir.filePath("out.mmf"), QString(), *book,
                                             [&](qint64 line, const QString& why) { problems << QString::number(line) + why; });
        QCOMPARE(problems, QStringList{});
        QCOMPARE(result.recipes, 60);
        // Meal-Master lines are wrapped and the servings move from notes to a header line, so this
        // comparison leaves the notes out and the looser Notes lists below cover them.
        QCOMPARE(Contents(back, false), Contents(books, false));
        QCOMPARE(Notes(back), Notes(books));
        // Each of the books became a chapter named after it.
        QCOMPARE(book->m_chapters.m_nCount, books.m_nCount);
        QCOMPARE(book->m_chapters.m_pHead->m_strName, books.m_pHead->m_strName);
        // In tree order the first recipe is number 1, as recipe 0 lies directly in its book. The
        // import put it straight into the book's chapter, and its former chapter survives only as
        // the second tag.
        const RecipeNode* first = book->m_chapters.m_pHead->m_recipes.m_pHead;
        QVERIFY(first->GetExtras());
        QCOMPARE(first->GetExtras()->m_tags.mid(0, 2), QStringList({"Книга 0", "Глава 0"}));
    }

    // export-json then import gives back everything, notes and ratings too,
    // the recipes' tags, servings, sources and times, and the books'
    // descriptions.
    void jsonRoundTrip()
    {
        RcpBookList books;
        Generate(books, 30, true);
        RcpBookExtras description;
        description.m_strDescription = "Супы и щи\r\nна каждый день";
        // Only the first book has a description; after the import it must be found on the first
        // chapter of "out", line break included.
        books.m_pHead->SetExtras(&description);
        QTemporaryDir dir;
        {
            QFile file(dir.filePath("out.json"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            WriteCollectionJson(file, books);
        }
        RcpBookList back;
        RcpBookNode* book = AddBook(back, "out");
        const auto result = FileImport::Read(dir.filePath("out.json"), QString(), *book, [](qint64, const QString& why) {
            QFAIL(qPrintable(why));
        });
        QCOMPARE(result.recipes, 30);
        // Unlike the Meal-Master round trip, this one compares notes, ratings and extras exactly.
        QCOMPARE(Contents(back, true), Contents(books, true));
        QVERIFY(book->m_chapters.m_pHead->GetExtras());
        QCOMPARE(*book->m_chapters.m_pHead->GetExtras(), description);
    }

    void writerLayout()
    {
        RcpBookList books;
        RcpBookNode* book = AddBook(books, "Супы, щи");
        RecipeNode* recipe = AddRecipe(*book, "Щи");
        // The blank line is dropped. "-соль" has its dash moved to the unit column, as a dash at
        // column 12 would read as a continuation. The unbroken run of 100 letters is cut after 68,
        // filling columns 12 to 79, and the other 32 follow on a line with a continuation dash.
        recipe->m_strIngredients = "1 1/2 c  Flour\r\n\r\n-соль\r\n" + QString(100, u'я');
        recipe->m_strMethod = "Варить.";
        // The "Выход:" and "Категории:" lines move to the header and leave the notes. The book's
        // name comes first among the categories, its comma written as a semicolon because commas
        // separate them; "Супы; щи" from the notes then equals it and is written once.
        recipe->m_strNotes = "Источник: бабушка\r\nВыход: 4 порции\r\nКатегории: Обеды, Супы; щи\r\n\r\n"
                             "Подавать со сметаной.";
        recipe->m_nRating = -1;
        // The rating 0 is written only where the last paragraph would read
        // as one.
        AddRecipe(*book, "Уха")->m_strNotes = "Rating: 2";
        // The record's own tags and servings come before the lines an
        // import once wrote for them, which then stay notes.
        RecipeNode* okroshka = AddRecipe(*book, "Окрошка");
        okroshka->m_strNotes = "Выход: 4 порции\r\nКатегории: Обеды";
        RcpRecipeExtras extras;
        // The first tag equals the book's name in its written form and is not repeated; the comma
        // in the second becomes a semicolon.
        extras.m_tags = QStringList{"Супы; щи", "летнее, холодное"};
        // Written with a decimal comma, as "1,5 л".
        extras.m_dServings = 1.5;
        extras.m_strServingsUnit = "л";
        okroshka->SetExtras(std::move(extras));
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        WriteCollectionMealMaster(buffer, books, *CodePage::Named("utf-8"));
        // The two empty strings at the end give the last MMMMM its line end and one blank line
        // after it. A recipe without ingredients has two blank lines after its header, since the
        // empty list still gets its own closing one.
        const QString expected = QStringList{
            "MMMMM----- Recipe via Meal-Master (tm) v8.05", "", "      Title: Щи", " Categories: Супы; щи, Обеды",
            "      Yield: 4 порции", "", "  1 1/2 c  Flour", "        -  соль",
            "           " + QString(68, u'я'), "           -" + QString(32, u'я'), "", "  Варить.", "",
            "  Notes: Источник: бабушка", "", "  Подавать со сметаной.", "", "  Rating: -1", "", "MMMMM", "",
            "MMMMM----- Recipe via Meal-Master (tm) v8.05", "", "      Title: Уха", " Categories: Супы; щи", "", "",
            "  Notes: Rating: 2", "", "  Rating: 0", "", "MMMMM", "",
            "MMMMM----- Recipe via Meal-Master (tm) v8.05", "", "      Title: Окрошка",
            " Categories: Супы; щи, летнее; холодное", "      Yield: 1,5 л", "", "", "  Notes: Выход: 4 порции", "",
            "  Категории: Обеды", "", "MMMMM", "", ""}.join("\r\n");
        QCOMPARE(QString::fromUtf8(buffer.data()), expected);
    }
};

// Creates an application object without a GUI, so the tests need no display. The moc file is
// included below because the class with Q_OBJECT is declared in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestMealMaster)
#include "tst_mealmaster.moc"
