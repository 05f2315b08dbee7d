/*
 * Reads the collections one after another, finds the groups of recipes that are nearly the same
 * and writes them as JSON. Each recipe goes to the finder and, in the same step, leaves its file,
 * folder and name in the sink's arrays; the groups give recipes by number, and that number is the
 * index into those arrays. So the reading has to be over before the groups are asked for, and the
 * sink has to live until the JSON is written. A file that fails to be read ends the run before any
 * JSON is written.
 */
#include "cli/DuplicatesCommand.h"

#include "cli/CliSupport.h"
#include "find/RecipeDuplicates.h"
#include "storage/CliFiles.h"
#include "storage/CollectionSink.h"

#include <QCommandLineParser>
#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <vector>

namespace {

constexpr qsizetype kWriteEvery = 1 << 20;

QByteArray Json(const QString& text)
{
    // Most names need no escape: their UTF-8 between quotes is what the
    // JSON writer makes of them, and far quicker to have.
    const bool plain = std::none_of(text.begin(), text.end(), [](QChar ch) {
        // JSON wants control characters, quotes and backslashes escaped. Surrogates take the slow
        // way too, even in proper pairs, since a lone one has no UTF-8 form.
        return ch.unicode() < 0x20 || ch == u'"' || ch == u'\\' || ch.isSurrogate();
    });
    if (plain)
        return '"' + text.toUtf8() + '"';
    // A lone string is no JSON document; an array of one is.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Cuts off the array's brackets: of the eight bytes ["a\"b"] the six of "a\"b" are left.
    return array.mid(1, array.size() - 2);
}

// Feeds the recipes read to the finder and keeps where each stands: its
// file, its book and chapters (as an index into the folders met) and its
// name, in UTF-8, all in a few arrays however many recipes there are.
class DuplicateSink : public CollectionSink
{
public:
    explicit DuplicateSink(RecipeDuplicates& duplicates) : m_duplicates(duplicates) {}

    void StartFile(int file) { m_nFile = file; }

    void BeginBook(const RcpBook& book, int) override
    {
        // The parent is the innermost folder still open, so it is read before this one is pushed.
        // Book A with chapter B gives {-1, A} and {0, B}, with m_open holding 0 and 1; a book C
        // begun after both are closed gets index 2 and parent -1.
        m_folders.push_back({m_open.empty() ? -1 : m_open.back(), book.m_strName.ToString()});
        m_open.push_back(qint32(m_folders.size() - 1));
    }
    // Only the open path gets shorter; the folder stays in m_folders, as recipes refer to it by
    // index.
    void EndBook() override { m_open.pop_back(); }
    void AddRecipe(const Recipe& recipe) override
    {
        // The start is taken before the name is appended and the end after it: Soup and then Pie
        // give 0 to 4 and 4 to 7. The finder gets the recipe in the same call, which keeps its
        // numbers in step with the arrays; a recipe left out of one of them would shift the places
        // of those after it.
        m_places.push_back({m_nFile, m_open.empty() ? -1 : m_open.back(), quint32(m_names.size())});
        recipe.m_strName.AppendUtf8(m_names);
        m_nameEnds.push_back(quint32(m_names.size()));
        m_duplicates.Add(recipe);
    }

    int FileOf(qsizetype recipe) const { return m_places[size_t(recipe)].file; }
    // The name as a JSON string: most are their UTF-8 between quotes.
    QByteArray NameJsonOf(qsizetype recipe) const
    {
        const Place& place = m_places[size_t(recipe)];
        const QByteArrayView name(m_names.constData() + place.name, qsizetype(m_nameEnds[size_t(recipe)] - place.name));
        const bool plain = std::none_of(name.begin(), name.end(), [](char byte) {
            // Without uchar, a byte from 0x80 up would be negative where char is signed and pass
            // for a control character, sending Cyrillic names the slow way.
            return uchar(byte) < 0x20 || byte == '"' || byte == '\\';
        });
        // Bytes that are no valid UTF-8 go through QString, which puts replacement characters in
        // their place, so the JSON stays valid UTF-8.
        if (plain && name.isValidUtf8())
            return '"' + name.toByteArray() + '"';
        return Json(QString::fromUtf8(name));
    }
    // The recipe's book and chapters as the items of a JSON array, made
    // once per folder: a group may hold most of a million recipes.
    const QByteArray& BookJsonOf(qsizetype recipe)
    {
        static const QByteArray kNone;
        const qint32 folder = m_places[size_t(recipe)].folder;
        if (folder < 0)
            return kNone;
        // Sized at the first call, once the files are read. If folders were added later, the cache
        // would start afresh and references handed out before would no longer hold.
        if (m_bookJson.size() != m_folders.size())
            m_bookJson.assign(m_folders.size(), {});
        QByteArray& json = m_bookJson[size_t(folder)];
        // Empty means not made yet: a finished entry has at least the two quotes of one name.
        if (json.isEmpty()) {
            QStringList path;
            // Climbs from the innermost folder to the top one; prepending puts the book before its
            // chapters, as in "Soups", "Cold".
            for (qint32 f = folder; f >= 0; f = m_folders[size_t(f)].parent)
                path.prepend(m_folders[size_t(f)].name);
            for (const QString& part : path)
                json += (json.isEmpty() ? "" : ", ") + Json(part);
        }
        return json;
    }

private:
    struct Folder {
        // Index into m_folders, or -1 for a top one. A parent is added before its children, so its
        // index is the smaller one and the climb in BookJsonOf ends.
        qint32 parent;
        QString name;
    };
    struct Place {
        int file;
        qint32 folder;
        quint32 name; // start in m_names
    };
    RecipeDuplicates& m_duplicates;
    int m_nFile = 0;
    std::vector<Folder> m_folders;
    std::vector<qint32> m_open;
    std::vector<Place> m_places;
    // End of each name in m_names, at the recipe's index in m_places. 32 bits are enough as long
    // as all the names together stay under 4 GiB.
    std::vector<quint32> m_nameEnds;
    QByteArray m_names;
    std::vector<QByteArray> m_bookJson;
};

} // namespace

