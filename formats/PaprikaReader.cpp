/*
 * Unpacks gzip-compressed recipe JSON and hands each recipe to a hook. ReadRecipe and ReadArchive
 * both lead to Take, which inflates the data, has FromJson fill a recipe and calls the recipe
 * hook; failures go to the problem hook together with whether a recipe was lost. In an archive one
 * budget of expanded bytes runs through the members, and a member that cannot be read does not
 * stop those after it.
 */
#include "formats/PaprikaReader.h"

#include "formats/Inflate.h"
#include "formats/ZipArchive.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <utility>

namespace {

// Accepts a number where text is expected, so a servings value of 4 gives "4". A missing key or a
// value of another type gives an empty string.
QString Text(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 15);
    return value.toString().trimmed();
}


} // namespace

PaprikaReader::PaprikaReader(RecipeHook recipe, ProblemHook problem)
    : m_recipeHook(std::move(recipe)), m_problemHook(std::move(problem))
{
}

int PaprikaReader::Rating(int stars)
{
    // No stars is no opinion; one to five stars run from the worst to the best.
    if (stars <= 0 || stars > 5)
        return 0;
    // One star gives -2, three give 0 and five give 2.
    return stars - 3;
}

// An archive of 10 MB may expand to 256 + 320 = 576 MB. The size is capped at 2^40 before it is
// multiplied, so the product is at most 2^45 and cannot overflow.
qint64 PaprikaReader::TotalLimit(qint64 size)
{
    // A photo hardly compresses, a recipe's text some tenfold; a member and
    // the gzip data in it both count.
    return (qint64(256) << 20) + std::min<qint64>(size, qint64(1) << 40) * 32;
}

bool PaprikaReader::FromJson(const QByteArray& json, ImportedRecipe* recipe, QString* why)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError) {
        *why = QStringLiteral("broken JSON at byte %1: %2").arg(error.offset).arg(error.errorString());
        return false;
    }
    // Valid JSON that is no object, an array for instance, gives an empty object here and is
    // refused by the name check below.
    const QJsonObject object = document.object();
    recipe->name = Text(object, "name").simplified();
    // The name is the one field a recipe must have; the others stay empty when the JSON lacks
    // them.
    if (recipe->name.isEmpty()) {
        *why = QStringLiteral("not a recipe: no name");
        return false;
    }
    recipe->ingredients = ImportedRecipe::Lines(Text(object, "ingredients"));
    recipe->method = ImportedRecipe::Lines(Text(object, "directions"));
    recipe->notes = ImportedRecipe::Lines(Text(object, "notes"));
    recipe->description = Text(object, "description");
    recipe->nutrition = Text(object, "nutritional_info");
    for (const QJsonValue& category : object.value(QLatin1String("categories")).toArray()) {
        // Older files give the category as an object with its name.
        const QString name = (category.isObject() ? category.toObject().value(QLatin1String("name")) : category)
                                 .toString()
                                 .simplified();
        if (!name.isEmpty())
            recipe->tags.append(name);
    }
    recipe->tags.removeDuplicates();
    recipe->servings = Text(object, "servings");
    recipe->source = Text(object, "source");
    recipe->url = Text(object, "source_url");
    recipe->prepTime = Text(object, "prep_time");
    recipe->cookTime = Text(object, "cook_time");
    recipe->totalTime = Text(object, "total_time");
    // A missing rating reads as 0, which Rating turns into no opinion.
    recipe->rating = Rating(object.value(QLatin1String("rating")).toInt());
    QByteArray photo = QByteArray::fromBase64(object.value(QLatin1String("photo_data")).toString().toLatin1());
    if (!photo.isEmpty())
        recipe->pictures.push_back({std::move(photo), QString()});
    return true;
}

// Lowers budget by what was inflated before looking at whether that succeeded, so that broken data
// uses up the allowance as well.
void PaprikaReader::Take(const QByteArray& gzip, const QString& where, qint64* budget)
{
    const QString prefix = where.isEmpty() ? QString() : where + QLatin1String(": ");
    QByteArray json;
    QString why;
    qint64 inflated = 0;
    const bool ok = Inflate::Gunzip(gzip, std::min(kMaxRecipeSize, *budget), &json, &why, &inflated);
    *budget -= inflated;
    if (!ok) {
        m_problemHook(prefix + why, true);
        return;
    }
    ImportedRecipe recipe;
    if (!FromJson(json, &recipe, &why)) {
        m_problemHook(prefix + why, true);
        return;
    }
    m_recipeHook(recipe);
}

void PaprikaReader::ReadRecipe(const QByteArray& gzip)
{
    if (!Inflate::IsGzip(gzip)) {
        m_problemHook(QStringLiteral("not a Paprika recipe (no gzip data)"), true);
        return;
    }
    // A file of its own has no other recipes to share an allowance with, so it gets the full size
    // of one recipe.
    qint64 budget = kMaxRecipeSize;
    Take(gzip, QString(), &budget);
}

void PaprikaReader::ReadArchive(QIODevice& device)
{
    ZipArchive archive(device);
    QString why;
    if (!archive.Open(kMaxMembers, &why)) {
        m_problemHook(why, false);
        return;
    }
    // Names that would leave a folder are made by hand to harm whoever
    // unpacks the archive: nothing of it is trusted.
    for (qint64 i = 0; i < archive.Count(); ++i) {
        // The names are gone through in a pass of their own, before any member is read, so no
        // recipe has reached the hook when the archive is refused.
        if (ZipArchive::IsUnsafeName(archive.Name(i))) {
            m_problemHook(QStringLiteral("member name \"%1\" leads out of the archive; nothing of it is read")
                              .arg(archive.Name(i)),
                          false);
            return;
        }
    }
    // Shared by the members and charged twice for a recipe: a member of 2 MB whose gzip data
    // inflates to 3 MB takes 5 MB off it.
    qint64 budget = TotalLimit(device.size());
    bool found = false;
    bool told = false;
    // Remembers that something was said, so that the closing message does not follow a more exact
    // one.
    const auto tell = [&](const QString& what, bool lost) {
        told = true;
        m_problemHook(what, lost);
    };
    for (qint64 i = 0; i < archive.Count(); ++i) {
        if (archive.IsFolder(i))
            continue;
        const QString name = archive.Name(i);
        // Recipes handed on before this point stay. The rest of the archive is told as one loss,
        // however many members it has.
        if (budget <= 0) {
            tell(QStringLiteral("the archive expands to more than %1 MB; the rest from %2 on is not read")
                              .arg(TotalLimit(device.size()) >> 20)
                              .arg(name),
                          true);
            return;
        }
        QByteArray gzip;
        qint64 inflated = 0;
        const bool ok = archive.Read(i, std::min(kMaxRecipeSize, budget), &gzip, &why, &inflated);
        budget -= inflated;
        if (!ok) {
            tell(name + QLatin1String(": ") + why, true);
            continue;
        }
        // Whatever else an archive holds beside its recipes is no recipe lost.
        if (!Inflate::IsGzip(gzip))
            continue;
        // Set before Take, so a gzip member whose JSON turns out broken still counts as found and
        // the message at the end is left out.
        found = true;
        Take(gzip, name, &budget);
    }
    // An archive with no members at all ends here too.
    if (!found && !told)
        tell(QStringLiteral("a zip archive without Paprika recipes"), false);
}
