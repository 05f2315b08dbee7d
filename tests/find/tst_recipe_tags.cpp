/*
 * Tests tag counting over whole collections and the test of one recipe for one tag. Small trees
 * are built in memory, with recipes at the top and two chapters deep, and the counts are compared
 * as "tag count" strings, so spelling, number and order are checked together.
 */
#include "find/RecipeTags.h"

#include <QtTest>

// The tags of a collection as "Вид > Метки" lists them.
class TestRecipeTags : public QObject
{
    Q_OBJECT
private slots:
    void countsTheTagsOfEveryChapter();
};

namespace {

void AddTagged(RcpBook& book, const QStringList& tags)
{
    RecipeNode* recipe = book.m_recipes.InsertNew(nullptr, false);
    RcpRecipeExtras extras;
    extras.m_tags = tags;
    recipe->SetExtras(&extras);
}

} // namespace

void TestRecipeTags::countsTheTagsOfEveryChapter()
{
    RcpBookList books;
    RcpBookNode* soups = books.InsertNew(nullptr, false);
    AddTagged(*soups, {"постное", "Быстро"});
    // Twice on one recipe is one recipe.
    AddTagged(*soups, {"быстро", "БЫСТРО"});
    soups->m_recipes.InsertNew(nullptr, false);
    RcpBookNode* deep = soups->m_chapters.InsertNew(nullptr, false)->m_chapters.InsertNew(nullptr, false);
    AddTagged(*deep, {"на праздник", "постное"});

    const std::vector<TagCount> counts = CountTags(books);
    QStringList shown;
    for (const TagCount& c : counts)
        shown << QStringLiteral("%1 %2").arg(c.tag).arg(c.count);
    QCOMPARE(shown, QStringList({"Быстро 2", "на праздник 1", "постное 2"}));

    RcpBookList other;
    AddTagged(*other.InsertNew(nullptr, false), {"Постное"});
    // Two recipes of the first collection and one of the second carry the tag in either case,
    // hence 3, and the spelling met first stands for all.
    const std::vector<TagCount> both = CountTags({&books, &other});
    QCOMPARE(both.back().tag, QStringLiteral("постное"));
    QCOMPARE(both.back().count, 3);

    QVERIFY(HasTag(*deep->m_recipes.m_pHead, QStringLiteral("ПОСТНОЕ")));
    QVERIFY(!HasTag(*deep->m_recipes.m_pHead, QStringLiteral("пост")));
    // The third recipe was added without extras, so a recipe with none must simply have no tag.
    QVERIFY(!HasTag(*soups->m_recipes.m_pHead->m_pNext->m_pNext, QStringLiteral("постное")));
}

QTEST_GUILESS_MAIN(TestRecipeTags)
#include "tst_recipe_tags.moc"
