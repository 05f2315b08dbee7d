/*
 * Runs a recipe search from the command line and hands the found recipes to a caller-supplied JSON
 * writer. The arguments are parsed and checked first, then turned into a SearchCriteria. The
 * collection files are read through a RecipeSearch, whose results move into a collection that is
 * written to the output device or file. Each stage can end the run with its own message on the
 * error device, so nothing is written as a result until all the reading has succeeded. Usage
 * errors give exit code 2, file errors and empty results 1.
 */
#include "search/SearchCommandLine.h"

#include "storage/CliFiles.h"
#include "storage/DocumentErrors.h"
#include "storage/FileException.h"
#include "storage/OutputFile.h"
#include "res/CommandIds.h"
#include "res/StringTable.h"
#include "search/RecipeSearch.h"
#include "search/SearchCriteria.h"

#include <QCommandLineParser>

#include <exception>
#include <optional>

namespace {

// Shared by the option's definition and the repeat check, which exempts this one name.
const QString kSearch = QStringLiteral("search");

// Writes the message and then the whole help text to the error device. It returns the usage exit
// code, so a caller can report and leave in one return statement.
int UsageError(QIODevice& err, const QString& message, const QCommandLineParser& parser)
{
    err.write(("tarvel: " + message + '\n').toLocal8Bit());
    err.write(parser.helpText().toLocal8Bit());
    return 2;
}

// The position of the word in the list is the mode's number, so the list must keep the order of
// SearchCriteria::MatchMode: "all" is at index 1, which is modeAllWords. The comparison is
// case-sensitive. An unknown word returns false and leaves *mode as it was.
bool ParseMode(const QString& text, qint32* mode)
{
    static const QStringList names{QStringLiteral("any"), QStringLiteral("all"), QStringLiteral("exact")};
    const qsizetype index = names.indexOf(text);
    if (index < 0)
        return false;
    *mode = qint32(index);
    return true;
}

} // namespace

bool SearchCommandLine::IsSearchInvocation(const QStringList& args)
{
    // Starts at 1 to pass over the program name. A "--" ends the options, so in "tarvel --
    // --search" the last word is a file name and no search is asked for.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--"))
            return false;
        if (args.at(i) == QLatin1String("--search"))
            return true;
    }
    return false;
}

