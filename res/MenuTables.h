#pragma once

#include <QKeySequence>
#include <QString>

#include <utility>
#include <vector>

// One entry of a menu: a command, a separator (id 0, no items) or a popup
// (its items not empty). Texts are UTF-8 and may carry a "\t" shortcut part.
struct MenuItem {
    MenuItem() = default; // a separator
    MenuItem(int commandId, const char* itemText, bool isGrayed = false)
        : id(commandId), text(itemText), grayed(isGrayed) {}
    MenuItem(const char* popupText, std::vector<MenuItem> popupItems)
        : text(popupText), items(std::move(popupItems)) {}

    bool IsSeparator() const { return id == 0 && items.empty(); }
    bool IsPopup() const { return !items.empty(); }
    QString Text() const { return QString::fromUtf8(text); }

    int id = 0;
    const char* text = "";
    std::vector<MenuItem> items;
    bool grayed = false; // shown disabled until the program fills it in
};

struct Accelerator {
    QKeySequence keys;
    int id;
};

// The menu bar while no collection is open, and while one is: top-level popups.
const std::vector<MenuItem>& MainMenu128();
const std::vector<MenuItem>& MainMenu129();

// The single popup of context menu 108, 110, 111 or 112; an unknown number
// gives an empty popup.
const MenuItem& ContextMenu(int menuId);

// Toolbar buttons left to right; 0 is a separator.
const std::vector<int>& Toolbar128();

// The one accelerator table; it stays in force in every child frame.
const std::vector<Accelerator>& Accelerators128();
