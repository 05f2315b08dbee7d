#include "history/MoveStep.h"
#include "history/RenameStep.h"
#include "model/CollectionEdit.h"

#include <QtTest>

#include <functional>
#include <memory>

// Renames and moves keep the links [[...]] of the collection finding the
// recipes they found, done and undone with the step.
class TestLinks : public QObject
{
    Q_OBJECT
private slots:
    void stepsRewriteLinks_data();
    void stepsRewriteLinks();
};

namespace {

struct Fixture {
    RcpBookList books;
    std::unique_ptr<CollectionEdit> edit;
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
        edit = std::make_unique<CollectionEdit>(books);
    }

    // What the links are written in.
    QString Texts() const
    {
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

    auto item = [](RcpBookNode* book, RecipeNode* recipe) {
        HistoryStep::Item i;
        i.book = book;
        i.recipe = recipe;
        return i;
    };
    QTest::newRow("recipe renamed: by name, by place, in any case, itself")
        << MakeStep([item](Fixture& f) {
               return std::make_unique<RenameStep>(*f.edit, item(nullptr, f.bechamel), QStringLiteral("Соус бешамель"));
           })
        << "Соус бешамель | Сам себе: [[Соус бешамель]] | 1 порция [[Соус бешамель]]\n[[Соусы/Соус бешамель]] | "
           "[[Соус бешамель]], [[Нет такого]] | как [[Запеканки/Лазанья]]"
        << "переименование «Бешамель» (ссылок изменено: 4)";
    QTest::newRow("chapter renamed: places through it")
        << MakeStep([item](Fixture& f) {
               return std::make_unique<RenameStep>(*f.edit, item(f.baked, nullptr), QStringLiteral("Печёное"));
           })
        << "Бешамель | Сам себе: [[Бешамель]] | 1 порция [[Бешамель]]\n[[Соусы / Бешамель]] | "
           "[[бешамель]], [[Нет такого]] | как [[Печёное/Лазанья]]"
        << "переименование «Запеканки» (ссылок изменено: 1)";
    QTest::newRow("recipe moved: its place, not its name")
        << MakeStep([item](Fixture& f) {
               return std::make_unique<MoveStep>(*f.edit, item(nullptr, f.lasagne), f.sauces, 2,
                                                 item(nullptr, f.lasagne));
           })
        << "Бешамель | Сам себе: [[Бешамель]] | 1 порция [[Бешамель]]\n[[Соусы / Бешамель]] | "
           "[[бешамель]], [[Нет такого]] | как [[Соусы/Лазанья]]"
        << "перемещение «Лазанья» (ссылок изменено: 1)";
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
    QFETCH(MakeStep, make);
    QFETCH(QString, after);
    QFETCH(QString, text);

    Fixture f;
    std::unique_ptr<HistoryStep> step = make(f);
    const QString before = f.Texts();
    QVERIFY(step->Do());
    step->redo(); // as the history's push does
    QCOMPARE(f.Texts(), after);
    QCOMPARE(step->text(), text);
    QVERIFY(f.edit->MatchesRecords());
    for (int round = 0; round < 2; ++round) {
        step->undo();
        QCOMPARE(f.Texts(), before);
        step->redo();
        QCOMPARE(f.Texts(), after);
    }
}

QTEST_GUILESS_MAIN(TestLinks)
#include "tst_links.moc"
