#pragma once

#include "formats/ImportedRecipe.h"

#include <QByteArray>
#include <QString>

#include <functional>

class QIODevice;
class QJsonObject;

// Reads the recipe files of Paprika: a single recipe (gzip-compressed JSON)
// and an archive of them (a zip archive of such recipes). Whatever a file
// says of its sizes, no member is taken beyond kMaxRecipeSize, an archive of
// more than kMaxMembers members is refused, and all that an archive expands
// to together is bounded by its own size (TotalLimit), so memory and time
// stay in proportion to the file.
class PaprikaReader
{
public:
    static constexpr qint64 kMaxMembers = 50000;
    // One recipe with its photos, compressed or not.
    static constexpr qint64 kMaxRecipeSize = qint64(64) << 20;

    using RecipeHook = std::function<void(ImportedRecipe&)>;
    // What went wrong, and whether a recipe was lost with it.
    using ProblemHook = std::function<void(const QString& why, bool lost)>;

    PaprikaReader(RecipeHook recipe, ProblemHook problem);

    // A single recipe file, all its bytes.
    void ReadRecipe(const QByteArray& gzip);
    // An archive of recipes, from a seekable device.
    void ReadArchive(QIODevice& device);

    // A recipe's JSON into recipe; false with why when it is none.
    static bool FromJson(const QByteArray& json, ImportedRecipe* recipe, QString* why);
    // Paprika's stars, 0 (none) to 5, as a rating from -2 to 2.
    static int Rating(int stars);
    // The most an archive of size bytes may expand to in all.
    static qint64 TotalLimit(qint64 size);

private:
    // One recipe's gzip data; where names it in messages (empty: the file).
    void Take(const QByteArray& gzip, const QString& where, qint64* budget);

    RecipeHook m_recipeHook;
    ProblemHook m_problemHook;
};
