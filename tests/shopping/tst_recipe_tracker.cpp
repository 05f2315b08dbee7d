/*
 * Builds two small recipe collections in memory beside one shopping list, changes the collections
 * through history steps, and checks where each list entry then points and whether its recipe is
 * found. A change reaches the list only when a tracker is followed, so the tests call Follow after
 * the steps and before comparing. Both trackers share the list and the record of cut recipes,
 * which is how an entry can pass from one collection to the other. Most expectations are written
 * as one line of text for the whole list, so an entry that changes by mistake fails the test as
 * well.
 */
#include "model/ModelFixtures.h"

#include "document/CollectionModel.h"
#include "history/DeleteStep.h"
#include "history/InsertStep.h"
#include "history/MoveStep.h"
#include "history/RenameStep.h"
#include "model/CollectionEdit.h"
#include "model/RecipeLinks.h"
#include "shopping/RecipeTracker.h"
#include "shopping/RecipeWalk.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The trees are built in memory; here these strings serve to tell which collection an entry
// belongs to, as Paths() does by comparing with kCakes.
const QString kSoups = QStringLiteral("/home/cook/soups.tvl");
const QString kCakes = QStringLiteral("/home/cook/cakes.tvl");

// Another open collection: one book of desserts, no recipe on the list.
struct Cakes {
    // The order of the members matters: the edit refers to the books, the model to the edit and
    // the tracker to the model, so destruction in reverse order takes the users down first.
    RcpBookList books;
    RcpBookNode* desserts;
    std::unique_ptr<CollectionEdit> edit;
    std::unique_ptr<CollectionModel> model;
    std::unique_ptr<RecipeTracker> tracker;

