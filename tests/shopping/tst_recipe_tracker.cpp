#include "model/ModelFixtures.h"

#include "document/CollectionModel.h"
#include "history/DeleteStep.h"
#include "history/MoveStep.h"
#include "history/RenameStep.h"
#include "model/CollectionEdit.h"
#include "shopping/RecipeTracker.h"
#include "shopping/RecipeWalk.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kSoups = QStringLiteral("/home/cook/soups.tvl");

// Soups and baking; borscht and the pie on the list, and a recipe that is
// not in the collection.
struct Fixture {
    RcpBookList books;
    RcpBookNode* soups;
    RcpBookNode* hot;
    RcpBookNode* cold;
    RcpBookNode* baking;
    RecipeNode* borscht;
    RecipeNode* pie;
    std::unique_ptr<CollectionEdit> edit;
    std::unique_ptr<CollectionModel> model;
    ShoppingList list;
    std::unique_ptr<RecipeTracker> tracker;

    Fixture()
    {
        soups = AddBook(books, "Супы");
        hot = AddBook(soups->m_chapters, "Горячие");
        cold = AddBook(soups->m_chapters, "Холодные");
        borscht = AddRecipe(*hot, "Борщ");
        borscht->m_strIngredients = "Свёкла — 2 шт.";
        AddRecipe(*hot, "Щи");
        AddRecipe(*cold, "Окрошка");
        baking = AddBook(books, "Выпечка");
        pie = AddRecipe(*baking, "Пирог");
        pie->m_strIngredients = "2 яйца";
        edit = std::make_unique<CollectionEdit>(books);
        model = std::make_unique<CollectionModel>(*edit);
        for (const QStringList& path : {QStringList{"Супы", "Горячие", "Борщ"}, QStringList{"Выпечка", "Пирог"},
                                        QStringList{"Супы", "Горячие", "Уха"}})
            list.Add(kSoups, path, {}, 0);
        tracker = std::make_unique<RecipeTracker>(list, *model, kSoups);
    }

    static HistoryStep::Item Of(RcpBookNode* book, RecipeNode* recipe = nullptr)
    {
        HistoryStep::Item item;
        item.book = book;
        item.recipe = recipe;
        return item;
    }

    // Each entry's path, "+" after it when its recipe is found.
    QString Paths() const
    {
        QStringList paths;
        for (const ShoppingList::Entry& entry : list.Entries())
            paths << RecipeWalk::PathText(entry.path) + (tracker->Find(entry.id) ? "+" : "");
        return paths.join(" | ");
    }
};

const QString kBefore = "Супы/Горячие/Борщ+ | Выпечка/Пирог+ | Супы/Горячие/Уха";

} // namespace

// The list's recipes of an open collection follow their records through
// renames and moves, done and undone, and go missing with them.
class TestRecipeTracker : public QObject
{
    Q_OBJECT

private slots:
    void followsTheRecords_data()
    {
        using MakeStep = std::function<std::unique_ptr<HistoryStep>(Fixture&)>;
        QTest::addColumn<MakeStep>("make");
        QTest::addColumn<QString>("after");
        QTest::newRow("recipe renamed") << MakeStep([](Fixture& f) {
            return std::make_unique<RenameStep>(*f.edit, Fixture::Of(nullptr, f.borscht), "Борщ украинский");
        }) << "Супы/Горячие/Борщ украинский+ | Выпечка/Пирог+ | Супы/Горячие/Уха";
        QTest::newRow("chapter renamed") << MakeStep([](Fixture& f) {
            return std::make_unique<RenameStep>(*f.edit, Fixture::Of(f.hot), "Первые");
        }) << "Супы/Первые/Борщ+ | Выпечка/Пирог+ | Супы/Горячие/Уха";
        QTest::newRow("book renamed") << MakeStep([](Fixture& f) {
            return std::make_unique<RenameStep>(*f.edit, Fixture::Of(f.baking), "Тесто");
        }) << "Супы/Горячие/Борщ+ | Тесто/Пирог+ | Супы/Горячие/Уха";
        QTest::newRow("recipe moved to another chapter") << MakeStep([](Fixture& f) {
            return std::make_unique<MoveStep>(*f.edit, Fixture::Of(nullptr, f.borscht), f.cold, 1,
                                              Fixture::Of(nullptr, f.borscht));
        }) << "Супы/Холодные/Борщ+ | Выпечка/Пирог+ | Супы/Горячие/Уха";
        QTest::newRow("chapter moved to another book") << MakeStep([](Fixture& f) {
            return std::make_unique<MoveStep>(*f.edit, Fixture::Of(f.hot), f.baking, 0, Fixture::Of(f.hot));
        }) << "Выпечка/Горячие/Борщ+ | Выпечка/Пирог+ | Супы/Горячие/Уха";
        QTest::newRow("recipe deleted: missing where it was") << MakeStep([](Fixture& f) {
            return std::make_unique<DeleteStep>(*f.edit, Fixture::Of(nullptr, f.borscht), false);
        }) << "Супы/Горячие/Борщ | Выпечка/Пирог+ | Супы/Горячие/Уха";
        QTest::newRow("book cut") << MakeStep([](Fixture& f) {
            return std::make_unique<DeleteStep>(*f.edit, Fixture::Of(f.soups), true);
        }) << "Супы/Горячие/Борщ | Выпечка/Пирог+ | Супы/Горячие/Уха";
    }
    void followsTheRecords()
    {
        using MakeStep = std::function<std::unique_ptr<HistoryStep>(Fixture&)>;
        QFETCH(MakeStep, make);
        QFETCH(QString, after);
        Fixture f;
        QCOMPARE(f.Paths(), kBefore);
        // The pie taken off the list: it follows in the list's undo too.
        f.list.Remove(1);
        std::unique_ptr<HistoryStep> step = make(f);
        QVERIFY(step->Do());
        step->redo();
        f.tracker->Follow();
        f.list.Undo();
        QCOMPARE(f.Paths(), after);
        step->undo();
        f.tracker->Follow();
        QCOMPARE(f.Paths(), kBefore);
        step->redo();
        f.tracker->Follow();
        QCOMPARE(f.Paths(), after);
    }

