/*
 * Decides whether the arguments ask for the command line and, if so, runs the one command they
 * name and gives back its exit code. The test for a command line and the run step over the
 * toolkit's options through the same helper, so neither takes the values of those options for
 * files. A run offers the cleaned arguments to the command classes in a fixed order, where the
 * first to claim them wins; PDF export, help, version, the backup list and the re-save are handled
 * here. Whether standard output was open is settled during static initialisation and kept in one
 * global.
 */
#include "cli/CliCommands.h"

#include "cli/CheckLinksCommand.h"
#include "cli/CliSupport.h"
#include "cli/DuplicatesCommand.h"
#include "cli/FindCommand.h"
#include "cli/FolderExportCommand.h"
#include "cli/ImportCommand.h"
#include "cli/IngredientsCommand.h"
#include "cli/JsonExportCommand.h"
#include "cli/JsonLdExportCommand.h"
#include "cli/MealMasterExportCommand.h"
#include "cli/PicturesCommand.h"
#include "cli/ShoppingListCommand.h"
#include "cli/TextExportCommand.h"
#include "storage/BackupRotation.h"
#include "storage/CliFiles.h"
#include "storage/CollectionFile.h"
#include "storage/DocumentErrors.h"
#include "storage/FileException.h"
#include "formats/JsonExport.h"
#include "storage/OutputFile.h"
#include "model/RcpBook.h"
#include "res/Version.h"
#include "recipeview/CookbookPdf.h"
#include "search/SearchCommandLine.h"
#include "settings/SettingsStore.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

// Options the window's toolkit takes itself, and those of them followed by a value.
const QStringList kToolkitFlags = {
    QStringLiteral("reverse"), QStringLiteral("nograb"), QStringLiteral("dograb"),
    QStringLiteral("sync"), QStringLiteral("widgetcount"),
};
// A name listed here claims the argument after it as well, so that value is not taken for a
// collection file. A value option missing from the list would leave its value behind as a FILE;
// one listed wrongly would swallow a real argument.
const QStringList kToolkitValueOptions = {
    QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle"), QStringLiteral("session"), QStringLiteral("style"),
    QStringLiteral("stylesheet"), QStringLiteral("display"), QStringLiteral("geometry"),
    QStringLiteral("title"), QStringLiteral("qmljsdebugger"),
};

// Whether the program started with standard output closed. Looked at before
// anything else runs, since the first file opened later would take its
// number; /dev/null takes it instead, so nothing is ever written there.
const bool g_bStdoutClosedAtStart = [] {
    // F_GETFD only looks at the descriptor. EBADF is the error that means it is not open; after
    // any other outcome standard output counts as open and is left alone.
    if (::fcntl(STDOUT_FILENO, F_GETFD) != -1 || errno != EBADF)
        return false;
    // open takes the lowest free number. With only descriptor 1 closed that is 1 itself and
    // nothing more is needed; with standard input closed too it is 0, so the descriptor is copied
    // to 1 and 0 is freed again.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null >= 0 && null != STDOUT_FILENO) {
        ::dup2(null, STDOUT_FILENO);
        ::close(null);
    }
    // The answer stays true after /dev/null has taken the number, and also when it could not be
    // opened: RunCli needs to know how the program was started, not how descriptor 1 looks by
    // then.
    return true;
}();

// How many arguments from args[i] on form one of the toolkit's own options:
// 0 when args[i] is none of them.
int ToolkitOptionLength(const QStringList& args, qsizetype i)
{
    const QString& arg = args.at(i);
    if (arg.size() < 2 || !arg.startsWith(QLatin1Char('-')))
        return 0;
    // One or two dashes are dropped and the name ends at the first '=', so "-style", "--style" and
    // "--style=fusion" all give "style".
    const QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1).section(QLatin1Char('='), 0, 0);
    if (kToolkitFlags.contains(name))
        return 1;
    // "--style=fusion" carries its value and is 1 long; "-style fusion" is 2. As the last
    // argument, "-style" has no value to claim and is 1, so a caller that adds the length never
    // steps past the end of args.
    if (kToolkitValueOptions.contains(name))
        return arg.contains(QLatin1Char('=')) || i + 1 >= args.size() ? 1 : 2;
    return 0;
}

bool IsPdfInvocation(const QStringList& args)
{
    return NamesOption(args, QLatin1String("--export-pdf"));
}

