/*
 * Runs history steps against a small in-memory collection whose recipe texts hold links, and
 * checks which links get rewritten and that undo restores the old text. One table compares the
 * texts and the step's caption around a single rename or move. The other makes some edit first and
 * then renames the same sauce, so that the number of links changed shows whether the edit's set of
 * link holders kept up. Table rows are functions that take a Fixture, because the tables are
 * filled before a row's Fixture exists; each row then works on a fresh one.
 */
#include "history/ChangeRecipeStep.h"
#include "history/DeleteStep.h"
#include "history/ImportStep.h"
#include "history/InsertStep.h"
#include "history/MoveStep.h"
#include "history/ReloadStep.h"
#include "history/RenameStep.h"
#include "model/CollectionEdit.h"
#include "model/RecipeLinks.h"

#include <QtTest>

#include <functional>
#include <memory>

// Renames and moves keep the links [[...]] of the collection finding the
// recipes they found, done and undone with the step.
class TestLinks : public QObject
{
    Q_OBJECT
private slots:
    // QtTest finds the table of a test by name, the slot plus _data, and runs it first, so the two
    // must be renamed together.
    void stepsRewriteLinks_data();
    void stepsRewriteLinks();
    void holdersFollowEdits_data();
    void holdersFollowEdits();
};

namespace {

// Four links find Бешамель: one in its own notes and three in Лазанья, by name, by place and in
// lower case. [[Нет такого]] finds nothing at the start, and the link in Мусака finds Лазанья by
// place. The counts expected in both tables rest on these, so a link added here shifts them.
struct Fixture {
    // Members are destroyed in reverse order: the steps go first, then the edit they were given,
    // then the books under it. Keep the declarations in this order.
    RcpBookList books;
    std::unique_ptr<CollectionEdit> edit;
    // Borrowed nodes of the collection, kept so that a row can name its target without a search.
    RcpBookNode* sauces = nullptr;
    RcpBookNode* baked = nullptr;
    RecipeNode* bechamel = nullptr;
    RecipeNode* tomato = nullptr;
    RecipeNode* lasagne = nullptr;
    RecipeNode* moussaka = nullptr;

    static RecipeNode* Add(RcpBook& book, const QString& name, const QString& ingredients = {},
                           const QString& notes = {})
    {
        RecipeNode* recipe = book.m_recipes.InsertNew(nullptr, false);
        recipe->m_strName = name;
        recipe->m_strIngredients = ingredients;
        recipe->m_strNotes = notes;
        return recipe;
    }

    Fixture()
    {
        sauces = books.InsertNew(nullptr, false);
        sauces->m_strName = QStringLiteral("Соусы");
        bechamel = Add(*sauces, QStringLiteral("Бешамель"), {}, QStringLiteral("Сам себе: [[Бешамель]]"));
        tomato = Add(*sauces, QStringLiteral("Томатный"));
        RcpBookNode* dishes = books.InsertNew(nullptr, false);
        dishes->m_strName = QStringLiteral("Блюда");
        baked = dishes->m_chapters.InsertNew(nullptr, false);
        baked->m_strName = QStringLiteral("Запеканки");
        lasagne = Add(*baked, QStringLiteral("Лазанья"), QStringLiteral("1 порция [[Бешамель]]\n[[Соусы / Бешамель]]"),
                      QStringLiteral("[[бешамель]], [[Нет такого]]"));
        moussaka = Add(*baked, QStringLiteral("Мусака"), {}, QStringLiteral("как [[Запеканки/Лазанья]]"));
        // Made only once the collection is filled, so the recipes above are the edit's starting
        // state and not changes made behind its back.
        edit = std::make_unique<CollectionEdit>(books);
    }

    // The steps made so far, each done as the history's push does it.
    std::vector<std::unique_ptr<HistoryStep>> steps;
    // Edits after which the edits' link holders were not the recipes that
    // hold links.
    QStringList wrong;