    Cakes(ShoppingList& list, CutRecipes& cuts)
    {
        desserts = AddBook(books, "Десерты");
        AddRecipe(*desserts, "Торт");
        edit = std::make_unique<CollectionEdit>(books);
        model = std::make_unique<CollectionModel>(*edit);
        tracker = std::make_unique<RecipeTracker>(list, *model, kCakes, cuts);
    }
};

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
    RcpClipboard clipboard;
    // One object for both trackers, so a cut seen in one collection can be matched with a paste
    // into the other. It refers to the clipboard and must be declared after it.
    CutRecipes cuts{clipboard};
    std::unique_ptr<RecipeTracker> tracker;
    // Declared after the list and the cuts because its constructor takes both. It is built before
    // the constructor body below runs, so its tracker starts on a list that is still empty.
    Cakes cakes{list, cuts};
    // The steps of both collections in the order they were made; the first
    // done of them are done.
    std::vector<std::unique_ptr<HistoryStep>> steps;
    // Stays between 0 and steps.size(): steps[done - 1] is the last step done, and steps[done] the
    // next to redo.
    size_t done = 0;
    // Paths() after each action.
    QStringList log;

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
        // Made once the list is filled: the tests expect the first two entries to be found
        // straight away, before any Follow.
        tracker = std::make_unique<RecipeTracker>(list, *model, kSoups, cuts);
    }

    // Names one record of the tree, a book or chapter or else a recipe; the pointer not given
    // stays null.
    static HistoryStep::Item Of(RcpBookNode* book, RecipeNode* recipe = nullptr)
    {
        HistoryStep::Item item;
        item.book = book;
        item.recipe = recipe;
        return item;
    }

    // Each entry's path, after "cakes:" for one of the other collection,
    // "+" after it when its recipe is found.
    QString Paths() const
    {
        QStringList paths;
        for (const ShoppingList::Entry& entry : list.Entries()) {
            const bool cake = entry.collection == kCakes;
            // Each entry is looked up by the tracker of its own collection. After Close that
            // tracker is null, and the entry is shown without "+" whatever its path.
            const RecipeTracker* by = cake ? cakes.tracker.get() : tracker.get();
            paths << (cake ? "cakes:" : "") + RecipeWalk::PathText(entry.path) + (by && by->Find(entry.id) ? "+" : "");
        }
        return paths.join(" | ");
    }

    // What the windows do once a change is over.
    void Note()
    {
        // Both trackers are followed whichever collection the step changed, since a paste into one
        // can take over an entry of the other. A closed one is null and is skipped.
        if (tracker)
            tracker->Follow();
        if (cakes.tracker)
            cakes.tracker->Follow();
        log << Paths();
    }
    // Do() already makes the change, so the redo() right after it must not make it a second time;
    // later calls of redo() come after an undo(). A failed QVERIFY leaves only this helper, with
    // no step kept and nothing logged, so the comparison of logs fails as well.
    void Do(std::unique_ptr<HistoryStep> step)
    {
        QVERIFY(step->Do());
        step->redo();
        // Drops the steps that were undone, as a new change ends what could be redone. After a cut
        // and its undo, done is 0, so the next step removes the cut's step and becomes steps[0].
        steps.resize(done);
        steps.push_back(std::move(step));
        done = steps.size();
        Note();
    }
    void Undo()
    {
        // Needs done above 0. The steps of both collections share one order, so this takes back
        // the latest one whichever tree it belongs to.
        steps[--done]->undo();
        Note();
    }
    void Redo()
    {
        // Needs an undone step, that is done below steps.size().
        steps[done++]->redo();
        Note();
    }
    // As the tree pane cuts: the copy first, its links to the rest of the
    // collection written with their recipes' full places.
    void Cut(RecipeNode* recipe)
    {
        Recipe copy;
        copy.CopyFrom(*recipe);
        // The links are rewritten in the copy, so the record in the tree keeps its own text for an
        // undo. The test for the target compares with the original node, because the copy is not
        // in the tree.
        RecipeLinks::WriteOutwardInFull({&copy}, edit->Root(), [recipe](const RecipeNode* target) { return target == recipe; });
        clipboard.SetRecipe(copy);
        // The clipboard is filled before this step, so the Follow inside Do already sees the copy
        // there.
        Do(std::make_unique<DeleteStep>(*edit, Of(nullptr, recipe), true));
    }
    void Cut(RcpBookNode* chapter)
    {
        clipboard.SetBook(*chapter, RcpClipboard::kindChapter);
        Do(std::make_unique<DeleteStep>(*edit, Of(chapter), true));
    }
    void Paste(CollectionEdit& into, RcpBookNode* folder)
    {
        TakenRow row;
        // Anything but a recipe is taken as a branch, so the clipboard must have been filled
        // first. Just one of the two members of the row is set, and the step takes it over.
        if (clipboard.GetKind() == RcpClipboard::kindRecipe) {
            row.recipe = std::make_unique<RecipeNode>();
            clipboard.PasteRecipeInto(*row.recipe);
        } else {
            row.branch = std::make_unique<RcpBookNode>();
            clipboard.PasteBookInto(*row.branch);
        }
        Do(std::make_unique<InsertStep>(into, InsertStep::paste, folder, -1, std::move(row)));
    }
    // The recipe the last paste put in.
    RecipeNode* Pasted() const { return static_cast<const InsertStep&>(*steps[done - 1]).Inserted().recipe; }
    // A collection closed without its changes saved; the others are not
    // followed again for it.
    void Close(std::unique_ptr<RecipeTracker>& closed)
    {
        // Discard comes before the reset, as it is the tracker that gives the entries their saved
        // paths back. Without a Follow, the line logged shows what Discard alone did.
        closed->Discard();
        closed.reset();
        log << Paths();
    }
};

// A missing entry keeps its path and loses just the "+", which is the whole difference between
// kBefore and kCut. The third entry has no recipe from the start and should stay as it is.
const QString kBefore = "Супы/Горячие/Борщ+ | Выпечка/Пирог+ | Супы/Горячие/Уха";
const QString kCut = "Супы/Горячие/Борщ | Выпечка/Пирог+ | Супы/Горячие/Уха";
const QString kInCold = "Супы/Холодные/Борщ+ | Выпечка/Пирог+ | Супы/Горячие/Уха";

} // namespace

