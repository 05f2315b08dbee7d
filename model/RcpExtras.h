#pragma once

#include "model/RcpPicture.h"

#include <QString>
#include <QStringList>

#include <vector>

// What a recipe may carry beside its four texts and rating. A recipe without
// any of it has no such block at all (Recipe::m_pExtras is null), so a large
// collection that uses none of it pays one pointer per recipe.
class RcpRecipeExtras
{
public:
    // The first picture is the recipe's own; the others follow it.
    std::vector<RcpPicture> m_pictures;
    QStringList m_tags;
    // Servings: an amount (0 when not given) and its word ("порции", "штук", "л").
    double m_dServings = 0;
    QString m_strServingsUnit;
    // Where the recipe came from: a web address, or a book and page.
    QString m_strSource;
    // Times in minutes; 0 when not given.
    qint32 m_nPrepMinutes = 0;
    qint32 m_nCookMinutes = 0;
    qint32 m_nTotalMinutes = 0;

    bool IsEmpty() const;
    friend bool operator==(const RcpRecipeExtras& a, const RcpRecipeExtras& b);
    friend bool operator!=(const RcpRecipeExtras& a, const RcpRecipeExtras& b) { return !(a == b); }
};

// What a book or chapter may carry beside its name and contents.
class RcpBookExtras
{
public:
    // Its picture: the first one (a file written by another program may hold more).
    std::vector<RcpPicture> m_pictures;
    QString m_strDescription;

    bool IsEmpty() const;
    friend bool operator==(const RcpBookExtras& a, const RcpBookExtras& b);
    friend bool operator!=(const RcpBookExtras& a, const RcpBookExtras& b) { return !(a == b); }
};