    // Do decides whether redo follows, but the step is kept and checked either way, so the numbers
    // in the labels count pushes.
    void Push(std::unique_ptr<HistoryStep> step)
    {
        if (step->Do())
            step->redo();
        steps.push_back(std::move(step));
        Check(QStringLiteral("step %1").arg(steps.size()));
    }
    // The step stays in the list, where Redo finds it again. Both reach only the last step pushed,
    // so they must alternate, Undo first, and need at least one Push before them.
    void Undo()
    {
        steps.back()->undo();
        Check(QStringLiteral("undo of %1").arg(steps.size()));
    }
    void Redo()
    {
        steps.back()->redo();
        Check(QStringLiteral("redo of %1").arg(steps.size()));
    }
    // Builds the set of holders anew by walking the whole tree from the root and compares it with
    // the one the edit keeps. A mismatch is only noted in wrong: a QCOMPARE here would return from
    // this helper alone and let the test run on.
    void Check(const QString& after)
    {
        CollectionEdit::RecipeSet holders;
        std::vector<const CollectionFolder*> pending{&edit->Root()};
        while (!pending.empty()) {
            const CollectionFolder* folder = pending.back();
            pending.pop_back();
            for (const auto& chapter : folder->m_chapters)
                pending.push_back(chapter.get());
            for (RecipeNode* recipe : folder->m_recipes) {
                if (RecipeLinks::MayHoldLinks(*recipe))
                    holders.insert(recipe);
            }
        }
        if (edit->LinkHolders() != holders)
            wrong << after;
    }
    void Change(RecipeNode* recipe, const QString& notes)
    {
        // Starts from a full copy, so that the notes are the only field the step changes; a field
        // left blank in values would be cleared.
        RecipeNode values;
        values.CopyFrom(*recipe);
        values.m_strNotes = notes;
        Push(std::make_unique<ChangeRecipeStep>(*edit, recipe, values));
    }
    // A detached chapter or book with one recipe that links to Бешамель and one without links, so
    // bringing it in raises the count of links by exactly one, from 4 to 5.
    static std::unique_ptr<RcpBookNode> Branch(const QString& name, const QString& linking)
    {
        auto branch = std::make_unique<RcpBookNode>();
        branch->m_strName = name;
        Add(*branch, linking, {}, QStringLiteral("к [[Соусы/Бешамель]]"));
        Add(*branch, QStringLiteral("Без ссылок"));
        return branch;
    }

    // What the links are written in.
    QString Texts() const
    {
        // Reads through the borrowed nodes, so it is for steps that leave these recipes in the
        // collection, as the renames and moves of the first table do.
        return QStringList{bechamel->m_strName, bechamel->m_strNotes, lasagne->m_strIngredients,
                           lasagne->m_strNotes, moussaka->m_strNotes}
            .join(QStringLiteral(" | "));
    }
};

} // namespace

