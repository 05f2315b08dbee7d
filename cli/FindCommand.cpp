/*
 * Looks for the recipes that answer a query while the collections are read, and writes the found
 * ones as the JSON of a collection. The query object serves as the sink: ReadEach feeds it the
 * files, and afterwards it gives the count and then the results, which are moved into a book list
 * for the JSON writer. Usage errors and file checks come before that reading. A file that cannot
 * be read ends the run even when others had matches.
 */
#include "cli/FindCommand.h"

#include "cli/CliSupport.h"
#include "formats/JsonExport.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"
#include "find/RecipeFind.h"
#include "storage/CliFiles.h"

#include <QCommandLineParser>
#include <QIODevice>

bool FindCommand::IsInvocation(const QStringList& args)
{
    return NamesOption(args, QLatin1String("--find"));
}

int FindCommand::Run(const QStringList& args, QIODevice& out, QIODevice& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Find the recipes of the collections FILE... that answer QUERY and write them as JSON, best first.\n"
        "Every word of QUERY is looked for in the names, ingredients, methods, notes and tags, in any case,\n"
        "with or without accents, ё as е, in any of its forms (Russian and English word endings); a word\n"
        "of five letters or more may be one letter off when nothing is found without. \"#tag\" asks for a\n"
        "tag, \"есть: a, b\" for ingredients holding all of a and b, \"без: c\" for none of c.\n"
        "Exit status: 0 found, 1 nothing found or a file error, 2 usage."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help."));
    const QCommandLineOption findOption(QStringLiteral("find"), QStringLiteral("What to find."),
                                        QStringLiteral("QUERY"));
    const QCommandLineOption outputOption(QStringLiteral("o"),
                                          QStringLiteral("Write the results to OUT instead of standard output."),
                                          QStringLiteral("OUT"));
    parser.addOptions({helpOption, findOption, outputOption});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Collections to look in, in this order."),
                                 QStringLiteral("FILE..."));
    // "--find --help" would read --help as the query.
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        out.write(parser.helpText().toLocal8Bit());
        return 0;
    }
    if (!parser.parse(args))
        return UsageError(err, parser.errorText(), parser);
    // Still needed for help asked for in another shape, such as -hoOUT, where h is joined to a
    // second short option.
    if (parser.isSet(helpOption)) {
        out.write(parser.helpText().toLocal8Bit());
        return 0;
    }
    for (const QCommandLineOption* option : {&findOption, &outputOption}) {
        if (parser.values(*option).size() > 1)
            return UsageError(err, QStringLiteral("--%1 given more than once").arg(option->names().first()), parser);
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return UsageError(err, QStringLiteral("no collection file to look in"), parser);
    const QString output = parser.value(outputOption);
    if (const QString usage = CliFiles::EmptyOutputMessage(parser.isSet(outputOption), output); !usage.isEmpty())
        return UsageError(err, usage, parser);

    RecipeFind find(parser.value(findOption), LoadString(IDS_SEARCH_RESULTS));
    // The query object is asked, not the text: a QUERY that is not empty can still hold nothing to
    // look for. A missing --find arrives here as an empty text.
    if (find.IsEmptyQuery())
        return UsageError(err, QStringLiteral("QUERY holds nothing to find"), parser);

    // A file named twice is one collection, looked in once.
    QStringList distinct;
    if (const QString usage = CliFiles::DistinctCollections(files, output, QStringLiteral("looked in"), &distinct);
        !usage.isEmpty())
        return UsageError(err, usage, parser);
    if (!RegularFilesOrSay(err, distinct + QStringList{output}))
        return 1;

    // Each recipe is matched as it is read; only the found ones are kept.
    if (const QString failure = CliFiles::ReadEach(distinct, find); !failure.isEmpty()) {
        Say(err, failure);
        return 1;
    }

    // Asked for before TakeResults, which takes the results out of find.
    const qsizetype count = find.Count();
    Say(err, count == 1 ? QStringLiteral("1 recipe found.") : QStringLiteral("%1 recipes found.").arg(count));
    std::unique_ptr<RcpBookNode> results = find.TakeResults();
    // With nothing found the count is already said, and OUT stays as it was, since
    // WriteOutputOrSay is not reached.
    if (!results)
        return 1;
    RcpBookList found;
    // The list takes the node over, so the unique_ptr has to let go of it or it would delete the
    // node as well.
    found.MoveIn(results.release(), nullptr, false);
    return WriteOutputOrSay(out, output, err, [&](QIODevice& device, const QString& shownName) {
        WriteCollectionJson(device, found, shownName);
    });
}