// The book of the collection with the given name: the first one so named.
const RcpBook* FindBook(const RcpBookList& books, const QString& name)
{
    // Follows the m_pNext chain from the head of the list and compares names exactly, case
    // included. An empty list or an unknown name ends in nullptr. The result points into books, so
    // it is good only while that list lives.
    for (const RcpBookNode* book = books.m_pHead; book; book = book->m_pNext) {
        if (book->m_strName == name)
            return book;
    }
    return nullptr;
}

// tarvel --export-pdf FILE [--book NAME] -o OUT: the printed cookbook of the
// whole collection or of one book, with the section fonts and page margins
// the window would print with.
int ExportPdf(const QStringList& args, QIODevice& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Write the collection FILE, or one book of it, as a PDF cookbook."));
    const QCommandLineOption pdfOption(QStringLiteral("export-pdf"), QStringLiteral("The collection to print."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption bookOption(QStringLiteral("book"), QStringLiteral("Print only the book NAME."),
                                        QStringLiteral("NAME"));
    const QCommandLineOption outputOption(QStringLiteral("o"), QStringLiteral("Write the PDF to OUT."),
                                          QStringLiteral("OUT"));
    parser.addOptions({pdfOption, bookOption, outputOption});
    // parse only records an error, where process would print it and end the program, so the
    // message and the exit code 2 are left to UsageError.
    if (!parser.parse(args))
        return UsageError(err, parser.errorText(), parser);
    if (!parser.positionalArguments().isEmpty())
        return UsageError(err, QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()),
                          parser);
    // value() gives the last of repeated values, so without this check "--book A --book B" would
    // print B and drop A without a word.
    for (const QCommandLineOption* option : {&pdfOption, &bookOption, &outputOption}) {
        if (parser.values(*option).size() > 1)
            return UsageError(err, QStringLiteral("--%1 given more than once").arg(option->names().first()), parser);
    }
    const QString input = parser.value(pdfOption);
    const QString output = parser.value(outputOption);
    if (input.isEmpty())
        return UsageError(err, QStringLiteral("FILE is an empty file name"), parser);
    // A PDF is no text for a terminal: it always goes to a file.
    if (output.isEmpty())
        return UsageError(err, QStringLiteral("--export-pdf needs -o OUT"), parser);
    if (CliFiles::SameFile(output, input))
        return UsageError(err, QStringLiteral("%1 is the collection file; write to another file").arg(output), parser);
    RcpBookList books;
    // The || stops at the first failure, so a path that is not a regular file is reported before
    // the collection is read. Each helper has written its message when it returns false.
    if (!RegularFilesOrSay(err, {input, output}) || !ReadCollectionOrSay(input, books, err))
        return 1;
    // root points either into books or at the book owned by whole, so both must outlive the call
    // to CookbookPdf::Write.
    std::unique_ptr<RcpBook> whole;
    const RcpBook* root = nullptr;
    // isSet is asked rather than whether the value is empty: --book "" looks for a book with an
    // empty name and does not fall back to the whole collection.
    if (parser.isSet(bookOption)) {
        root = FindBook(books, parser.value(bookOption));
        if (!root) {
            err.write(QStringLiteral("%1 has no book named \"%2\".\n").arg(input, parser.value(bookOption)).toLocal8Bit());
            return 1;
        }
    } else {
        // completeBaseName drops the folder and the last suffix only: "/home/soups.old.rcp" gives
        // "soups.old".
        whole = CookbookPdf::WholeCollection(books, QFileInfo(input).completeBaseName());
        root = whole.get();
    }

    // The fonts and margins the window prints with; nothing is written back.
    AppSettings settings;
    {
        QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Morvane Software"),
                        QStringLiteral("Tarvel"));
        LoadSettings(store, settings, SettingsEnvironment::Current());
    }
    CookbookPages::Options options = CookbookPages::OptionsFrom(settings);
    options.author = CookbookPdf::UserName();
    try {
        OutputFile file(output);
        // Not committed, the temporary file goes and an old OUT stays.
        if (!CookbookPdf::Write(file.Open(), *root, options)) {
            err.write(QStringLiteral("Could not write %1.\n").arg(output).toLocal8Bit());
            return 1;
        }
        file.Commit();
    } catch (const FileException& e) {
        err.write((DescribeFileError(e) + '\n').toLocal8Bit());
        return 1;
    } catch (...) {
        // current_exception has something to give only while an exception is being handled, so the
        // description is made here. FileException has a description of its own and must be caught
        // first, as this handler takes everything.
        err.write((DescribeSaveFailure(std::current_exception()) + '\n').toLocal8Bit());
        return 1;
    }
    return 0;
}

} // namespace