// The list's recipes of an open collection follow their records through
// renames and moves, done and undone, and go missing with them.
class TestRecipeTracker : public QObject
{
    Q_OBJECT

private slots:
    // The rows hold functions rather than steps, because the nodes a step needs exist only once
    // the test has built its own Fixture.
    void followsTheRecords_data()
    {
        using MakeStep = std::function<std::unique_ptr<HistoryStep>(Fixture&)>;
        QTest::addColumn<MakeStep>("make");
        QTest::addColumn<QString>("after");
        QTest::newRow("recipe renamed") << MakeStep([](Fixture& f) {
            return std::make_unique<RenameStep>(*f.edit, Fixture::Of(nullptr, f.borscht), "Борщ украинский");
        }) << "Супы/Горячие/Борщ украинский+ | Выпечка/Пирог+ | Супы/Горячие/Уха";
        // Only the entry whose recipe is found gets the new chapter name. The third one, also
        // under "Горячие", was never tied to a record and keeps its old text.
        QTest::newRow("chapter renamed") << MakeStep([](Fixture& f) {
            return std::make_unique<RenameStep>(*f.edit, Fixture::Of(f.hot), "Первые");
        }) << "Супы/Первые/Борщ+ | Выпечка/Пирог+ | Супы/Горячие/Уха";
        QTest::newRow("book renamed") << MakeStep([](Fixture& f) {
            return std::make_unique<RenameStep>(*f.edit, Fixture::Of(f.baking), "Тесто");
        }) << "Супы/Горячие/Борщ+ | Тесто/Пирог+ | Супы/Горячие/Уха";
        // Position 1 puts it after the one recipe already in that chapter.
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
        // Marked as a cut, but nothing is put on the clipboard or pasted, so the entry goes
        // missing just as with a plain delete.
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
        // The list's own undo brings back the removed entry only; it must not bring back old
        // paths. In the row "book renamed" the pie was off the list during the rename and still
        // has to return as "Тесто/Пирог".
        f.list.Undo();
        QCOMPARE(f.Paths(), after);
        step->undo();
        f.tracker->Follow();
        QCOMPARE(f.Paths(), kBefore);
        // Redone after a real undo, so here redo() has to make the change itself, unlike the call
        // right after Do().
        step->redo();
        f.tracker->Follow();
        QCOMPARE(f.Paths(), after);
    }

