#pragma once

#include <Qt>
#include <QString>

// What a row of the tree stands for; its KindRole.
enum ItemKind : int {
    itemChapter = 2,
    itemBook = 3,
    itemRecipe = 4,
};

// Data roles of the rows of the collection's item model.
enum TreeItemRole : int {
    KindRole = Qt::UserRole,       // ItemKind
    RecordRole,                    // void*: the RcpBookNode or RecipeNode, not owned
    ImageRole,                     // index into TreeImageList()
    SelectedImageRole,             // index shown while the item is selected
};

// Labels made from a record show at most this many characters of the name.
constexpr int kMaxLabelLength = 255;

QString LabelFromName(const QString& name);

// Images of a recipe by rating. A rating outside -2..+2 (a file may hold
// one) shows as the nearest valid rating, never as a book or chapter picture.
int RecipeImage(int rating);
int RecipeSelectedImage(int rating);
// Image of a book or chapter, open or closed.
int FolderImage(ItemKind kind, bool expanded);

// The name typed in the recipe sheet loses its leading white space: the
// ASCII blanks (space, tab, line feed, vertical tab, form feed, carriage
// return) only, so a leading no-break space stays part of the name.
QString TrimLeft(const QString& text);