// Both tests are needed, since IsPdfInvocation does not know the toolkit's options: in "tarvel
// -style --export-pdf a.rcp" it finds --export-pdf, while IsCliInvocation skips that as the value
// of -style and answers no.
bool CliNeedsFonts(const QStringList& args)
{
    return IsCliInvocation(args) && IsPdfInvocation(args);
}

// The first argument that is an option but not one of the toolkit's decides for the command line,
// even when file names come before it. An unknown option counts too, so a mistyped one goes to the
// command line and not to a window. With files or toolkit options alone the answer is false.
bool IsCliInvocation(const QStringList& args)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // After "--" everything is a file name, however it begins, so a collection called
        // "-old.rcp" can still be meant for the window.
        if (arg == QLatin1String("--"))
            return false;
        if (const int length = ToolkitOptionLength(args, i)) {
            // The loop's own ++i takes one step, so only length - 1 is added: for "-style fusion"
            // at 1 and 2, i becomes 2 here and the next argument looked at is 3.
            i += length - 1;
            continue;
        }
        if (arg.size() >= 2 && arg.startsWith(QLatin1Char('-')))
            return true;
    }
    return false;
}

// The QFile objects only borrow the descriptors: opened from a number, they leave it open when
// they go. Both live until the overload with streams has returned.
int RunCli(const QStringList& args)
{
    const bool outClosed = g_bStdoutClosedAtStart;
    // Unbuffered on the descriptors, so a failing write is seen as it happens.
    QFile out;
    QFile err;
    // When standard output was closed at the start, out stays unopened and its writes fail, so a
    // command that checks them can return 1 instead of claiming success for output that went to
    // /dev/null.
    if (!outClosed)
        out.open(STDOUT_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    err.open(STDERR_FILENO, QIODevice::WriteOnly | QIODevice::Unbuffered);
    return RunCli(args, out, err);
}

// The lambda must capture nothing to convert to a plain function pointer, so the previous handler
// is kept in a static variable. Calling this twice would store the lambda as its own previous
// handler, and a critical message would then recurse without end.
void SilenceToolkitMessages()
{
    // Set once, before any message; read by the handler only.
    static QtMessageHandler toolkitHandler = nullptr;
    toolkitHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            toolkitHandler(type, context, text);
    });
}