bool DuplicatesCommand::IsInvocation(const QStringList& args)
{
    return NamesOption(args, QLatin1String("--duplicates"));
}

int DuplicatesCommand::Run(const QStringList& args, QIODevice& out, QIODevice& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Find the recipes of the collections FILE... that are nearly the same and write their groups as JSON.\n"
        "Recipes are compared by the words of their names and of their ingredient items (amounts, units\n"
        "and comments left out; word forms, case, accents and a typo forgiven), the ingredients weighing\n"
        "three times the name. Exit status: 0 written, 1 a file error, 2 usage."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help."));
    const QCommandLineOption duplicatesOption(QStringLiteral("duplicates"), QStringLiteral("Find near-duplicates."));
    const QCommandLineOption thresholdOption(
        QStringLiteral("threshold"),
        QStringLiteral("The least similarity of two recipes of a group, from 0 to 1 (default %1).")
            .arg(RecipeDuplicates::kDefaultThreshold),
        QStringLiteral("T"));
    const QCommandLineOption outputOption(QStringLiteral("o"),
                                          QStringLiteral("Write the groups to OUT instead of standard output."),
                                          QStringLiteral("OUT"));
    parser.addOptions({helpOption, duplicatesOption, thresholdOption, outputOption});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Collections to look in, in this order."),
                                 QStringLiteral("FILE..."));
    if (!parser.parse(args))
        return UsageError(err, parser.errorText(), parser);
    if (parser.isSet(helpOption)) {
        out.write(parser.helpText().toLocal8Bit());
        return 0;
    }
    for (const QCommandLineOption* option : {&thresholdOption, &outputOption}) {
        if (parser.values(*option).size() > 1)
            return UsageError(err, QStringLiteral("--%1 given more than once").arg(option->names().first()), parser);
    }
    double threshold = RecipeDuplicates::kDefaultThreshold;
    if (parser.isSet(thresholdOption)) {
        bool ok = false;
        threshold = parser.value(thresholdOption).toDouble(&ok);
        if (!ok || !(threshold > 0 && threshold <= 1))
            return UsageError(err, QStringLiteral("--threshold takes a number above 0, up to 1"), parser);
    }
    const QString output = parser.value(outputOption);
    if (const QString usage = CliFiles::EmptyOutputMessage(parser.isSet(outputOption), output); !usage.isEmpty())
        return UsageError(err, usage, parser);
    QStringList files;
    if (const QString usage =
            CliFiles::DistinctCollections(parser.positionalArguments(), output, QStringLiteral("looked in"), &files);
        !usage.isEmpty())
        return UsageError(err, usage, parser);
    if (files.isEmpty())
        return UsageError(err, QStringLiteral("no collection file to look in"), parser);
    if (!RegularFilesOrSay(err, files + QStringList{output}))
        return 1;

    // The recipes are read a file at a time, one recipe in memory: only
    // their words and places are kept.
    RecipeDuplicates duplicates(threshold);
    DuplicateSink sink(duplicates);
    if (const QString failure = CliFiles::ReadEach(files, sink, [&](int file) { sink.StartFile(file); });
        !failure.isEmpty()) {
        Say(err, failure);
        return 1;
    }
    // Nothing cancels the search of the command line.
    const std::vector<RecipeDuplicates::Group> groups = duplicates.Groups().value();
    Say(err, groups.size() == 1 ? QStringLiteral("1 group of near-duplicates found.")
                                : QStringLiteral("%1 groups of near-duplicates found.").arg(groups.size()));

    std::vector<QByteArray> fileNames;
    // In the order of files, so that the number given to StartFile finds its name here.
    for (const QString& file : files)
        fileNames.push_back(Json(file));
    return WriteOutputOrSay(out, output, err, [&](QIODevice& device, const QString&) {
        // Made in one buffer, written a megabyte or so at a time: the groups
        // may hold a million recipes.
        QByteArray text = "{\"groups\": [";
        for (size_t g = 0; g < groups.size(); ++g) {
            text += g ? ",\n  " : "\n  ";
            text += "{\"similarity\": ";
            // Rounded to two decimals, so 0.996 is written as 1.00.
            text += QByteArray::number(groups[g].similarity, 'f', 2);
            text += ", \"recipes\": [";
            for (size_t r = 0; r < groups[g].recipes.size(); ++r) {
                const qsizetype recipe = groups[g].recipes[r];
                text += r ? ", {\"file\": " : "{\"file\": ";
                text += fileNames[size_t(sink.FileOf(recipe))];
                text += ", \"book\": [";
                text += sink.BookJsonOf(recipe);
                text += "], \"name\": ";
                text += sink.NameJsonOf(recipe);
                text += '}';
                // Looked at after each recipe, not each group, as one group alone can be huge.
                // resize(0) empties the text but keeps its memory for the next stretch.
                if (text.size() >= kWriteEvery) {
                    device.write(text);
                    text.resize(0);
                }
            }
            text += "]}";
        }
        // With no groups the brackets close at once, giving {"groups": []}.
        text += groups.empty() ? "]}\n" : "\n]}\n";
        device.write(text);
    });
}
