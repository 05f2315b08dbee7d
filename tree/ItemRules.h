#pragma once

#include <Qt>
#include <QString>

// What a tree item stands for; kept in the item's KindRole.
enum ItemKind : int {
    itemChapter = 2,
    itemBook = 3,
    itemRecipe = 4,
};

// Item data roles of the tree pane's items (column 0).
enum TreeItemRole : int {
    KindRole = Qt::UserRole,       // ItemKind
    RecordRole,                    // void*: the RcpBookNode or RecipeNode, not owned
    ImageRole,                     // index into TreeImageList()
    SelectedImageRole,             // index shown while the item is selected
};

// Labels made from a record show at most this many characters of the name.
constexpr int kMaxLabelLength = 255;
// A label copied from an existing item (moves) keeps one character less.
constexpr int kMaxCopiedLabelLength = 254;

QString LabelFromName(const QString& name);
QString CopiedLabel(const QString& label);

// Images of a recipe by rating. A rating outside -2..+2 (a file may hold
// one) shows as the nearest valid rating, never as a book or chapter picture.
int RecipeImage(int rating);
int RecipeSelectedImage(int rating);
// Image of a book or chapter, open or closed.
int FolderImage(ItemKind kind, bool expanded);

// The name typed in the recipe sheet loses its leading white space.
QString TrimLeft(const QString& text);

// Where a new chapter goes among the children of a book or chapter, given
// the number of children and the kind of the child at an index: first when
// there are none or the first is a recipe, else right after the run of
// chapters that starts the list. So chapters stay ahead of recipes.
template <class KindAt>
int ChapterInsertPosition(int childCount, KindAt kindAt)
{
    if (childCount == 0 || kindAt(0) == itemRecipe)
        return 0;
    int last = 0;
    while (last + 1 < childCount && kindAt(last + 1) == itemChapter)
        ++last;
    return last + 1;
}