    // The collection closed without saving: the list takes back the paths
    // of the file as it was last saved.
    void takesBackUnsavedPaths()
    {
        Fixture f;
        RenameStep hot(*f.edit, Fixture::Of(f.hot), "Первые");
        QVERIFY(hot.Do());
        f.tracker->Follow();
        f.tracker->MarkSaved();
        RenameStep borscht(*f.edit, Fixture::Of(nullptr, f.borscht), "Борщ зелёный");
        QVERIFY(borscht.Do());
        f.tracker->Follow();
        RenameStep again(*f.edit, Fixture::Of(nullptr, f.borscht), "Борщ холодный");
        QVERIFY(again.Do());
        MoveStep moved(*f.edit, Fixture::Of(nullptr, f.borscht), f.cold, 1, Fixture::Of(nullptr, f.borscht));
        QVERIFY(moved.Do());
        f.tracker->Follow();
        QCOMPARE(f.Paths(), "Супы/Холодные/Борщ холодный+ | Выпечка/Пирог+ | Супы/Горячие/Уха");
        f.model.reset();
        f.tracker->Discard();
        QCOMPARE(RecipeWalk::PathText(f.list.Entries()[0].path), "Супы/Первые/Борщ");
        QCOMPARE(RecipeWalk::PathText(f.list.Entries()[1].path), "Выпечка/Пирог");
    }

    // Books and chapters of one name: the first recipe at the path in the
    // tree's order, as a read of the file finds it.
    void findsThroughNamesakes()
    {
        Fixture f;
        RcpBookNode* second = f.edit->AddChapter(*f.edit->Root().ChapterAt(0), "Горячие");
        Recipe values;
        values.m_strName = "Уха";
        values.m_strIngredients = "Рыба — 500 г";
        f.edit->AddRecipe(*f.edit->FolderOf(second), values);
        f.tracker->Follow();
        const auto found = f.tracker->Find(f.list.Entries()[2].id);
        QVERIFY(found);
        QCOMPARE(found->ingredients, "Рыба — 500 г");
        QCOMPARE(f.tracker->Find(f.list.Entries()[0].id)->ingredients, "Свёкла — 2 шт.");
    }

    // A recipe renamed to the name of another entry, one that is missing:
    // each entry stays itself, and the undo takes only the renamed one back.
    void keepsEntriesApart()
    {
        Fixture f;
        RecipeNode* shchi = f.hot->m_recipes.m_pHead->m_pNext;
        f.list.Add(kSoups, {"Супы", "Горячие", "Щи"}, {}, 0);
        f.tracker->Follow();
        RenameStep rename(*f.edit, Fixture::Of(nullptr, shchi), "Уха");
        QVERIFY(rename.Do());
        f.tracker->Follow();
        QCOMPARE(f.Paths(), "Супы/Горячие/Борщ+ | Выпечка/Пирог+ | Супы/Горячие/Уха | Супы/Горячие/Уха+");
        rename.undo();
        f.tracker->Follow();
        QCOMPARE(f.Paths(), kBefore + " | Супы/Горячие/Щи+");
    }
};

QTEST_GUILESS_MAIN(TestRecipeTracker)
#include "tst_recipe_tracker.moc"
