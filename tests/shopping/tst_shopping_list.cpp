#include "model/ModelFixtures.h"

#include "kitchen/ShoppingLayout.h"
#include "shopping/RecipeLookup.h"
#include "shopping/ShoppingList.h"
#include "shopping/ShoppingListFile.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Looks every recipe up in its collection file, as the list does after a start.
ShoppingList::Resolver FromFiles()
{
    return [](const ShoppingList::Entry& entry) -> std::optional<ShoppingList::RecipeData> {
        const auto found = RecipeLookup::InFile(entry.collection, {entry.path});
        const auto it = found.constFind(RecipeLookup::Key(entry.path));
        if (it == found.constEnd())
            return std::nullopt;
        return *it;
    };
}

QString ListText(const ShoppingList& list)
{
    return ShoppingLayout::Text(list.Merged(200));
}

} // namespace

class TestShoppingList : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_strSoups;
    QString m_strCakes;

    // A list of borscht for 8 and a cake, the sugar bought.
    void FillList(ShoppingList& list)
    {
        const auto soups = RecipeLookup::InFile(m_strSoups, {{"Супы", "Горячие", "Борщ"}});
        list.Add(m_strSoups, {"Супы", "Горячие", "Борщ"}, soups.value(RecipeLookup::Key({"Супы", "Горячие", "Борщ"})),
                 8);
        const auto cakes = RecipeLookup::InFile(m_strCakes, {{"Выпечка", "Пирог"}});
        list.Add(m_strCakes, {"Выпечка", "Пирог"}, cakes.value(RecipeLookup::Key({"Выпечка", "Пирог"})), 0, 2);
        list.SetBought(ItemWords::Of(u"сахар").key, true);
    }

    void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        RcpBookList soups;
        RecipeNode* borscht = AddRecipe(*AddBook(AddBook(soups, "Супы")->m_chapters, "Горячие"), "Борщ");
        borscht->m_strIngredients = "Свёкла — 2 шт.\r\n100 г сахара";
        borscht->m_strNotes = "Выход: 4 порции";
        m_strSoups = m_dir.filePath("soups.tvl");
        WriteCollectionFile(m_strSoups, soups);
        RcpBookList cakes;
        AddRecipe(*AddBook(cakes, "Выпечка"), "Пирог")->m_strIngredients = "Сахар — 50 г\r\n2 яйца";
        m_strCakes = m_dir.filePath("cakes.tvl");
        WriteCollectionFile(m_strCakes, cakes);
    }

    // Saved and loaded again, the recipes are looked up in their files and
    // give the same list, for the same servings, with the same items bought.
    void survivesARestart()
    {
        const QString base = m_dir.filePath("restart");
        ShoppingList list;
        FillList(list);
        const QString before = ListText(list);
        QCOMPARE(before, QStringLiteral("Овощи и фрукты\n  свёкла: 4 шт.\n\nМолочное\n  яйца: 4 шт.\n\n"
                                        "Бакалея\n  сахар: 300 г\n"));
        QCOMPARE(ShoppingListFile::Save(list, base), QString());
        QVERIFY(!(QFileInfo(base + "/tarvel").permissions() & (QFile::WriteGroup | QFile::WriteOther)));

        const ShoppingListFile::Loaded loaded = ShoppingListFile::Load(base);
        QCOMPARE(loaded.problem, QString());
        ShoppingList again;
        again.Reset(loaded.entries, loaded.bought);
        QCOMPARE(again.Entries().size(), size_t(2));
        QVERIFY(!again.Entries()[0].found);
        again.Resolve(FromFiles());
        QCOMPARE(ListText(again), before);
        QVERIFY(again.IsBought(ItemWords::Of(u"сахара").key));
        QCOMPARE(again.Entries()[0].servings, 8.0);
        QVERIFY(!again.CanUndo());
    }

    // A collection file removed: its recipe stays on the list as missing and
    // adds nothing; when the file is back, so is the recipe.
    void showsARemovedCollectionAsMissing()
    {
        const QString base = m_dir.filePath("removed");
        const QString moved = m_dir.filePath("cakes-away.tvl");
        {
            ShoppingList list;
            FillList(list);
            QCOMPARE(ShoppingListFile::Save(list, base), QString());
        }
        QVERIFY(QFile::rename(m_strCakes, moved));
        const ShoppingListFile::Loaded loaded = ShoppingListFile::Load(base);
        ShoppingList list;
        list.Reset(loaded.entries, loaded.bought);
        list.Resolve(FromFiles());
        QCOMPARE(list.Entries().size(), size_t(2));
        QVERIFY(list.Entries()[0].found);
        QVERIFY(!list.Entries()[1].found);
        QCOMPARE(list.Entries()[1].Name(), QStringLiteral("Пирог"));
        QCOMPARE(ListText(list), QStringLiteral("Овощи и фрукты\n  свёкла: 4 шт.\n\nБакалея\n  сахар: 200 г\n"));
        QVERIFY(QFile::rename(moved, m_strCakes));
        list.Resolve(FromFiles(), m_strCakes);
        QVERIFY(list.Entries()[1].found);
        QVERIFY(ListText(list).contains("яйца: 4 шт."));
    }

    // A recipe renamed in its collection is missing; only the recipes of the
    // collection named are looked up.
    void looksUpOneCollection()
    {
        ShoppingList list;
        FillList(list);
        RcpBookList books;
        AddRecipe(*AddBook(AddBook(books, "Супы")->m_chapters, "Горячие"), "Борщ зелёный");
        QSignalSpy changed(&list, &ShoppingList::Changed);
        list.Resolve(
            [&books](const ShoppingList::Entry& entry) -> std::optional<ShoppingList::RecipeData> {
                const auto found = RecipeLookup::InBooks(books, {entry.path});
                if (found.isEmpty())
                    return std::nullopt;
                return *found.constBegin();
            },
            m_strSoups);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!list.Entries()[0].found);
        QVERIFY(list.Entries()[1].found);
    }

    // A recipe already on the list is not added again, alone or with its
    // book, and says which it was; its servings stay those it had.
    void addsARecipeOnce()
    {
        ShoppingList list;
        FillList(list);
        const QString before = ListText(list);
        const ShoppingList::Entry borscht = list.Entries()[0];
        ShoppingList::Entry again = borscht;
        again.servings = 2;
        QCOMPARE(list.Add(borscht.collection, borscht.path, borscht.data, 2), QStringList{"Борщ"});
        QCOMPARE(list.Entries().size(), size_t(2));
        QCOMPARE(ListText(list), before);

        ShoppingList::Entry other = borscht;
        other.path = QStringList{"Супы", "Горячие", "Щи"};
        QCOMPARE(list.AddAll({again, other, other}), QStringList({"Борщ", "Щи"}));
        QCOMPARE(list.Entries().size(), size_t(3));
        QCOMPARE(list.Entries()[0].servings, 8.0);
        list.Undo();
        QCOMPARE(ListText(list), before);
    }

    // Every change goes back with Undo and forward again with Redo.
    void undoesEachChange()
    {
        ShoppingList list;
        FillList(list);
        const QString full = ListText(list);
        list.SetServings(0, 4);
        const QString four = ListText(list);
        QVERIFY(four != full);
        list.Remove(1);
        QCOMPARE(list.Entries().size(), size_t(1));
        list.Undo();
        QCOMPARE(list.Entries().size(), size_t(2));
        QCOMPARE(ListText(list), four);
        list.Undo();
        QCOMPARE(ListText(list), full);
        QVERIFY(list.IsBought(ItemWords::Of(u"сахар").key));
        list.Undo();
        QVERIFY(!list.IsBought(ItemWords::Of(u"сахар").key));
        list.Redo();
        list.Redo();
        QCOMPARE(ListText(list), four);
        list.Clear();
        QVERIFY(list.Entries().empty());
        QVERIFY(!list.CanRedo());
        list.Undo();
        QCOMPARE(ListText(list), four);
    }

    // Whatever the file holds, loading it never fails worse than an empty
    // list that says why.
    void loadsDamagedFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("recipes");
        QTest::addColumn<bool>("problem");
        QTest::newRow("garbage") << QByteArray("\x00\xff{{[", 5) << 0 << true;
        QTest::newRow("an array") << QByteArray("[1,2]") << 0 << true;
        QTest::newRow("wrong types") << QByteArray(R"({"recipes":[{"path":"Супы/Борщ"},{"collection":5,"path":[1,"x"]},)"
                                                   R"({"path":["Книга","Борщ"],"servings":-3,"factor":"много"}],"bought":[1,{}]})")
                                     << 2 << false;
        QTest::newRow("a path of one name") << QByteArray(R"({"recipes":[{"path":["Борщ"]}]})") << 0 << false;
        QTest::newRow("a recipe twice")
            << QByteArray(R"({"recipes":[{"collection":"/a.tvl","path":["Книга","Борщ"]},)"
                          R"({"collection":"/b.tvl","path":["Книга","Борщ"]},{"collection":"/a.tvl","path":["Книга","Борщ"]}]})")
            << 2 << false;
        QTest::newRow("too large") << QByteArray(ShoppingListFile::kMaxBytes + 1, ' ') << 0 << true;
    }
    void loadsDamagedFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, recipes);
        QFETCH(bool, problem);
        const QString base = m_dir.filePath(QString("damaged-%1").arg(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(base + "/tarvel"));
        WriteFile(base + "/tarvel/shopping-list.json", bytes);
        const ShoppingListFile::Loaded loaded = ShoppingListFile::Load(base);
        QCOMPARE(int(loaded.entries.size()), recipes);
        QCOMPARE(!loaded.problem.isEmpty(), problem);
        for (const ShoppingList::Entry& entry : loaded.entries) {
            QVERIFY(entry.servings >= 0);
            QCOMPARE(entry.factor, 1.0);
        }
    }

    // The list is the user's own: a link in its place, or a folder others may
    // write in, is not read.
    void refusesWhatIsNotItsOwn()
    {
        const QString linked = m_dir.filePath("linked");
        QVERIFY(QDir().mkpath(linked + "/tarvel"));
        WriteFile(m_dir.filePath("elsewhere.json"), R"({"recipes":[{"path":["Супы","Борщ"]}]})");
        QVERIFY(QFile::link(m_dir.filePath("elsewhere.json"), linked + "/tarvel/shopping-list.json"));
        ShoppingListFile::Loaded loaded = ShoppingListFile::Load(linked);
        QVERIFY(loaded.entries.empty());
        QVERIFY2(loaded.problem.contains("link"), qPrintable(loaded.problem));

        const QString open = m_dir.filePath("open");
        QVERIFY(QDir().mkpath(open + "/tarvel"));
        QCOMPARE(::chmod(QFile::encodeName(open + "/tarvel").constData(), 0777), 0);
        loaded = ShoppingListFile::Load(open);
        QVERIFY2(loaded.problem.contains("may be written by other users"), qPrintable(loaded.problem));
        ShoppingList list;
        QVERIFY(!ShoppingListFile::Save(list, open).isEmpty());
        QVERIFY(!QFile::exists(open + "/tarvel/shopping-list.json"));
    }
};

QTEST_GUILESS_MAIN(TestShoppingList)
#include "tst_shopping_list.moc"