    // A recipe cut and pasted, into this or another open collection, is
    // followed as a move is; only the same recipe is, and only once.
    void followsACutRecipe_data()
    {
        using Script = std::function<void(Fixture&)>;
        QTest::addColumn<Script>("script");
        QTest::addColumn<QStringList>("log");
        // The entry keeps its place in the list, first, while its collection and path both change.
        const QString inCakes = "cakes:Десерты/Борщ+ | Выпечка/Пирог+ | Супы/Горячие/Уха";
        QTest::newRow("into another chapter, undone and redone") << Script([](Fixture& f) {
            f.Cut(f.borscht);
            f.Paste(*f.edit, f.cold);
            f.Undo();
            f.Undo();
            f.Redo();
            f.Redo();
        }) << QStringList{kCut, kInCold, kCut, kBefore, kCut, kInCold};
        // Closing the other collection unsaved hands the entry back to the soups at its old path.
        // It is missing there, since the cut itself still stands.
        QTest::newRow("into another collection, closed unsaved") << Script([](Fixture& f) {
            f.Cut(f.borscht);
            f.Paste(*f.cakes.edit, f.cakes.desserts);
            f.Undo();
            f.Redo();
            f.Close(f.cakes.tracker);
        }) << QStringList{kCut, inCakes, kCut, inCakes, kCut};
        // Cutting the pasted copy leads back to "Супы/Горячие", the place of the first cut, not to
        // "Супы/Холодные" where the copy stood. Closing the soups leaves the entry with the cakes,
        // and only the pie loses its "+"; closing the cakes then gives the saved path back.
        QTest::newRow("moved on to another collection, both closed unsaved") << Script([](Fixture& f) {
            f.Cut(f.borscht);
            f.Paste(*f.edit, f.cold);
            f.Cut(f.Pasted());
            f.Paste(*f.cakes.edit, f.cakes.desserts);
            f.Close(f.tracker);
            f.Close(f.cakes.tracker);
        }) << QStringList{kCut, kInCold, kCut, inCakes, "cakes:Десерты/Борщ+ | Выпечка/Пирог | Супы/Горячие/Уха",
                          "Супы/Горячие/Борщ | Выпечка/Пирог | Супы/Горячие/Уха"};
        // The second paste leaves the entry in the cold chapter, and so does its undo. Only
        // undoing the first paste makes the entry missing again.
        QTest::newRow("pasted twice: the first copy takes it") << Script([](Fixture& f) {
            f.Cut(f.borscht);
            f.Paste(*f.edit, f.cold);
            f.Paste(*f.edit, f.baking);
            f.Undo();
            f.Undo();
        }) << QStringList{kCut, kInCold, kInCold, kInCold, kCut};
        // The pasted recipe stands at exactly the path of the missing entry, yet the entry stays
        // missing: an equal path is not enough after a cut. Undoing the cut finds the true one
        // again.
        QTest::newRow("same name, other texts, pasted where it was") << Script([](Fixture& f) {
            f.Cut(f.borscht);
            Recipe other;
            other.m_strName = "Борщ";
            other.m_strIngredients = "Капуста — 300 г";
            f.clipboard.SetRecipe(other);
            f.Paste(*f.edit, f.hot);
            f.Undo();
            f.Undo();
        }) << QStringList{kCut, kCut, kCut, kBefore};
        QTest::newRow("deleted, not cut: an equal recipe added is not it") << Script([](Fixture& f) {
            f.Do(std::make_unique<DeleteStep>(*f.edit, Fixture::Of(nullptr, f.borscht), false));
            TakenRow row;
            row.recipe = std::make_unique<RecipeNode>();
            // The deleted node is still read here, so the delete step has to keep it alive rather
            // than free it.
            row.recipe->CopyFrom(*f.borscht);
            f.Do(std::make_unique<InsertStep>(*f.edit, InsertStep::addRecipe, f.cold, -1, std::move(row)));
        }) << QStringList{kCut, kCut};
        // Once undone, the cut must leave no trace. The later delete leaves the entry missing in
        // the cold chapter, where the move had put it, and not in the hot one where it was cut.
        QTest::newRow("the cut undone, then moved and deleted: missing where it was") << Script([](Fixture& f) {
            f.Cut(f.borscht);
            f.Undo();
            f.Do(std::make_unique<MoveStep>(*f.edit, Fixture::Of(nullptr, f.borscht), f.cold, 1,
                                            Fixture::Of(nullptr, f.borscht)));
            f.clipboard.Clear();
            f.Do(std::make_unique<DeleteStep>(*f.edit, Fixture::Of(nullptr, f.borscht), false));
        }) << QStringList{kCut, kBefore, kInCold, "Супы/Холодные/Борщ | Выпечка/Пирог+ | Супы/Горячие/Уха"};
        // The copy's notes now differ from those of the record that was cut, "[[щи]]" against the
        // full place, and the paste must still be known as the same recipe.
        QTest::newRow("its links written in full for the copy") << Script([](Fixture& f) {
            f.borscht->m_strNotes = "Подавать, как [[щи]], со сметаной";
            f.Cut(f.borscht);
            QCOMPARE(f.clipboard.GetRecipe().m_strNotes.ToString(), "Подавать, как [[Супы/Горячие/Щи]], со сметаной");
            f.Paste(*f.edit, f.cold);
        }) << QStringList{kCut, kInCold};
        // The entry is for a recipe inside the chapter, so it has to be followed through the
        // branch that was cut as a whole.
        QTest::newRow("its chapter cut and pasted into another book") << Script([](Fixture& f) {
            f.Cut(f.hot);
            f.Paste(*f.edit, f.baking);
            f.Undo();
            f.Undo();
        }) << QStringList{kCut, "Выпечка/Горячие/Борщ+ | Выпечка/Пирог+ | Супы/Горячие/Уха", kCut, kBefore};
    }
    void followsACutRecipe()
    {
        using Script = std::function<void(Fixture&)>;
        QFETCH(Script, script);
        QFETCH(QStringList, log);
        Fixture f;
        script(f);
        // The whole log is compared, so a wrong state in the middle fails even when the last one
        // is right.
        QCOMPARE(f.log, log);
    }