int SearchCommandLine::Run(const QStringList& args, QIODevice& out, QIODevice& err, const JsonWriter& writeJson)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Search recipe collections as the Search dialog does and write the found recipes as JSON.\n"
                       "Texts are trimmed; a field takes part when its text is not empty. Recipes found in\n"
                       "any given field pass, or in all of them with --match-all; case is ignored unless\n"
                       "--match-case. Exit status: 0 found, 1 nothing found or a file error, 2 usage."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help."));
    const QCommandLineOption searchOption(kSearch, QStringLiteral("Search the collection files FILE..."));
    struct Field {
        QCommandLineOption text;
        QCommandLineOption mode;
    };
    // The order name, ingredients, method, notes is relied on below: the loop pairs these entries
    // by index with the mode pointers and with the arguments of SetTexts. A new field must go into
    // all three at the same place.
    const Field fields[] = {
        {{QStringLiteral("name"), QStringLiteral("Words sought in the recipe names."), QStringLiteral("TEXT")},
         {QStringLiteral("name-mode"), QStringLiteral("any word (default), all words, or the exact text."),
          QStringLiteral("any|all|exact")}},
        {{QStringLiteral("ingredients"), QStringLiteral("Words sought in the ingredients."), QStringLiteral("TEXT")},
         {QStringLiteral("ingredients-mode"), QStringLiteral("As --name-mode."), QStringLiteral("any|all|exact")}},
        {{QStringLiteral("method"), QStringLiteral("Words sought in the methods."), QStringLiteral("TEXT")},
         {QStringLiteral("method-mode"), QStringLiteral("As --name-mode."), QStringLiteral("any|all|exact")}},
        {{QStringLiteral("notes"), QStringLiteral("Words sought in the notes."), QStringLiteral("TEXT")},
         {QStringLiteral("notes-mode"), QStringLiteral("As --name-mode."), QStringLiteral("any|all|exact")}},
    };
    const QCommandLineOption matchAllOption(QStringLiteral("match-all"),
                                            QStringLiteral("A recipe must match in every given field."));
    const QCommandLineOption matchCaseOption(QStringLiteral("match-case"), QStringLiteral("Letter case must agree."));
    const QCommandLineOption minRatingOption(QStringLiteral("min-rating"),
                                             QStringLiteral("Lowest rating found (-2 to 2); -2, the default, "
                                                            "makes no rating test."),
                                             QStringLiteral("N"));
    const QCommandLineOption noSortOption(QStringLiteral("no-sort"),
                                          QStringLiteral("Keep the found order instead of sorting by name."));
    const QCommandLineOption outputOption(QStringLiteral("o"),
                                          QStringLiteral("Write the results to OUT instead of standard output."),
                                          QStringLiteral("OUT"));
    parser.addOptions({helpOption, searchOption});
    for (const Field& field : fields)
        parser.addOptions({field.text, field.mode});
    parser.addOptions({matchAllOption, matchCaseOption, minRatingOption, noSortOption, outputOption});
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("Collections to search, in this order."),
                                 QStringLiteral("FILE..."));

    // parse() reports a bad option by returning false, where process() would print and end the
    // program itself. That keeps the messages on err and the exit code in the caller's hands.
    if (!parser.parse(args))
        return UsageError(err, parser.errorText(), parser);
    // Tested before the check for --search, so that a request for help succeeds on its own, with
    // its text on the normal output.
    if (parser.isSet(helpOption)) {
        out.write(parser.helpText().toLocal8Bit());
        return 0;
    }
    if (!parser.isSet(searchOption))
        return UsageError(err, QStringLiteral("--search missing"), parser);
    // optionNames() lists a name once for each time it was given, so a count above 1 means a
    // repeat. Without this check value() would quietly use the last of the values. Repeating
    // --search is harmless since it carries no value.
    for (const QString& name : parser.optionNames()) {
        if (name != kSearch && parser.optionNames().count(name) > 1)
            return UsageError(err, QStringLiteral("--%1 given more than once").arg(name), parser);
    }
    const QStringList files = parser.positionalArguments();
    if (files.isEmpty())
        return UsageError(err, QStringLiteral("no collection file to search"), parser);

    SearchCriteria crit;
    QString texts[4];
    // Points straight at the mode members of crit, so ParseMode stores its result there without a
    // copy step.
    qint32* modes[4] = {&crit.m_nNameMode, &crit.m_nIngredientsMode, &crit.m_nMethodMode, &crit.m_nNotesMode};
    // A mode option that is absent leaves the criteria's default, any word. One that is present is
    // checked even when its field has no text, so a misspelt mode is reported in either case.
    for (int i = 0; i < 4; ++i) {
        texts[i] = parser.value(fields[i].text);
        if (parser.isSet(fields[i].mode) && !ParseMode(parser.value(fields[i].mode), modes[i]))
            return UsageError(err, QStringLiteral("--%1 takes any, all or exact").arg(fields[i].mode.names().first()),
                              parser);
    }
    // value() gives an empty string for an option left out, so that field ends up not given, just
    // like one whose text is only spaces.
    crit.SetTexts(texts[0], texts[1], texts[2], texts[3]);
    crit.m_bMatchAll = parser.isSet(matchAllOption);
    crit.m_bMatchCase = parser.isSet(matchCaseOption);
    crit.m_bSortResults = !parser.isSet(noSortOption);
    // Without the option the rating stays at -2. The conversion fails for "abc", "1.5" or a number
    // too large for a short, such as 40000; a value like 3 converts and is then refused by the
    // range test.
    if (parser.isSet(minRatingOption)) {
        bool ok = false;
        const short rating = parser.value(minRatingOption).toShort(&ok);
        if (!ok || rating < -2 || rating > 2)
            return UsageError(err, QStringLiteral("--min-rating takes a whole number from -2 to 2"), parser);
        crit.m_nMinRating = rating;
    }

    const QString output = parser.value(outputOption);
    // isSet is passed along because the text alone is empty both when -o is missing and when it
    // was given an empty name.
    if (const QString usage = CliFiles::EmptyOutputMessage(parser.isSet(outputOption), output); !usage.isEmpty())
        return UsageError(err, usage, parser);
    // A file named twice is one open collection, searched once.
    QStringList distinct;
    // From here on the list in distinct is used instead of files.
    if (const QString usage = CliFiles::DistinctCollections(files, output, QStringLiteral("searched"), &distinct);
        !usage.isEmpty())
        return UsageError(err, usage, parser);
    // The output name is checked together with the inputs, before any collection is read; without
    // -o it is an empty string in this list. A failure here counts as a file error, not a usage
    // error.
    if (const QString message = CliFiles::FirstNotRegularMessage(distinct + QStringList{output}); !message.isEmpty()) {
        err.write((message + '\n').toLocal8Bit());
        return 1;
    }

    // Each recipe is matched as it is read; only the found ones are kept.
    RecipeSearch search(crit, LoadString(IDS_SEARCH_RESULTS));
    // One failed file ends the run, and recipes already found in earlier files are not written.
    if (const QString failure = CliFiles::ReadEach(distinct, search); !failure.isEmpty()) {
        err.write((failure + '\n').toLocal8Bit());
        return 1;
    }

    // Null means that nothing was found. The run then ends before the output file is opened.
    std::unique_ptr<RcpBookNode> results = search.TakeResults();
    if (!results) {
        err.write((LoadString(IDS_NO_RECIPE_FOUND) + '\n').toLocal8Bit());
        return 1;
    }
    // release() gives up the unique_ptr's hold on the node, so results is null after the next call
    // and must not be used again.
    RcpBookList found;
    found.MoveIn(results.release(), nullptr, false);

    try {
        // Declared outside the if below because device may point into it and must stay valid until
        // the writing is over. It stays empty when the results go to out.
        std::optional<OutputFile> file;
        QIODevice* device = &out;
        if (!output.isEmpty()) {
            file.emplace(output);
            device = &file->Open();
        }
        // Commit follows the writing, so an exception from writeJson skips it.
        writeJson(*device, found);
        if (file)
            file->Commit();
    } catch (const FileException& e) {
        // Standard output has no file name of its own to show.
        const FileException named(e.GetCause(), e.GetPath().isEmpty() ? QStringLiteral("standard output") : e.GetPath());
        err.write((DescribeFileError(named) + '\n').toLocal8Bit());
        return 1;
    } catch (...) {
        // current_exception() has to be called inside the handler, while the exception is still
        // being handled.
        err.write((DescribeSaveFailure(std::current_exception()) + '\n').toLocal8Bit());
        return 1;
    }
    return 0;
}
