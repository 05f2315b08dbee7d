#pragma once

#include <QString>
#include <QStringView>

// What a shopping list knows of an ingredient's item: a key under which the
// same thing written in other forms comes together ("сахара" and "Сахар",
// "яйца", "яйцо" and "яиц", "сливочное масло" and "масла сливочного",
// "eggs" and "egg"), the department it is bought in, and the name the list
// shows it by. Case, ё and е, word order, the common Russian and English
// endings (Snowball's stemmers) and a few size words ("крупная") make no
// difference; different words do, so "масло сливочное" and "масло
// растительное" stay apart. A small table of item words gives the
// department and the name, and joins the few words that name one thing
// ("луковица" and "лук", "морковка" and "морковь").
class ItemWords
{
public:
    // In the order a list shows them; Other for an item the table lacks.
    enum Group { Produce, MeatFish, Dairy, Grocery, Spices, Other, GroupCount };

    struct Item {
        QString key;   // empty for an item without a letter
        Group group = Other;
        QString name;  // the table's name for it, or empty when it has none
    };

    static Item Of(QStringView item);
    static QString GroupName(Group group);
};
