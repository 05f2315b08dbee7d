#pragma once

#include "model/RcpList.h"

#include <QString>

class Archive;
class QIODevice;

// One recipe: four texts and a rating from -2 to +2 (a file may hold any value).
class Recipe
{
public:
    Recipe() = default;
    virtual ~Recipe() = default;

    void CopyFrom(const Recipe& source);
    // Writes or reads one recipe record, as the archive's direction says.
    void Serialize(Archive& ar);
    // Writes one recipe record.
    void Store(Archive& ar) const;
    // Appends the recipe's plain-text layout (code page 1251) to the file.
    // Throws FileException when the file cannot be written.
    void WriteText(QIODevice& file) const;

    QString m_strName;
    QString m_strIngredients;
    QString m_strMethod;
    QString m_strNotes;
    qint16 m_nRating = 0;

protected:
    Recipe(const Recipe&) = default;
    Recipe& operator=(const Recipe&) = default;
};

using RecipeNode = RcpNode<Recipe>;
using RecipeList = RcpList<Recipe>;

template <> void RcpList<Recipe>::SortByName();
