/*
 * Exercises the linked lists of recipes and nested books: inserting, unlinking, moving, sorting
 * and deep copying their nodes. Tests turn plain names and indexes into nodes through Fill and At,
 * change the list, then read the result back as names, as a Dump string or as place tags stored in
 * the nodes. Sorting is checked three ways: against hand-written rows, against a selection done
 * with NameCollator, and against an order built with QCollator. The process-wide default locale is
 * shared state: it is set once before the tests, and one sort test replaces it for a while.
 */
#include "ModelFixtures.h"

#include "model/NameCollator.h"

#include <QRandomGenerator>
#include <QtTest>

// Qt Test runs each private slot as a test, with initTestCase first. A slot whose name ends in
// _data is not a test itself: it supplies the rows for the slot of the same name, which then runs
// once per row and reads the columns with QFETCH.
class TestModelLists : public QObject
{
    Q_OBJECT

private:
    // Appends one node per name: a null position with before set to false means the end of the
    // list, so list order is the order of names and an index into names is also an index for At.
    static void Fill(RecipeList& list, const QStringList& names)
    {
        for (const QString& name : names)
            list.InsertNew(nullptr, false)->m_strName = name;
    }
    // Walks from the head, so index 2 in a, b, c takes two steps and gives c. An index past the
    // end gives null. A negative index gives the head, not null, which is why callers turn -1 into
    // nullptr themselves.
    static RecipeNode* At(RecipeList& list, int index)
    {
        RecipeNode* node = list.m_pHead;
        while (node && index-- > 0)
            node = node->m_pNext;
        return node;
    }

private slots:
    // The sort rows expect Russian order, such as Cyrillic before Latin, and SortByName takes no
    // locale argument, so the default has to be in place before any test sorts.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void insertNew_data()
    {
        QTest::addColumn<QStringList>("initial");
        QTest::addColumn<int>("position"); // -1: none
        QTest::addColumn<bool>("before");
        QTest::addColumn<QStringList>("expected");
        const QStringList abc{"a", "b", "c"};
        QTest::newRow("empty list, before ignored") << QStringList() << -1 << true << QStringList{"new"};
        QTest::newRow("no position, before: first") << abc << -1 << true << QStringList{"new", "a", "b", "c"};
        QTest::newRow("no position, after: last") << abc << -1 << false << QStringList{"a", "b", "c", "new"};
        QTest::newRow("before the head") << abc << 0 << true << QStringList{"new", "a", "b", "c"};
        QTest::newRow("after the middle") << abc << 1 << false << QStringList{"a", "b", "new", "c"};
        QTest::newRow("before the tail") << abc << 2 << true << QStringList{"a", "b", "new", "c"};
        QTest::newRow("after the tail") << abc << 2 << false << QStringList{"a", "b", "c", "new"};
    }

    void insertNew()
    {
        QFETCH(QStringList, initial);
        QFETCH(int, position);
        QFETCH(bool, before);
        QFETCH(QStringList, expected);
        RecipeList list;
        Fill(list, initial);
        // Without a position, the flag picks the end of the list: true puts the node first, false
        // puts it last.
        RecipeNode* node = list.InsertNew(position < 0 ? nullptr : At(list, position), before);
        QVERIFY(node);
        node->m_strName = "new";
        QCOMPARE(Names(list), expected);
        QVERIFY(ListIsSound(list));
        // A new node must start with a zero rating and an empty method. The cast gives both sides
        // of QCOMPARE the same type.
        QCOMPARE(node->m_nRating, qint16(0));
        QVERIFY(node->m_strMethod.isEmpty());
    }

    void foreignPositionIsRefused()
    {
        RecipeList list;
        RecipeList other;
        Fill(list, {"a"});
        Fill(other, {"x"});
        // A position must belong to the list being changed. Here it is a node of the other list,
        // so no node may be created and null comes back.
        QVERIFY(!list.InsertNew(other.m_pHead, false));
        // The node to move is valid this time and only the position is foreign. The next check
        // covers a null node. A refused call must leave both lists as they were.
        QVERIFY(!list.MoveIn(list.m_pHead, other.m_pHead, false));
        QVERIFY(!list.MoveIn(nullptr, nullptr, false));
        QCOMPARE(Names(list), QStringList{"a"});
        QCOMPARE(Names(other), QStringList{"x"});
        QVERIFY(ListIsSound(list) && ListIsSound(other));
    }

