/*
 * Checks the clipboard that holds one recipe or one branch of a collection and pastes it into
 * other records. The tests follow a copy through its life: an empty clipboard, repeated pastes, a
 * source that is changed or deleted, replacement by a new item, and clearing. Throughout, the held
 * item has to be independent of its source, and a paste has to fit the kind that is held.
 */
#include "ModelFixtures.h"

#include "model/RcpClipboard.h"

#include <QtTest>

class TestModelClipboard : public QObject
{
    Q_OBJECT

private slots:
    void startsEmptyAndRefusesPaste()
    {
        RcpClipboard clipboard;
        QVERIFY(clipboard.IsEmpty());
        RcpBook target;
        target.m_strName = "t";
        Recipe recipe;
        recipe.m_strName = "r";
        // A refused paste returns false and must leave its target as it was, which the name and
        // the dump below confirm.
        QVERIFY(!clipboard.PasteRecipeInto(recipe));
        QVERIFY(!clipboard.PasteBookInto(target));
        QCOMPARE(recipe.m_strName, QString("r"));
        QCOMPARE(Dump(target), QString("t[|]"));
    }

    void recipePastesAnyNumberOfTimes()
    {
        RcpClipboard clipboard;
        RcpBookList books;
        RcpBookNode* book = AddBook(books, "b");
        RecipeNode* source = AddRecipe(*book, "Borscht", 2);
        source->m_strMethod = "Boil";
        clipboard.SetRecipe(*source);
        // Changed after the copy was taken. The dump shows "changed" for the source and "Borscht"
        // for both pastes, so the clipboard can't be reading from the source.
        source->m_strName = "changed";
        QCOMPARE(clipboard.GetKind(), int(RcpClipboard::kindRecipe));

        for (int i = 0; i < 2; ++i)
            QVERIFY(clipboard.PasteRecipeInto(*AddRecipe(*book, "")));
        QCOMPARE(Dump(*book), QString("b[|changed:2,Borscht:2,Borscht:2]"));
        QCOMPARE(book->m_recipes.GetTail()->m_strMethod, QString("Boil"));
        QVERIFY(!clipboard.IsEmpty());

        RcpBook target;
        // A recipe is held, so there is no book to paste.
        QVERIFY(!clipboard.PasteBookInto(target));
    }

    // The held copy outlives its source and pastes the subtree as it was.
    void bookOutlivesItsSource()
    {
        RcpClipboard clipboard;
        RcpBookList books;
        RcpBookNode* source = AddBook(books, "Soups");
        AddRecipe(*AddBook(AddBook(source->m_chapters, "Cold")->m_chapters, "Iced"), "Gazpacho");
        AddRecipe(*source, "Borscht");
        clipboard.SetBook(*source, RcpClipboard::kindBook);
        // Unlinking takes the node out of the list first, so the list doesn't keep a pointer to a
        // deleted record.
        books.Unlink(source);
        delete source;

        RcpBookList other;
        RcpBookNode* target = AddBook(other, "Target");
        AddRecipe(*target, "Own");
        // Pasting into a book that has contents takes over the name but adds the rest: Target
        // becomes Soups, and its own recipe stays ahead of the pasted Borscht.
        QVERIFY(clipboard.PasteBookInto(*target));
        QVERIFY(clipboard.PasteBookInto(*AddBook(other, "")));
        QCOMPARE(Dump(other), QString("Soups[Cold[Iced[|Gazpacho]|]|Own,Borscht] Soups[Cold[Iced[|Gazpacho]|]|Borscht]"));
        QCOMPARE(clipboard.GetKind(), int(RcpClipboard::kindBook));
    }

    // What the clipboard holds, and so what is pasted from it, shares no
    // bytes with the collection it came from, which may be large and closed.
    void holdsNoShareOfItsSource()
    {
        RcpBookList saved;
        RcpBookNode* book = AddBook(saved, "Супы");
        AddRecipe(*AddBook(book->m_chapters, "Холодные"), "Окрошка")->m_strMethod = QString("Резать ü");
        AddRecipe(*book, "Щи");
        RcpBookList read;
        // Saving and loading gives a collection whose texts come from read bytes. An empty result
        // means that loading reported no error.
        QCOMPARE(LoadFromBytes(SaveToBytes(saved), read), QString());
        const RcpBookNode* source = read.m_pHead;
        const RecipeNode* cold = source->m_chapters.m_pHead->m_recipes.m_pHead;
        // Both halves are needed: equal text alone would also pass if the bytes were shared, and
        // different addresses alone would pass for a wrong text.
        const auto apart = [](const RcpText& a, const RcpText& b) { return a == b && a.Data() != b.Data(); };

        RcpClipboard clipboard;
        clipboard.SetRecipe(*cold);
        Recipe pasted;
        QVERIFY(clipboard.PasteRecipeInto(pasted));
        QVERIFY(apart(pasted.m_strName, cold->m_strName));
        QVERIFY(apart(pasted.m_strMethod, cold->m_strMethod));

        clipboard.SetBook(*source, RcpClipboard::kindBook);
        RcpBook target;
        QVERIFY(clipboard.PasteBookInto(target));
        QVERIFY(apart(target.m_strName, source->m_strName));
        QVERIFY(apart(target.m_chapters.m_pHead->m_strName, source->m_chapters.m_pHead->m_strName));
        // The rule holds all the way down, so a recipe inside a chapter is compared as well as the
        // book's own name.
        QVERIFY(apart(target.m_chapters.m_pHead->m_recipes.m_pHead->m_strMethod, cold->m_strMethod));
        QVERIFY(apart(target.m_recipes.m_pHead->m_strName, source->m_recipes.m_pHead->m_strName));
    }

    void newItemReplacesHeldOne()
    {
        RcpClipboard clipboard;
        RcpBook chapter;
        chapter.m_strName = "Cold";
        AddRecipe(*AddBook(chapter.m_chapters, "inner"), "r");
        clipboard.SetBook(chapter, RcpClipboard::kindChapter);
        QCOMPARE(clipboard.GetKind(), int(RcpClipboard::kindChapter));

        Recipe recipe;
        recipe.m_strName = "r";
        clipboard.SetRecipe(recipe);
        QCOMPARE(clipboard.GetKind(), int(RcpClipboard::kindRecipe));
        // Taking a recipe also lets go of the chapter held before, with everything in it, so no
        // old branch stays behind the new kind.
        QCOMPARE(clipboard.GetBook().m_chapters.m_nCount, 0);
        QCOMPARE(clipboard.GetBook().m_recipes.m_nCount, 0);

        clipboard.Clear();
        QVERIFY(clipboard.IsEmpty());
        QVERIFY(!clipboard.PasteRecipeInto(recipe));
    }

    // Copying a chapter of the held book must not lose it while the old
    // contents are let go.
    void copyFromHeldBook()
    {
        RcpClipboard clipboard;
        RcpBook book;
        book.m_strName = "B";
        AddRecipe(*AddBook(book.m_chapters, "C"), "r");
        clipboard.SetBook(book, RcpClipboard::kindBook);
        // The argument lies inside the clipboard's own book. The copy must be finished before the
        // old book is deleted, or it would read freed records.
        clipboard.SetBook(*clipboard.GetBook().m_chapters.m_pHead, RcpClipboard::kindChapter);
        QCOMPARE(Dump(clipboard.GetBook()), QString("C[|r]"));
        QCOMPARE(clipboard.GetKind(), int(RcpClipboard::kindChapter));
    }
};

// Runs the tests with a core application object and no GUI.
QTEST_GUILESS_MAIN(TestModelClipboard)
#include "tst_model_clipboard.moc"
