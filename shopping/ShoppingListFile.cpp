/*
 * Turns the shopping list into JSON and back, and keeps that JSON in a file of a private folder.
 * Load opens the folder and the file, bounds the size and hands the bytes to FromJson; Save takes
 * the text from ToJson and commits it through OutputFile. Failures come back as text, in
 * Loaded::problem or as the result of Save. Loaded entries are not marked as found, so they add
 * nothing to the merged list until ShoppingList::Resolve has looked them up.
 */
#include "shopping/ShoppingListFile.h"

#include "storage/DocumentErrors.h"
#include "storage/FileException.h"
#include "storage/OutputFile.h"
#include "storage/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kFileName = "shopping-list.json";

// True the first time an entry's collection and path are met.
bool Unseen(QSet<QStringList>& seen, const ShoppingList::Entry& entry)
{
    // The key is a list of separate names with the collection in front, so no separator can blur
    // where one name ends.
    QStringList key = entry.path;
    key.prepend(entry.collection);
    if (seen.contains(key))
        return false;
    seen.insert(key);
    return true;
}

// An unset or relative XDG_DATA_HOME is ignored, as the XDG rules ask; a relative one would depend
// on the folder the program was started in.
QString DataHome(const QString& base)
{
    if (!base.isEmpty())
        return base;
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data;
}

double Positive(const QJsonValue& value)
{
    const double number = value.toDouble();
    return std::isfinite(number) && number > 0 && number <= 1e6 ? number : 0;
}

} // namespace

QByteArray ShoppingListFile::ToJson(const ShoppingList& list)
{
    QJsonArray recipes;
    for (const ShoppingList::Entry& entry : list.Entries()) {
        QJsonObject recipe{{"collection", entry.collection}, {"path", QJsonArray::fromStringList(entry.path)}};
        // Servings of 0 and a factor of 1 are left out, being what FromJson assumes when they are
        // absent.
        if (entry.servings > 0)
            recipe.insert("servings", entry.servings);
        if (entry.factor != 1)
            recipe.insert("factor", entry.factor);
        recipes.append(recipe);
    }
    // A QSet has no fixed order; sorting gives equal sets equal text.
    QStringList bought(list.Bought().begin(), list.Bought().end());
    bought.sort();
    const QJsonObject root{{"recipes", recipes}, {"bought", QJsonArray::fromStringList(bought)}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

ShoppingListFile::Loaded ShoppingListFile::FromJson(const QByteArray& json)
{
    Loaded loaded;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    // Two cases meet here: text that does not parse, and valid JSON with another root, such as an
    // array, for which the parser has no error to quote.
    if (!doc.isObject()) {
        loaded.problem = error.error != QJsonParseError::NoError ? error.errorString()
                                                                   : QStringLiteral("it holds no list");
        return loaded;
    }
    const QJsonObject root = doc.object();
    // The list holds a recipe once; a file edited by hand may not.
    QSet<QStringList> seen;
    // Values of the wrong type read as empty, so a bad record ends up with too short a path and is
    // skipped while the rest still loads.
    for (const QJsonValue& value : root.value("recipes").toArray()) {
        if (loaded.entries.size() >= size_t(kMaxRecipes))
            break;
        const QJsonObject recipe = value.toObject();
        ShoppingList::Entry entry;
        entry.collection = recipe.value("collection").toString();
        for (const QJsonValue& name : recipe.value("path").toArray())
            entry.path.append(name.toString());
        // A path is at least a book and a recipe.
        if (entry.path.size() < 2 || !Unseen(seen, entry))
            continue;
        // 0 is kept for now; Resolve replaces it by the recipe's own servings when those are
        // known.
        entry.servings = Positive(recipe.value("servings"));
        entry.factor = Positive(recipe.value("factor"));
        if (!entry.factor)
            entry.factor = 1;
        loaded.entries.push_back(std::move(entry));
    }
    for (const QJsonValue& key : root.value("bought").toArray())
        if (key.isString())
            loaded.bought.insert(key.toString());
    return loaded;
}

ShoppingListFile::Loaded ShoppingListFile::Load(const QString& base)
{
    Loaded loaded;
    const PrivateFolder folder(DataHome(base), {QStringLiteral("tarvel")}, false);
    if (!folder.IsOpen()) {
        loaded.problem = folder.Failure();
        return loaded;
    }
    // No list saved yet is an empty one.
    struct stat st;
    // Only ENOENT means no list. A link without a target is still seen here, as links are not
    // followed, and goes on to the open below, where it fails with a reason.
    if (::fstatat(folder.Fd(), kFileName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
        return loaded;
    QString why;
    const int fd = PrivateFolder::OpenOwnFile(folder.Fd(), kFileName, &why);
    if (fd < 0) {
        loaded.problem = QStringLiteral("%1/%2: %3").arg(folder.Path(), QFile::decodeName(kFileName), why);
        return loaded;
    }
    QFile file;
    // AutoCloseHandle hands fd to the QFile once it is open; if that fails, closing it is still up
    // to this function.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        loaded.problem = file.errorString();
        return loaded;
    }
    if (file.size() > kMaxBytes) {
        loaded.problem = QStringLiteral("%1 is larger than %2 MB").arg(file.fileName()).arg(kMaxBytes >> 20);
        return loaded;
    }
    // The file may have grown since its size was asked. Reading one byte past the limit shows that
    // without taking in the rest. The limit is 8 << 20 bytes, so >> 20 gives the 8 in the message.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes) {
        loaded.problem = QStringLiteral("the list is larger than %1 MB").arg(kMaxBytes >> 20);
        return loaded;
    }
    loaded = FromJson(bytes);
    if (!loaded.problem.isEmpty())
        loaded.problem = QStringLiteral("%1/%2: %3").arg(folder.Path(), QFile::decodeName(kFileName), loaded.problem);
    return loaded;
}

QString ShoppingListFile::Save(const ShoppingList& list, const QString& base)
{
    const PrivateFolder folder(DataHome(base), {QStringLiteral("tarvel")}, true);
    if (!folder.IsOpen())
        return folder.Failure();
    // A link there is not the list: nothing is written where it leads.
    struct stat st;
    // A missing file passes, as the first save has to create it.
    if (::fstatat(folder.Fd(), kFileName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
        return QStringLiteral("%1/%2 is not a regular file").arg(folder.Path(), QFile::decodeName(kFileName));
    try {
        OutputFile file(folder.Path() + QLatin1Char('/') + QFile::decodeName(kFileName));
        QIODevice& device = file.Open();
        const QByteArray json = ToJson(list);
        // A short write returns before Commit, so cut text is not committed.
        if (device.write(json) != json.size())
            return device.errorString();
        file.Commit();
    } catch (const FileException& e) {
        return DescribeFileError(e);
    } catch (...) {
        return DescribeSaveFailure(std::current_exception());
    }
    return QString();
}