    void unlink_data()
    {
        QTest::addColumn<QStringList>("initial");
        QTest::addColumn<int>("index");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("only node") << QStringList{"a"} << 0 << QStringList();
        QTest::newRow("head of two") << QStringList{"a", "b"} << 0 << QStringList{"b"};
        QTest::newRow("tail of two") << QStringList{"a", "b"} << 1 << QStringList{"a"};
        QTest::newRow("middle") << QStringList{"a", "b", "c"} << 1 << QStringList{"a", "c"};
    }

    void unlink()
    {
        QFETCH(QStringList, initial);
        QFETCH(int, index);
        QFETCH(QStringList, expected);
        RecipeList list;
        Fill(list, initial);
        RecipeNode* node = At(list, index);
        // Unlink detaches the node without freeing it: its owner is read below, and the test then
        // deletes it.
        list.Unlink(node);
        QCOMPARE(Names(list), expected);
        QVERIFY(ListIsSound(list));
        QVERIFY(!node->m_pOwner);
        // A sole node is its own m_pPrev, while its m_pNext is null, as the forward walks need.
        // Only the two rows that start with two nodes get here with one left.
        if (list.m_nCount == 1)
            QCOMPARE(list.m_pHead->m_pPrev, list.m_pHead);
        delete node;
    }

    void moveIn_data()
    {
        QTest::addColumn<int>("node");
        // Both indexes refer to the order a, b, c, d before the move, since moveIn looks up the
        // two nodes before the list changes.
        QTest::addColumn<int>("position"); // -1: none
        QTest::addColumn<bool>("before");
        QTest::addColumn<QStringList>("expected");
        // Moving a node one place is moving it, or its previous neighbour,
        // after the next node.
        QTest::newRow("one place: b after c") << 1 << 2 << false << QStringList{"a", "c", "b", "d"};
        QTest::newRow("d before b") << 3 << 1 << true << QStringList{"a", "d", "b", "c"};
        QTest::newRow("head to the end") << 0 << -1 << false << QStringList{"b", "c", "d", "a"};
        QTest::newRow("tail to the front") << 3 << -1 << true << QStringList{"d", "a", "b", "c"};
        QTest::newRow("tail to the end: stays") << 3 << -1 << false << QStringList{"a", "b", "c", "d"};
        QTest::newRow("head to the front: stays") << 0 << -1 << true << QStringList{"a", "b", "c", "d"};
        // A node given as its own position is not refused: MoveIn must return true and keep the
        // order.
        QTest::newRow("next to itself: stays") << 2 << 2 << true << QStringList{"a", "b", "c", "d"};
    }

    void moveIn()
    {
        QFETCH(int, node);
        QFETCH(int, position);
        QFETCH(bool, before);
        QFETCH(QStringList, expected);
        RecipeList list;
        Fill(list, {"a", "b", "c", "d"});
        QVERIFY(list.MoveIn(At(list, node), position < 0 ? nullptr : At(list, position), before));
        QCOMPARE(Names(list), expected);
        QVERIFY(ListIsSound(list));
    }

    void moveInAcrossLists()
    {
        RecipeList from;
        RecipeList to;
        Fill(from, {"a", "b"});
        QVERIFY(to.MoveIn(from.m_pHead, nullptr, false));
        // The head of the source is read afresh. The first move took a away, so the head is now b,
        // and placing it before a gives b, a.
        QVERIFY(to.MoveIn(from.m_pHead, to.m_pHead, true));
        QCOMPARE(Names(to), (QStringList{"b", "a"}));
        // Moving out the last node must reset the source fully, both its count and its head.
        QCOMPARE(from.m_nCount, 0);
        QVERIFY(!from.m_pHead);
        QVERIFY(ListIsSound(to));
    }