// The first test that matches decides, by its place in this function and not by the order on the
// command line. What no command claims goes to the general parser below, which handles help,
// version, --backups and --resave and turns the rest into a usage error.
int RunCli(const QStringList& args, QIODevice& out, QIODevice& err)
{
    // The toolkit's own options mean nothing here; a window would take them.
    QStringList cliArgs;
    for (qsizetype i = 0; i < args.size(); ++i) {
        // args[0] is the program name and is kept whatever it looks like, since QCommandLineParser
        // skips the first entry. "tarvel -platform offscreen --find soup a.rcp" becomes "tarvel
        // --find soup a.rcp".
        const int length = i > 0 ? ToolkitOptionLength(args, i) : 0;
        if (length)
            i += length - 1;
        else
            cliArgs << args.at(i);
    }
    if (SearchCommandLine::IsSearchInvocation(cliArgs))
        return SearchCommandLine::Run(cliArgs, out, err, [](QIODevice& device, const RcpBookList& books) {
            WriteCollectionJson(device, books);
        });
    if (FindCommand::IsInvocation(cliArgs))
        return FindCommand::Run(cliArgs, out, err);
    if (CheckLinksCommand::IsInvocation(cliArgs))
        return CheckLinksCommand::Run(cliArgs, out, err);
    if (DuplicatesCommand::IsInvocation(cliArgs))
        return DuplicatesCommand::Run(cliArgs, out, err);
    if (ImportCommand::IsInvocation(cliArgs))
        return ImportCommand::Run(cliArgs, out, err);
    if (MealMasterExportCommand::IsInvocation(cliArgs))
        return MealMasterExportCommand::Run(cliArgs, out, err);
    if (JsonLdExportCommand::IsInvocation(cliArgs))
        return JsonLdExportCommand::Run(cliArgs, out, err);
    if (FolderExportCommand::IsInvocation(cliArgs))
        return FolderExportCommand::Run(cliArgs, out, err);
    if (TextExportCommand::IsInvocation(cliArgs))
        return TextExportCommand::Run(cliArgs, out, err);
    if (JsonExportCommand::IsInvocation(cliArgs))
        return JsonExportCommand::Run(cliArgs, out, err);
    if (IngredientsCommand::IsInvocation(cliArgs))
        return IngredientsCommand::Run(cliArgs, out, err);
    // --export-jsonld has a --pictures option of its own, so its command is asked before this one.
    // With --help or -h this command is passed over, and the general help below can answer
    // instead.
    if (PicturesCommand::IsInvocation(cliArgs) && !cliArgs.contains(QStringLiteral("--help"))
        && !cliArgs.contains(QStringLiteral("-h")))
        return PicturesCommand::Run(cliArgs, out, err);
    if (ShoppingListCommand::IsInvocation(cliArgs))
        return ShoppingListCommand::Run(cliArgs, out, err);

    // ExportPdf declares no help option and would refuse --help as unknown, so a request for help
    // goes on to the parser below.
    if (IsPdfInvocation(cliArgs) && !cliArgs.contains(QStringLiteral("--help")) && !cliArgs.contains(QStringLiteral("-h")))
        return ExportPdf(cliArgs, err);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Tarvel keeps recipe collections. Without options it opens each collection\n"
        "FILE in the window; with one of the options below it works on a collection\n"
        "without the window."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Show this help."));
    const QCommandLineOption versionOption({QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Show the version."));
    const QCommandLineOption textOption(QStringLiteral("export-text"),
                                        QStringLiteral("Write the collection FILE as plain text (code page 1251)."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption jsonOption(QStringLiteral("export-json"),
                                        QStringLiteral("Write the collection FILE as UTF-8 JSON (pictures as their "
                                                       "type, size and SHA-256)."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption picturesOption(QStringLiteral("pictures"),
                                            QStringLiteral("Write every picture of the collection FILE to the folder "
                                                           "given with -o, one file each, named after its recipe, "
                                                           "book or chapter; an existing file is never overwritten."),
                                            QStringLiteral("FILE"));
    const QCommandLineOption resaveOption(QStringLiteral("resave"),
                                          QStringLiteral("Read the collection FILE and write it again to OUT."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption backupsOption(QStringLiteral("backups"),
                                           QStringLiteral("List the backups kept of the collection FILE, newest "
                                                          "first, one path a line."),
                                           QStringLiteral("FILE"));
    const QCommandLineOption outputOption(QStringLiteral("o"),
                                          QStringLiteral("Write the export to OUT instead of standard output."),
                                          QStringLiteral("OUT"));
    // Listed so that --help names every command; a search never reaches this parser.
    const QCommandLineOption searchOption(QStringLiteral("search"),
                                          QStringLiteral("Search the collections FILE... as the Search dialog does and "
                                                         "write the found recipes as JSON; "
                                                         "tarvel --search --help lists its options."),
                                          QStringLiteral("FILE..."));
    const QCommandLineOption findOption(QStringLiteral("find"),
                                        QStringLiteral("Find the recipes of the collections FILE... that answer "
                                                       "QUERY (words in any form, a typo forgiven, #tag, "
                                                       "\"есть: ...\", \"без: ...\") and write them as JSON, "
                                                       "best first; tarvel --find --help says more."),
                                        QStringLiteral("QUERY"));
    // Declared without a value name, so to this parser it is a plain switch and the files after it
    // are positional arguments.
    const QCommandLineOption checkLinksOption(QStringLiteral("check-links"),
                                              QStringLiteral("List every link [[...]] of the collections FILE... "
                                                             "that finds no recipe."));
    const QCommandLineOption duplicatesOption(QStringLiteral("duplicates"),
                                              QStringLiteral("Write the groups of recipes of the collections FILE... "
                                                             "that are nearly the same (names and ingredient items; "
                                                             "--threshold T, default 0.7) as JSON."));
    // Listed so that --help names them; their own commands read them.
    const QCommandLineOption importOption(QStringLiteral("import"),
                                          QStringLiteral("Add the recipes of each FILE (Meal-Master, schema.org "
                                                         "JSON-LD, a web page holding it, the JSON of "
                                                         "--export-json, Paprika, MasterCook, Cooklang or "
                                                         "RezKonv) to COLLECTION, one new book per FILE; "
                                                         "a FILE may be a folder of Cooklang files or an "
                                                         "http:// or https:// address."),
                                          QStringLiteral("FILE..."));
    const QCommandLineOption intoOption(QStringLiteral("into"),
                                        QStringLiteral("The collection --import adds to (made when missing)."),
                                        QStringLiteral("COLLECTION"));
    const QCommandLineOption mmfOption(QStringLiteral("export-mmf"),
                                       QStringLiteral("Write the collection FILE as Meal-Master text."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption jsonLdOption(QStringLiteral("export-jsonld"),
                                          QStringLiteral("Write the collection FILE as a JSON array of schema.org "
                                                         "Recipe objects, the pictures as data: addresses or, with "
                                                         "--pictures DIR, as files in DIR."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption ingredientsOption(
        QStringLiteral("ingredients"),
        QStringLiteral("Write what Tarvel reads in the ingredient lines of the collection FILE (amount, unit, item, "
                       "comment) and the recipes as shown scaled (--factor F or --servings N) and in --units "
                       "original or metric, as UTF-8 JSON; tarvel --ingredients --help lists its options."),
        QStringLiteral("FILE"));
    const QCommandLineOption markdownOption(QStringLiteral("export-markdown"),
                                            QStringLiteral("Write the collection FILE into the folder DIR (-o), new or "
                                                           "empty, as Markdown: a folder per book and chapter, a file "
                                                           "per recipe with YAML front matter, an index.md in each."),
                                            QStringLiteral("FILE"));
    const QCommandLineOption htmlOption(QStringLiteral("export-html"),
                                        QStringLiteral("Write the collection FILE into the folder DIR (-o), new or "
                                                       "empty, as a web book: index.html with the tree, a page per "
                                                       "recipe with its schema.org JSON-LD, style.css."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption shoppingOption(
        QStringLiteral("shopping-list"),
        QStringLiteral("Write one shopping list from the recipes of the collection FILE (--recipe PATH for some of "
                       "them, --servings N to scale each first, --units metric for grams and millilitres), the same "
                       "item added up across them, as UTF-8 text or --json; tarvel --shopping-list --help lists its "
                       "options."),
        QStringLiteral("FILE"));
    const QCommandLineOption encodingOption(QStringLiteral("encoding"),
                                            QStringLiteral("The code page --import reads (default: guessed) or "
                                                           "--export-mmf writes (default: cp1251 when the text "
                                                           "fits, else utf-8)."),
                                            QStringLiteral("NAME"));
    const QCommandLineOption pdfOption(QStringLiteral("export-pdf"),
                                       QStringLiteral("Write the collection FILE as a PDF cookbook to OUT (-o): "
                                                      "title page, contents, page numbers; --book NAME prints "
                                                      "only that book."),
                                       QStringLiteral("FILE"));
    const QCommandLineOption bookOption(QStringLiteral("book"), QStringLiteral("With --export-pdf: the book to print."),
                                        QStringLiteral("NAME"));
    parser.addOptions({helpOption, versionOption, textOption, jsonOption, picturesOption, mmfOption, jsonLdOption, markdownOption,
                       htmlOption, ingredientsOption, shoppingOption, resaveOption, pdfOption, bookOption, searchOption,
                       findOption, checkLinksOption, duplicatesOption, importOption, intoOption, encodingOption, backupsOption,
                       outputOption});
    // Serves the help text only: parse accepts positional arguments in any number, so their count
    // is checked further down.
    parser.addPositionalArgument(QStringLiteral("OUT"), QStringLiteral("Where --resave writes."),
                                 QStringLiteral("[OUT]"));

    // An error comes before anything else: an unknown option beside --help gives the usage error,
    // not the plain help.
    if (!parser.parse(cliArgs))
        return UsageError(err, parser.errorText(), parser);
    if (parser.isSet(helpOption)) {
        // The window's usage first, then the parser's for the options.
        QString help = parser.helpText();
        // Cuts the parser's own usage line, newline included, and puts these in its place. If
        // there were no newline, indexOf would give -1 and the length would be 0, so the lines
        // would go in front and nothing would be lost.
        help.replace(0, help.indexOf(QLatin1Char('\n')) + 1,
                     QStringLiteral("Usage: tarvel [FILE...]\n"
                                    "       tarvel --export-text FILE [-o OUT]\n"
                                    "       tarvel --export-json FILE [-o OUT]\n"
                                    "       tarvel --pictures FILE -o DIR\n"
                                    "       tarvel --export-mmf FILE [-o OUT] [--encoding NAME]\n"
                                    "       tarvel --export-jsonld FILE [-o OUT] [--pictures DIR]\n"
                                    "       tarvel --export-markdown FILE -o DIR\n"
                                    "       tarvel --export-html FILE -o DIR\n"
                                    "       tarvel --ingredients FILE [--factor F | --servings N] "
                                    "[--units original|metric] [-o OUT]\n"
                                    "       tarvel --shopping-list FILE [--recipe PATH]... [--servings N] "
                                    "[--units original|metric] [--json] [-o OUT]\n"
                                    "       tarvel --resave FILE OUT\n"
                                    "       tarvel --export-pdf FILE [--book NAME] -o OUT\n"
                                    "       tarvel --search FILE... [criteria] [-o OUT]\n"
                                    "       tarvel --find QUERY FILE... [-o OUT]\n"
                                    "       tarvel --check-links FILE...\n"
                                    "       tarvel --duplicates FILE... [--threshold T] [-o OUT]\n"
                                    "       tarvel --import FILE... --into COLLECTION [--encoding NAME]\n"
                                    "       tarvel --backups FILE\n"));
        out.write(help.toLocal8Bit());
        return 0;
    }
    if (parser.isSet(versionOption)) {
        // Looked at after help, so with both given only the help is shown. TARVEL_VERSION must be
        // a string literal, as the compiler joins it to its neighbours.
        out.write(QByteArray("tarvel " TARVEL_VERSION "\n"));
        return 0;
    }

    if (parser.isSet(backupsOption)) {
        // The three tests catch a repeated --backups, a stray file name and another option beside
        // it. optionNames lists the options found, so "--backups a.rcp -o b" gives 2 names and is
        // refused.
        if (parser.values(backupsOption).size() != 1 || !parser.positionalArguments().isEmpty()
            || parser.optionNames().size() != 1)
            return UsageError(err, QStringLiteral("--backups takes one FILE and nothing else"), parser);
        const QString file = parser.value(backupsOption);
        if (file.isEmpty())
            return UsageError(err, QStringLiteral("FILE is an empty file name"), parser);
        // A mistyped name would list nothing, as a file never saved does.
        if (!QFileInfo::exists(file)) {
            Say(err, QStringLiteral("%1 was not found.").arg(file));
            return 1;
        }
        if (!RegularFilesOrSay(err, {file}))
            return 1;
        // The lines are gathered first and written at once, so one comparison of sizes finds a
        // failed or short write. OnOneLine quotes a name with a line break, so each backup stays
        // on a line of its own. With no backups, 0 bytes are written and the result is 0.
        QByteArray lines;
        for (const QString& backup : BackupRotation::List(file))
            lines += OnOneLine(QFile::encodeName(backup)) + '\n';
        return out.write(lines) == lines.size() ? 0 : 1;
    }

    // The exports have commands of their own; only --resave is left here.
    const QStringList resaves = parser.values(resaveOption);
    // Reached also by an option that means nothing alone, such as --book: it parses well, but
    // there is no --resave, so the size is 0. Two --resave options give 2 and are refused too.
    if (resaves.size() != 1)
        return UsageError(err, QStringLiteral("give exactly one of --export-text, --export-json or --resave"),
                          parser);
    const QString input = resaves.first();
    const QStringList positional = parser.positionalArguments();
    // OUT comes as the one positional argument here, so -o is refused rather than ignored: in
    // "--resave a.rcp b.rcp" FILE is a.rcp and OUT is b.rcp.
    if (parser.isSet(outputOption) || positional.size() != 1)
        return UsageError(err, QStringLiteral("--resave takes FILE and OUT"), parser);
    const QString output = positional.first();
    if (output.isEmpty())
        return UsageError(err, QStringLiteral("OUT is an empty file name"), parser);
    if (input.isEmpty())
        return UsageError(err, QStringLiteral("FILE is an empty file name"), parser);
    // Checked before anything is read, so nothing is written over a collection.
    if (CliFiles::SameFile(output, input))
        return UsageError(err, QStringLiteral("%1 is the collection file; write to another file").arg(output), parser);
    if (!RegularFilesOrSay(err, {input, output}))
        return 1;

    return CopyCollectionKeepingBackupsOrSay(input, output, err) ? 0 : 1;
}
