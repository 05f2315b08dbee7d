#pragma once

#include <QIcon>
#include <QList>
#include <QPixmap>

// Indexes into TreeImageList(). A recipe's image is imgRecipe + rating and
// its selected image imgRecipeSelected + rating (rating -2..+2).
enum TreeImage : int {
    imgBookClosed = 0,
    imgChapterClosed = 1,
    imgBookOpen = 2,
    imgChapterOpen = 3,
    imgRecipe = 6,
    imgRecipeSelected = 11,
    imgTreeImageCount = 14,
};

// All pictures are drawn on first use and need a QGuiApplication; they are
// dropped when the application object goes away.

// The 14 tree images, 16 x 16, in the order of TreeImage.
const QList<QIcon>& TreeImageList();

// The 11 x 14 sheet of the recipe sheet's rating group, index 0..4 for
// rating -2..+2; a null pixmap outside that range.
QPixmap RatingPicture(int index);

// A toolbar command's icon: the desktop theme's where it has a fitting one,
// else our own; a null icon for a command without a picture.
QIcon ToolbarIcon(int commandId);

// The program's icon (windows and the About box).
QIcon AppIcon();