    // The collection closed without saving: the list takes back the paths
    // of the file as it was last saved.
    void takesBackUnsavedPaths()
    {
        Fixture f;
        RenameStep hot(*f.edit, Fixture::Of(f.hot), "Первые");
        QVERIFY(hot.Do());
        f.tracker->Follow();
        // From here on "Супы/Первые/Борщ" is the path to go back to: the chapter's rename is in
        // the saved file, the changes below are not.
        f.tracker->MarkSaved();
        RenameStep borscht(*f.edit, Fixture::Of(nullptr, f.borscht), "Борщ зелёный");
        QVERIFY(borscht.Do());
        f.tracker->Follow();
        // No Follow between this rename and the move, so the next one has to catch up with two
        // changes at once.
        RenameStep again(*f.edit, Fixture::Of(nullptr, f.borscht), "Борщ холодный");
        QVERIFY(again.Do());
        MoveStep moved(*f.edit, Fixture::Of(nullptr, f.borscht), f.cold, 1, Fixture::Of(nullptr, f.borscht));
        QVERIFY(moved.Do());
        f.tracker->Follow();
        QCOMPARE(f.Paths(), "Супы/Холодные/Борщ холодный+ | Выпечка/Пирог+ | Супы/Горячие/Уха");
        // The model goes first, so Discard has to manage without it. For the same reason the
        // checks below read the paths from the list instead of calling Paths(), which would ask
        // the tracker to find recipes.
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
        // A second "Горячие" in the same book. The first has no "Уха", so a search that stopped at
        // the first chapter of that name would miss the recipe added here.
        RcpBookNode* second = f.edit->AddChapter(*f.edit->Root().ChapterAt(0), "Горячие");
        Recipe values;
        values.m_strName = "Уха";
        values.m_strIngredients = "Рыба — 500 г";
        f.edit->AddRecipe(*f.edit->FolderOf(second), values);
        // The third entry was missing until now; a Follow after the recipe is added is enough to
        // find it.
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
        // The second recipe of the chapter, after the borscht.
        RecipeNode* shchi = f.hot->m_recipes.m_pHead->m_pNext;
        f.list.Add(kSoups, {"Супы", "Горячие", "Щи"}, {}, 0);
        f.tracker->Follow();
        RenameStep rename(*f.edit, Fixture::Of(nullptr, shchi), "Уха");
        QVERIFY(rename.Do());
        f.tracker->Follow();
        // Two entries now read the same, and only the renamed one is found. Looking them up by
        // path alone would give the recipe to the third entry too, and the undo would then rename
        // both.
        QCOMPARE(f.Paths(), "Супы/Горячие/Борщ+ | Выпечка/Пирог+ | Супы/Горячие/Уха | Супы/Горячие/Уха+");
        rename.undo();
        f.tracker->Follow();
        QCOMPARE(f.Paths(), kBefore + " | Супы/Горячие/Щи+");
    }
};

// Runs the tests under a QCoreApplication, so nothing tested here may need a window.
QTEST_GUILESS_MAIN(TestRecipeTracker)
#include "tst_recipe_tracker.moc"
