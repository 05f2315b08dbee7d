#include "res/CommandIds.h"
#include "res/Icons.h"
#include "res/MenuTables.h"
#include "res/MnemonicPicker.h"
#include "res/StringTable.h"

#include <QImage>
#include <QSet>
#include <QtTest>

#include <functional>

namespace {

// Every command a menu, the toolbar or an accelerator can send.
QList<int> AllCommandIds()
{
    // The same id may enter several times, for instance from a menu, a button and a shortcut. The
    // caller loops over the list, so a repeat just means a second lookup.
    QList<int> ids;
    // A std::function because the lambda has to call itself by name, which an auto variable does
    // not allow. A popup contributes its children but not its own id, and separators are dropped
    // since they have no prompt.
    std::function<void(const MenuItem&)> walk = [&](const MenuItem& item) {
        if (item.IsPopup())
            for (const MenuItem& child : item.items)
                walk(child);
        else if (!item.IsSeparator())
            ids << item.id;
    };
    // Pointers let the braced list refer to both menus without copying them.
    for (const auto* menu : {&MainMenu128(), &MainMenu129()})
        for (const MenuItem& popup : *menu)
            walk(popup);
    // A context menu is itself one popup item, so the walk starts at it directly, without the loop
    // over popups that a main menu needs.
    for (int menuId : {IDR_RECIPE_MENU, IDR_ITEM_MENU, IDR_VIEW_MENU, IDR_EDIT_MENU})
        walk(ContextMenu(menuId));
    for (int id : Toolbar128())
        if (id)
            ids << id;
    for (const Accelerator& acc : Accelerators128())
        ids << acc.id;
    return ids;
}

// The entries of a popup as ids, 0 for a separator.
QList<int> Ids(const MenuItem& popup)
{
    // Does not descend: a nested popup would show up as one entry with its own id. Separators come
    // out as 0 because that is the id they carry.
    QList<int> ids;
    for (const MenuItem& item : popup.items)
        ids << item.id;
    return ids;
}

} // namespace

class TestRes : public QObject
{
    Q_OBJECT

private slots:
    void toolbarOrder()
    {
        const std::vector<int> expected{
            57600, 57601, 57603, 0, 57607, 0, 32829, 32830, 32820, 57643, 57644, 0, 32772, 32775, 32777, 0,
            32805, 32806, 0, 32807, 32808, 0, 32833, 32834, 0, 32803, 0, 57664};
        // Compared first so that a missing or extra entry is reported with both counts; the check
        // below says no more than that the lists differ. The 28 entries are 20 buttons and 8 gaps.
        QCOMPARE(Toolbar128().size(), std::size_t(28));
        QVERIFY(Toolbar128() == expected);
    }

    void everyCommandHasAString()
    {
        for (int id : AllCommandIds())
            QVERIFY2(!CommandPrompt(id).isEmpty(), qPrintable(QString::number(id)));
        // Toolbar buttons show the part after the line break as their tooltip.
        for (int id : Toolbar128())
            if (id)
                QVERIFY2(!CommandTooltip(id).isEmpty(), qPrintable(QString::number(id)));
    }

