/*
 * Derives what a tree row shows, its label and picture index, from plain values, and trims typed
 * names.
 */
#include "document/ItemRules.h"

#include "res/Icons.h"

#include <algorithm>

QString LabelFromName(const QString& name)
{
    return name.left(kMaxLabelLength);
}

int RecipeImage(int rating)
{
    // Counts on consecutive picture indexes around imgRecipe: a rating of 7 gives imgRecipe + 2.
    return imgRecipe + std::clamp(rating, -2, 2);
}

int RecipeSelectedImage(int rating)
{
    return imgRecipeSelected + std::clamp(rating, -2, 2);
}

int FolderImage(ItemKind kind, bool expanded)
{
    if (kind == itemBook)
        return expanded ? imgBookOpen : imgBookClosed;
    return expanded ? imgChapterOpen : imgChapterClosed;
}

QString TrimLeft(const QString& text)
{
    const auto isBlank = [](QChar ch) {
        return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\v' || ch == u'\f' || ch == u'\r';
    };
    // Text of blanks alone runs i to the end, which leaves an empty name.
    qsizetype i = 0;
    while (i < text.size() && isBlank(text.at(i)))
        ++i;
    return text.mid(i);
}