void TestLinks::stepsRewriteLinks_data()
{
    using MakeStep = std::function<std::unique_ptr<HistoryStep>(Fixture&)>;
    QTest::addColumn<MakeStep>("make");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("text");

    // Callers set either the book or the recipe and pass null for the other. The rows capture this
    // lambda by value, since they run after this function has returned.
    auto item = [](RcpBookNode* book, RecipeNode* recipe) {
        HistoryStep::Item i;
        i.book = book;
        i.recipe = recipe;
        return i;
    };
    // All four links change. The one by place is written anew, so [[Соусы / Бешамель]] also loses
    // the spaces around its slash, and the lower-case link takes the case of the new name.
    QTest::newRow("recipe renamed: by name, by place, in any case, itself")
        << MakeStep([item](Fixture& f) {
               return std::make_unique<RenameStep>(*f.edit, item(nullptr, f.bechamel), QStringLiteral("Соус бешамель"));
           })
        << "Соус бешамель | Сам себе: [[Соус бешамель]] | 1 порция [[Соус бешамель]]\n[[Соусы/Соус бешамель]] | "
           "[[Соус бешамель]], [[Нет такого]] | как [[Запеканки/Лазанья]]"
        << "переименование «Бешамель» (ссылок изменено: 4)";
    // The link in Мусака gives only the nearest chapter, not the book Блюда above it, and is still
    // found and rewritten. Links to Бешамель do not pass through this chapter and keep their exact
    // spelling.
    QTest::newRow("chapter renamed: places through it")
        << MakeStep([item](Fixture& f) {
               return std::make_unique<RenameStep>(*f.edit, item(f.baked, nullptr), QStringLiteral("Печёное"));
           })
        << "Бешамель | Сам себе: [[Бешамель]] | 1 порция [[Бешамель]]\n[[Соусы / Бешамель]] | "
           "[[бешамель]], [[Нет такого]] | как [[Печёное/Лазанья]]"
        << "переименование «Запеканки» (ссылок изменено: 1)";
    // Лазанья takes its own links along unchanged, as what they find has not moved; only the link
    // that names its old chapter is rewritten.
    QTest::newRow("recipe moved: its place, not its name")
        << MakeStep([item](Fixture& f) {
               return std::make_unique<MoveStep>(*f.edit, item(nullptr, f.lasagne), f.sauces, 2,
                                                 item(nullptr, f.lasagne));
           })
        << "Бешамель | Сам себе: [[Бешамель]] | 1 порция [[Бешамель]]\n[[Соусы / Бешамель]] | "
           "[[бешамель]], [[Нет такого]] | как [[Соусы/Лазанья]]"
        << "перемещение «Лазанья» (ссылок изменено: 1)";
    QTest::newRow("recipe renamed to the name links find another by, ahead of it")
        << MakeStep([item](Fixture& f) {
               CollectionFolder& sauces = *f.edit->Root().ChapterAt(0);
               // The setup goes through the edit, not straight into the books, because the test
               // ends by asking whether the edit still matches its records. It is no part of the
               // step, so undo leaves it in place.
               f.edit->AddChapter(sauces, QStringLiteral("Новые"));
               Recipe values;
               values.m_strName = QStringLiteral("Сливочный");
               RecipeNode* early = f.edit->AddRecipe(*sauces.ChapterAt(0), values);
               // From here a bare [[Бешамель]] would find the new recipe, so the three bare links
               // gain a place to keep finding the old one. The fourth already has its place and
               // stays as typed, spaces included, hence 3 and not 4.
               return std::make_unique<RenameStep>(*f.edit, item(nullptr, early), QStringLiteral("Бешамель"));
           })
        << "Бешамель | Сам себе: [[Соусы/Бешамель]] | 1 порция [[Соусы/Бешамель]]\n[[Соусы / Бешамель]] | "
           "[[Соусы/Бешамель]], [[Нет такого]] | как [[Запеканки/Лазанья]]"
        << "переименование «Сливочный» (ссылок изменено: 3)";
    // The new name is the one the dangling link asks for, yet that link is neither rewritten nor
    // counted. With no links changed, the caption has no count at all.
    QTest::newRow("no link finds the recipe")
        << MakeStep([item](Fixture& f) {
               return std::make_unique<RenameStep>(*f.edit, item(nullptr, f.tomato), QStringLiteral("Нет такого"));
           })
        << "Бешамель | Сам себе: [[Бешамель]] | 1 порция [[Бешамель]]\n[[Соусы / Бешамель]] | "
           "[[бешамель]], [[Нет такого]] | как [[Запеканки/Лазанья]]"
        << "переименование «Томатный»";
}