    // The first line break divides a text: what precedes it is the prompt, what follows is the
    // tooltip. So 32772 gives "Add a new book" and "Add Book", while 129, which starts with a
    // break, has an empty prompt and keeps its later breaks in the tooltip.
    void strings_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("app name") << 57344 << "Tarvel" << "Tarvel" << "";
        QTest::newRow("title") << 128 << "Morvane Tarvel" << "Morvane Tarvel" << "";
        QTest::newRow("document strings") << 129
            << "\nCollection\nCollection\nTarvel Files (*.tvl) \n.tvl\nTarvel.Document\nBook Document"
            << "" << "Collection\nCollection\nTarvel Files (*.tvl) \n.tvl\nTarvel.Document\nBook Document";
        QTest::newRow("trailing blank") << 153 << "Are you sure you wish to delete this recipe? "
            << "Are you sure you wish to delete this recipe? " << "";
        QTest::newRow("sheet caption") << 142 << "Изменить рецепт" << "Изменить рецепт" << "";
        QTest::newRow("command") << 32772 << "Add a new book\nAdd Book" << "Add a new book" << "Add Book";
        QTest::newRow("no tooltip") << 57617 << "Open this document" << "Open this document" << "";
        QTest::newRow("indicator") << 59139 << "SCRL" << "SCRL" << "";
        QTest::newRow("first") << 100 << "OLE initialization failed.  Tarvel can not continue."
            << "OLE initialization failed.  Tarvel can not continue." << "";
        QTest::newRow("last") << 61702 << "Could not start print job." << "Could not start print job." << "";
        // An id the table lacks gives empty texts, whether it lies below the row called first or
        // above the one called last.
        QTest::newRow("unknown") << 1 << "" << "" << "";
        QTest::newRow("past the end") << 70000 << "" << "" << "";
    }

    void strings()
    {
        QFETCH(int, id);
        QFETCH(QString, text);
        QCOMPARE(LoadString(id), text);
        // QTEST compares with the named column of the current row, so these two columns need no
        // QFETCH.
        QTEST(CommandPrompt(id), "prompt");
        QTEST(CommandTooltip(id), "tooltip");
    }

    void contextMenus_data()
    {
        QTest::addColumn<int>("menuId");
        QTest::addColumn<QList<int>>("ids");
        QTest::newRow("108 recipe") << 108
            << QList<int>{32778, 32779, 0, 32829, 32790, 32820, 0, 32812, 32814, 32875, 0, 32791, 32792};
        QTest::newRow("110 item") << 110
            << QList<int>{32775, 32777, 0, 32805, 32893, 32806, 0, 32829, 32830, 32820, 0, 32816, 32875, 0, 32807, 32808, 0, 32833};
        QTest::newRow("111 recipe pane") << 111 << QList<int>{57634, 32810, 0, 32805, 32875, 0, 32891, 32892};
        QTest::newRow("112 text field") << 112 << QList<int>{57643, 0, 57635, 57634, 57637, 32806, 0, 57642};
        QTest::newRow("unknown") << 109 << QList<int>{};
    }

    void contextMenus()
    {
        QFETCH(int, menuId);
        QTEST(Ids(ContextMenu(menuId)), "ids");
    }

    void menuTexts()
    {
        // Texts as the user sees them, shortcut parts and odd spacing included.
        const MenuItem& file128 = MainMenu128().at(0);
        QCOMPARE(file128.Text(), QString("Файл"));
        QCOMPARE(file128.items.at(0).Text(), QString("Новый\tCtrl+N"));
        QVERIFY(file128.items.at(5).grayed);
        QCOMPARE(file128.items.at(5).id, 57616);
        // The two main menus spell this entry differently, with and without a blank before the
        // dots, and both spellings are to be kept.
        QCOMPARE(MainMenu128().back().items.at(0).Text(), QString("О Тарвель ..."));
        QCOMPARE(MainMenu129().back().items.at(0).Text(), QString("О Тарвель..."));
        QStringList titles;
        for (const MenuItem& popup : MainMenu129())
            titles << popup.Text();
        QCOMPARE(titles, QStringList({"Файл", "Правка", "Вид", "Инструменты", "Окно", "Помощь"}));
        QCOMPARE(Ids(MainMenu129().at(4)), QList<int>({57648, 57650, 57651, 57649}));
        QCOMPARE(ContextMenu(110).items.at(3).Text(), QString("Переименовать"));
    }

    // Texts given letters in turn, as one menu's entries.
    void mnemonics_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("marked");
        QTest::newRow("first letters of words")
            << QStringList{"Новый", "Найти всё", "Нет"} << QStringList{"&Новый", "Найти &всё", "Н&ет"};
        QTest::newRow("a Cyrillic letter before a Latin one")
            << QStringList{"PDF...", "Книга в PDF...", "Meal-Master текст"}
            << QStringList{"&PDF...", "&Книга в PDF...", "Meal-Master &текст"};
        QTest::newRow("a Cyrillic letter inside a word before a Latin first letter")
            << QStringList{"Таблица", "JSON-LD та"} << QStringList{"&Таблица", "JSON-LD т&а"};
        QTest::newRow("Latin only when nothing else is free") << QStringList{"ab", "ba"}
                                                               << QStringList{"&ab", "&ba"};
        QTest::newRow("own letters kept") << QStringList{"&Да", "Дом", "..."} << QStringList{"&Да", "Д&ом", "..."};
    }
    void mnemonics()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, marked);
        MnemonicPicker picker;
        QStringList got;
        for (const QString& text : texts)
            got << picker.Mark(text);
        QCOMPARE(got, marked);
    }

    void accelerators()
    {
        QHash<QKeySequence, int> byKeys;
        for (const Accelerator& acc : Accelerators128()) {
            QVERIFY2(!byKeys.contains(acc.keys), qPrintable(acc.keys.toString()));
            byKeys.insert(acc.keys, acc.id);
        }
        QCOMPARE(byKeys.size(), 17);
        QCOMPARE(byKeys.value(QKeySequence(Qt::ALT | Qt::Key_Backspace)), 57643);
        QCOMPARE(byKeys.value(QKeySequence(Qt::CTRL | Qt::Key_Z)), 57643);
        QCOMPARE(byKeys.value(QKeySequence(Qt::CTRL | Qt::Key_Y)), 57644);
        QCOMPARE(byKeys.value(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)), 57644);
        QCOMPARE(byKeys.value(QKeySequence(Qt::SHIFT | Qt::Key_Delete)), 57635);
        QCOMPARE(byKeys.value(QKeySequence(Qt::CTRL | Qt::Key_Insert)), 57634);
        QCOMPARE(byKeys.value(QKeySequence(Qt::SHIFT | Qt::Key_Insert)), 57637);
        QCOMPARE(byKeys.value(QKeySequence(Qt::SHIFT | Qt::Key_F6)), 57681);
        QCOMPARE(byKeys.value(QKeySequence(Qt::CTRL | Qt::Key_P)), 57607);
        QCOMPARE(byKeys.value(QKeySequence(Qt::Key_F11)), int(ID_COOK_MODE));
    }

    void pictures()
    {
        // Each picture drawn, of its size, and none a copy of another.
        QSet<QByteArray> seen;
        // Rejects a null image or one whose pixels were seen before, and records the rest. The
        // byte array copies the pixels, so the set does not depend on the temporary image.
        auto distinct = [&seen](const QImage& image) {
            const QByteArray bytes(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
            if (image.isNull() || seen.contains(bytes))
                return false;
            seen.insert(bytes);
            return true;
        };

        const QList<QIcon>& tree = TreeImageList();
        QCOMPARE(tree.size(), 14);
        for (int i = 0; i < tree.size(); ++i) {
            const QPixmap pm = tree[i].pixmap(16, 16);
            // On a high-density screen the pixmap may hold more pixels, hence the size in
            // device-independent units.
            QCOMPARE(pm.deviceIndependentSize().toSize(), QSize(16, 16));
            QVERIFY2(distinct(pm.toImage()), qPrintable(QString("tree image %1").arg(i)));
        }
        QVERIFY(&TreeImageList() == &tree); // built once

        // The set of seen images carries over, so a rating picture may not repeat a tree image
        // either.
        for (int i = 0; i < 5; ++i) {
            const QPixmap pm = RatingPicture(i);
            QCOMPARE(pm.deviceIndependentSize().toSize(), QSize(11, 14));
            QVERIFY2(distinct(pm.toImage()), qPrintable(QString("rating picture %1").arg(i)));
        }
        // Valid numbers are 0 to 4; the neighbours on both sides give a null pixmap.
        QVERIFY(RatingPicture(-1).isNull());
        QVERIFY(RatingPicture(5).isNull());

        for (int id : Toolbar128())
            if (id)
                QVERIFY2(!ToolbarIcon(id).pixmap(16, 16).isNull(), qPrintable(QString::number(id)));
        QVERIFY(ToolbarIcon(ID_APP_EXIT).isNull());
        QVERIFY(!AppIcon().pixmap(16, 16).isNull());
        QVERIFY(!AppIcon().pixmap(256, 256).isNull());
    }
};

// Pixmaps and icons need a GUI application, which this macro creates. The moc include below is
// needed because the Q_OBJECT class is defined in a .cpp.
QTEST_MAIN(TestRes)
#include "tst_res.moc"