    // Under the sanitizer build a leak of the nested records fails this test.
    void deleteBookFreesSubtree()
    {
        RcpBookList books;
        RcpBookNode* book = AddBook(books, "book");
        RcpBookNode* chapter = AddBook(book->m_chapters, "chapter");
        AddRecipe(*AddBook(chapter->m_chapters, "inner"), "deep");
        AddRecipe(*chapter, "soup");
        // The book leaves the list before it is deleted, so the list holds no pointer to freed
        // memory and its count drops to 0.
        books.Unlink(book);
        delete book;
        QCOMPARE(books.m_nCount, 0);

        RcpBookNode* kept = AddBook(books, "kept");
        AddRecipe(*AddBook(kept->m_chapters, "c"), "r");
        kept->ClearContents();
        // ClearContents empties the book but keeps the node and its name. Dump writes a book as
        // name[chapters|recipes], so both sides of the bar are empty here.
        QCOMPARE(Dump(books), QString("kept[|]"));
    }

    void sortByName_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expected");
        // A and a compare equal, and A comes first in the input, so it stays first.
        QTest::newRow("equal without case keep order") << QStringList{"b", "A", "a", "C"} << QStringList{"A", "a", "b", "C"};
        QTest::newRow("Cyrillic ignores case") << QStringList{"Яблоко", "Борщ", "арбуз"} << QStringList{"арбуз", "Борщ", "Яблоко"};
        // With ё weighed as е, the second letter decides between Еда and ёж: д comes before ж.
        // Both come before жук.
        QTest::newRow("yo sorts with ye") << QStringList{"жук", "ёж", "Еда"} << QStringList{"Еда", "ёж", "жук"};
        QTest::newRow("Cyrillic before Latin") << QStringList{"Apple", "суп"} << QStringList{"суп", "Apple"};
        QTest::newRow("empty name first") << QStringList{"b", "", "a"} << QStringList{"", "a", "b"};
        QTest::newRow("one") << QStringList{"x"} << QStringList{"x"};
        QTest::newRow("none") << QStringList() << QStringList();
    }

    void sortByName()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, expected);
        RecipeList list;
        Fill(list, names);
        list.SortByName();
        QCOMPARE(Names(list), expected);
        QVERIFY(ListIsSound(list));
    }

    // The sort must give exactly the order of repeatedly taking the first
    // smallest name, on a list with many names equal but for case.
    void sortMatchesSelectionOrder()
    {
        const QStringList stems{"борщ", "Борщ", "БОРЩ", "щи", "Щи", "pasta", "Pasta", "ёлка", "елка", "плов", "Zucchini", ""};
        // The fixed seed repeats the same names on each run, so a failure can be reproduced.
        // Drawing 1500 names from 12 stems gives long runs of equal names.
        QRandomGenerator random(7);
        RecipeList list;
        QStringList names;
        for (int i = 0; i < 1500; ++i) {
            const QString name = stems[random.bounded(int(stems.size()))];
            names << name;
            list.InsertNew(nullptr, false)->m_strName = name;
        }
        // Tag each name with its place so equal names can be told apart.
        int place = 0;
        // The tag travels with its node through the sort, while the name alone could not show
        // whether two equal names had swapped.
        for (RecipeNode* r = list.m_pHead; r; r = r->m_pNext)
            r->m_strIngredients = QString::number(place++);

        QList<int> expected;
        QList<int> left;
        for (int i = 0; i < names.size(); ++i)
            left << i;
        const NameCollator collator;
        // The strict comparison keeps the earliest of equal names, and takeAt leaves the rest in
        // input order, so the result is stable. For Щи, борщ, Борщ the places come out as 1, 2, 0.
        // The cost is quadratic, about 1.1 million comparisons for 1500 names.
        while (!left.isEmpty()) {
            int min = 0;
            for (int i = 1; i < left.size(); ++i)
                if (collator.Compare(names[left[i]], names[left[min]]) < 0)
                    min = i;
            expected << left.takeAt(min);
        }

        list.SortByName();
        QList<int> actual;
        for (RecipeNode* r = list.m_pHead; r; r = r->m_pNext)
            actual << r->m_strIngredients.ToString().toInt();
        QCOMPARE(actual, expected);
        QVERIFY(ListIsSound(list));
    }

    // The sort gives the order of the locale's own case-insensitive collator
    // over the case-folded names cut at a zero character, stably.
    void sortMatchesCollatorOrder_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QStringList>("names");

        // The explicit lengths matter: without one, fromUtf16 stops at the first zero character
        // and would lose the Z in the six-unit name. The list also holds composed and decomposed
        // ё, unpaired surrogates, and exact repeats at the end that test stability.
        const QStringList mixed{
            "Борщ", "борщ", "БОРЩ", "ёж", "Ёж", "еж", "Еж", QString::fromUtf16(u"е\u0308ж"), "Щи", "щи 2", "щи 10",
            "Щи 1", "Apple", "apple", "APPLE", "Äpfel", "äpfel", "Straße", "STRASSE", "strasse", "µ", "Μ", "İstanbul",
            "ıstanbul", "Ω", "ω", "😀 торт", "😀 Торт", "Ǆ", "ǅ", "ǆ", "", " ", "!", "-торт", "торт-", "«Торт»", "торт",
            QString::fromUtf16(u"Торт\u0000Z", 6), QString::fromUtf16(u"торт\u0000a", 6), QString(QChar(0)) + "b",
            QString(QChar(0)), "123", "12", "1 2", "Ⅻ", "ⅻ", "ﬀ", "ff", "Ⓐ", "№5", "ＡＢＣ", "ａｂｃ",
            QString::fromUtf16(u"\xD800x", 2), QString::fromUtf16(u"x\xDC00", 2), "Борщ", "apple"};
        const QStringList pieces{
            "а", "Б", "ё", "Е", QString::fromUtf16(u"е\u0308"), "z", "Z", "ß", "SS", "ss", "1", "-", " ",
            QString(QChar(0)), "ı", "İ", "😀", "µ", "ﬀ", "ff", "Ω", "ω"};
        QRandomGenerator random(1251);
        QStringList generated;
        for (int i = 0; i < 3000; ++i) {
            QString name;
            // The count is drawn once, from 0 to 4, so some generated names are empty and short
            // ones repeat often.
            for (int n = random.bounded(5); n > 0; --n)
                name += pieces[random.bounded(int(pieces.size()))];
            generated << name;
        }

        const QList<QLocale> locales{QLocale::c(), QLocale(QLocale::Russian, QLocale::Russia),
                                     QLocale(QLocale::English, QLocale::UnitedStates)};
        for (const QLocale& locale : locales) {
            QTest::addRow("%s: mixed", qPrintable(locale.name())) << locale << mixed;
            QTest::addRow("%s: generated", qPrintable(locale.name())) << locale << generated;
        }
    }

    void sortMatchesCollatorOrder()
    {
        QFETCH(QLocale, locale);
        QFETCH(QStringList, names);
        // The destructor puts the Russian default back on any exit, including the early return of
        // a failed QCOMPARE. Otherwise later rows and tests would sort under the wrong locale.
        struct DefaultLocale {
            ~DefaultLocale() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
        } restore;
        // SortByName can learn the row's locale only through the default, so this must come before
        // the sort.
        QLocale::setDefault(locale);

        QCollator collator(locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<QCollatorSortKey> keys;
        for (const QString& name : names) {
            // Text from the first zero character on does not count. The two names that read торт
            // before the zero fold to the same key and must keep their input order, and a name
            // that starts with a zero sorts as empty.
            const qsizetype zero = name.indexOf(QChar(0));
            keys.push_back(collator.sortKey((zero < 0 ? name : name.left(zero)).toCaseFolded()));
        }
        QList<int> expected;
        for (int i = 0; i < names.size(); ++i)
            expected << i;
        // Sorts places rather than names, so expected lists the original index of each name in
        // sorted order, with ties left in input order.
        std::stable_sort(expected.begin(), expected.end(),
                         [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });

        RecipeList list;
        Fill(list, names);
        int place = 0;
        // The rating serves as the place tag here. It is 16 bits wide, so the rows must stay below
        // 32768 names; the longest has 3000.
        for (RecipeNode* r = list.m_pHead; r; r = r->m_pNext)
            r->m_nRating = qint16(place++);
        list.SortByName();
        QList<int> actual;
        for (RecipeNode* r = list.m_pHead; r; r = r->m_pNext)
            actual << r->m_nRating;
        QCOMPARE(actual, expected);
        QVERIFY(ListIsSound(list));
    }

    void sortBookSortsEveryLevel()
    {
        RcpBookList books;
        RcpBookNode* b2 = AddBook(books, "B");
        AddBook(books, "a");
        RcpBookNode* outer = AddBook(b2->m_chapters, "y");
        AddBook(b2->m_chapters, "X");
        RcpBookNode* inner = AddBook(outer->m_chapters, "2");
        AddBook(outer->m_chapters, "1");
        AddRecipe(*inner, "r2");
        AddRecipe(*inner, "R1");
        AddRecipe(*b2, "Щи");
        AddRecipe(*b2, "борщ");
        // One call on the outer list must sort chapters and recipes at each depth. The pointers b2
        // and inner are used afterwards, so the nodes have to survive the sort.
        books.SortByName();
        // Dump separates books with a space and nested entries with commas. Case is ignored at
        // each level: a before B, X before y, R1 before r2, борщ before Щи.
        QCOMPARE(Dump(books), QString("a[|] B[X[|],y[1[|],2[|R1,r2]|]|борщ,Щи]"));
        QVERIFY(ListIsSound(books) && ListIsSound(b2->m_chapters) && ListIsSound(inner->m_recipes));
    }

    void copyContentsFrom()
    {
        RcpBookList books;
        RcpBookNode* source = AddBook(books, "Soups");
        AddRecipe(*AddBook(AddBook(source->m_chapters, "Cold")->m_chapters, "Iced"), "Gazpacho", 2);
        AddRecipe(*source, "Borscht", -1)->m_strMethod = "Boil";
        RcpBookNode* target = AddBook(books, "Target");
        AddRecipe(*target, "Own");

        target->CopyContentsFrom(*source);
        // The target takes the source's name, but its own recipe stays and the copied ones follow
        // it. A rating appears after a colon, and Own, which was given none, has no suffix.
        QCOMPARE(Dump(*target), QString("Soups[Cold[Iced[|Gazpacho:2]|]|Own,Borscht:-1]"));
        // The method text is not part of the Dump string, so it is checked on the last recipe, the
        // copied Borscht.
        QCOMPARE(target->m_recipes.GetTail()->m_strMethod, QString("Boil"));

        // The copy shares nothing with the source.
        source->m_chapters.m_pHead->m_strName = "changed";
        source->m_recipes.m_pHead->m_strName = "changed";
        QCOMPARE(Dump(*target), QString("Soups[Cold[Iced[|Gazpacho:2]|]|Own,Borscht:-1]"));
        QVERIFY(ListIsSound(target->m_chapters) && ListIsSound(target->m_recipes));
    }

    // Copying a book into itself, or into a chapter inside it, copies the
    // contents as they were before the copy began.
    void copyContentsIntoItself()
    {
        RcpBookList books;
        RcpBookNode* book = AddBook(books, "B");
        RcpBookNode* chapter = AddBook(book->m_chapters, "C");
        AddRecipe(*book, "r");

        // Source and target are the same node, so the lists being read are also the ones that
        // grow. One chapter and one recipe must become exactly two of each, without the new copies
        // being copied again.
        book->CopyContentsFrom(*book);
        QCOMPARE(Dump(*book), QString("B[C[|],C[|]|r,r]"));

        chapter->CopyContentsFrom(*book);
        // The first C takes the name B and receives the book's two chapters and two recipes. The C
        // copied inside it is empty, because it reflects that chapter before it was filled.
        QCOMPARE(Dump(*book), QString("B[B[C[|],C[|]|r,r],C[|]|r,r]"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestModelLists)
#include "tst_model_lists.moc"