void TestLinks::stepsRewriteLinks()
{
    using MakeStep = std::function<std::unique_ptr<HistoryStep>(Fixture&)>;
    // QFETCH looks a column up by name and checks its type, so this alias must stay the same as
    // the one in the data function.
    QFETCH(MakeStep, make);
    QFETCH(QString, after);
    QFETCH(QString, text);

    Fixture f;
    std::unique_ptr<HistoryStep> step = make(f);
    // Taken after make, which may add to the collection, and before Do, so it is the state undo
    // has to return to.
    const QString before = f.Texts();
    QVERIFY(step->Do());
    step->redo(); // as the history's push does
    QCOMPARE(f.Texts(), after);
    QCOMPARE(step->text(), text);
    QVERIFY(f.edit->MatchesRecords());
    // The second round shows that a redo leaves the step fit to be undone again, not just the
    // first run.
    for (int round = 0; round < 2; ++round) {
        step->undo();
        QCOMPARE(f.Texts(), before);
        step->redo();
        QCOMPARE(f.Texts(), after);
    }
}

// The edits keep the set of recipes that hold links (what a rename looks
// at) through every kind of step, done, undone and redone: a rename then
// follows exactly the links in the collection, among them those that came in
// by paste, import, the sheet or a reload, and none of those that went out.
void TestLinks::holdersFollowEdits_data()
{
    using Edits = std::function<void(Fixture&)>;
    QTest::addColumn<Edits>("edits");
    QTest::addColumn<int>("links"); // that the rename of Бешамель then changes

    // The row is taken by value and moved on, as it owns the recipe or branch being pasted. Later
    // lambdas capture the helpers by copy because they outlive this function.
    const auto paste = [](Fixture& f, RcpBookNode* into, TakenRow row) {
        f.Push(std::make_unique<InsertStep>(*f.edit, InsertStep::paste, into, -1, std::move(row)));
    };
    const auto pasteRecipe = [paste](Fixture& f) {
        TakenRow row;
        row.recipe = std::make_unique<RecipeNode>();
        row.recipe->m_strName = QStringLiteral("Вставленный");
        row.recipe->m_strNotes = QStringLiteral("[[Бешамель]]");
        paste(f, f.baked, std::move(row));
    };
    const auto deleteItem = [](Fixture& f, RcpBookNode* book, RecipeNode* recipe) {
        HistoryStep::Item item;
        item.book = book;
        item.recipe = recipe;
        f.Push(std::make_unique<DeleteStep>(*f.edit, item, false));
    };
    const auto changeTomato = [](Fixture& f) {
        f.Change(f.tomato, QStringLiteral("не [[Бешамель]]"));
    };

    // The baseline: one link in Бешамель itself and three in Лазанья.
    QTest::newRow("nothing") << Edits([](Fixture&) {}) << 4;
    QTest::newRow("recipe pasted") << Edits(pasteRecipe) << 5;
    QTest::newRow("recipe pasted, undone") << Edits([pasteRecipe](Fixture& f) {
        pasteRecipe(f);
        f.Undo();
    }) << 4;
    QTest::newRow("recipe pasted, undone, redone") << Edits([pasteRecipe](Fixture& f) {
        pasteRecipe(f);
        f.Undo();
        f.Redo();
    }) << 5;
    QTest::newRow("chapter pasted") << Edits([paste](Fixture& f) {
        TakenRow row;
        row.branch = Fixture::Branch(QStringLiteral("Глава"), QStringLiteral("Вставленный"));
        paste(f, f.sauces, std::move(row));
    }) << 5;
    QTest::newRow("book imported, undone, redone") << Edits([](Fixture& f) {
        std::vector<std::unique_ptr<RcpBookNode>> books;
        books.push_back(Fixture::Branch(QStringLiteral("Импорт"), QStringLiteral("Импортированный")));
        f.Push(std::make_unique<ImportStep>(*f.edit, std::move(books)));
        f.Undo();
        f.Redo();
    }) << 5;
    QTest::newRow("link typed in the sheet") << Edits(changeTomato) << 5;
    QTest::newRow("link typed in the sheet, undone") << Edits([changeTomato](Fixture& f) {
        changeTomato(f);
        f.Undo();
    }) << 4;
    // The values carry only the name, so ingredients and notes become empty and the three links of
    // Лазанья go: 4 - 3 = 1.
    QTest::newRow("links cleared in the sheet") << Edits([](Fixture& f) {
        RecipeNode values;
        values.m_strName = f.lasagne->m_strName;
        f.Push(std::make_unique<ChangeRecipeStep>(*f.edit, f.lasagne, values));
    }) << 1;
    QTest::newRow("holder deleted") << Edits([deleteItem](Fixture& f) { deleteItem(f, nullptr, f.lasagne); }) << 1;
    // The chapter takes out two holders at once, and undo must bring both back into the set. The
    // link in Мусака finds Лазанья, so it does not add to the 4.
    QTest::newRow("chapter of holders deleted, undone") << Edits([deleteItem](Fixture& f) {
        deleteItem(f, f.baked, nullptr);
        f.Undo();
    }) << 4;
    // A link in a recipe's name counts too, so a rename can turn a recipe without links into a
    // holder.
    QTest::newRow("holder renamed to a link") << Edits([](Fixture& f) {
        HistoryStep::Item item;
        item.recipe = f.tomato;
        f.Push(std::make_unique<RenameStep>(*f.edit, item, QStringLiteral("[[Бешамель]]")));
    }) << 5;
    // Leaves the link in Бешамель's own notes and the new one in Томатный, so 2. The test then
    // renames through f.bechamel, so this row also relies on that node still standing for the
    // recipe after the reload.
    QTest::newRow("reload: a link read in, one gone with its recipe") << Edits([](Fixture& f) {
        // The file as read: Томатный gained a link, Лазанья is gone.
        auto read = std::make_unique<RcpBookList>();
        RcpBookNode* sauces = read->InsertNew(nullptr, false);
        sauces->m_strName = QStringLiteral("Соусы");
        Fixture::Add(*sauces, QStringLiteral("Бешамель"), {}, QStringLiteral("Сам себе: [[Бешамель]]"));
        Fixture::Add(*sauces, QStringLiteral("Томатный"), QStringLiteral("[[Бешамель]]"));
        RcpBookNode* dishes = read->InsertNew(nullptr, false);
        dishes->m_strName = QStringLiteral("Блюда");
        RcpBookNode* baked = dishes->m_chapters.InsertNew(nullptr, false);
        baked->m_strName = QStringLiteral("Запеканки");
        Fixture::Add(*baked, QStringLiteral("Мусака"), {}, QStringLiteral("как [[Запеканки/Лазанья]]"));
        f.Push(std::make_unique<ReloadStep>(*f.edit, std::move(read)));
    }) << 2;
}

// The closing rename is the probe: a holder missing from the set leaves its links uncounted, while
// a recipe that left the collection but not the set could add some.
void TestLinks::holdersFollowEdits()
{
    using Edits = std::function<void(Fixture&)>;
    QFETCH(Edits, edits);
    QFETCH(int, links);

    Fixture f;
    f.edit->LinkHolders(); // known from the start, as the document has them
    edits(f);
    HistoryStep::Item item;
    item.recipe = f.bechamel;
    auto rename = std::make_unique<RenameStep>(*f.edit, item, QStringLiteral("Соус бешамель"));
    // Push takes ownership, so the plain pointer is kept for LinksChanged. It stays valid because
    // f.steps holds the step until the end of the test.
    RenameStep* step = rename.get();
    f.Push(std::move(rename));
    QCOMPARE(step->LinksChanged(), links);
    f.Undo();
    f.Redo();
    // Compared with an empty list rather than tested for emptiness, so that a failure points to
    // the edit after which the sets differed.
    QCOMPARE(f.wrong, QStringList());
    QVERIFY(f.edit->MatchesRecords());
}

// No widgets are used, so the application object without a GUI will do. The moc file is included
// below because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestLinks)
#include "tst_links.moc"
