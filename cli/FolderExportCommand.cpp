/*
 * Writes a collection into a folder as many files, either as a web book or as Markdown. Run picks
 * the format from the raw arguments, builds a parser that knows only that format's export option,
 * and checks the usage and the collection before the folder object is made. The chosen sink is
 * first given a way to read the collection for its links, then has the whole collection streamed
 * into it, and is finished before the folder is committed. An exception on the way skips the
 * commit and ends in exit code 1.
 */
#include "cli/FolderExportCommand.h"

#include "cli/CliSupport.h"
#include "formats/MarkdownExportSink.h"
#include "formats/WebBookExportSink.h"
#include "settings/AppSettings.h"
#include "settings/SectionCss.h"
#include "settings/SettingsStore.h"
#include "storage/DocumentErrors.h"
#include "storage/ExportFolder.h"
#include "storage/FileException.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QIODevice>
#include <QSettings>

namespace {

const QLatin1String kMarkdown("--export-markdown");
const QLatin1String kHtml("--export-html");

// The section fonts the window shows recipes in; nothing is written back.
QString SectionFontsCss()
{
    AppSettings settings;
    QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Morvane Software"),
                    QStringLiteral("Tarvel"));
    LoadSettings(store, settings, SettingsEnvironment::Current());
    return SectionCss::FromSettings(settings);
}

} // namespace

bool FolderExportCommand::IsInvocation(const QStringList& args)
{
    return NamesOption(args, kMarkdown) || NamesOption(args, kHtml);
}

int FolderExportCommand::Run(const QStringList& args, QIODevice& out, QIODevice& err)
{
    const bool html = NamesOption(args, kHtml);
    // Drops the two dashes, which NamesOption needs but a QCommandLineOption name must not have:
    // --export-html becomes export-html.
    const QString option = QString(html ? kHtml : kMarkdown).mid(2);
    QCommandLineParser parser;
    parser.setApplicationDescription(html ? QStringLiteral("Writes the collection FILE as a web book into DIR.")
                                          : QStringLiteral("Writes the collection FILE as Markdown files into DIR."));
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help."));
    const QCommandLineOption exportOption(option, QStringLiteral("The collection to write."), QStringLiteral("FILE"));
    const QCommandLineOption outputOption(QStringLiteral("o"),
                                          QStringLiteral("The folder to write, new or empty."), QStringLiteral("DIR"));
    parser.addOptions({helpOption, exportOption, outputOption});
    if (!parser.parse(args))
        return UsageError(err, parser.errorText(), parser);
    if (parser.isSet(helpOption)) {
        QString help = parser.helpText();
        help.replace(0, help.indexOf(QLatin1Char('\n')) + 1,
                     QStringLiteral("Usage: tarvel --%1 FILE -o DIR\n").arg(option));
        out.write(help.toLocal8Bit());
        return 0;
    }
    // Both options, each with a FILE, fail in parse already, as the parser knows just one of them.
    // This catches --export-html --export-markdown, where the second is taken as the FILE of the
    // first.
    if (NamesOption(args, kHtml) && NamesOption(args, kMarkdown))
        return UsageError(err, QStringLiteral("give one of --export-markdown and --export-html"), parser);
    if (!parser.positionalArguments().isEmpty())
        return UsageError(err, QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()),
                          parser);
    for (const QCommandLineOption* each : {&exportOption, &outputOption})
        if (parser.values(*each).size() > 1)
            return UsageError(err, QStringLiteral("%1 given more than once").arg(each == &outputOption ? "-o" : option),
                              parser);
    const QString input = parser.value(exportOption);
    const QString output = parser.value(outputOption);
    if (input.isEmpty())
        return UsageError(err, QStringLiteral("FILE is an empty file name"), parser);
    // Many files go nowhere but into a folder.
    if (!parser.isSet(outputOption))
        return UsageError(err, QStringLiteral("--%1 needs -o DIR").arg(option), parser);
    // Comes after the isSet test, so that a missing -o and an empty name get messages of their
    // own.
    if (output.isEmpty())
        return UsageError(err, QStringLiteral("-o takes a folder name, not an empty one"), parser);
    // DIR is left out of this check, being a folder. When FILE is no regular file, the || stops
    // there, so it is not opened and one message is said.
    if (!RegularFilesOrSay(err, {input}) || !OpensAsCollectionOrSay(input, err))
        return 1;

    // Only the last suffix goes: my.recipes.rcp gives the title my.recipes.
    const QString title = QFileInfo(input).completeBaseName();
    try {
        ExportFolder folder(output);
        if (html) {
            WebBookExportSink sink(folder, title, SectionFontsCss());
            // Takes a function, not the records, so that the collection can be read from its start
            // apart from the read below, which fills the sink.
            sink.LinkRecipes([&input](CollectionSink& to) { StreamCollection(input, to); });
            StreamCollection(input, sink);
            sink.Finish();
        } else {
            MarkdownExportSink sink(folder, title);
            sink.LinkRecipes([&input](CollectionSink& to) { StreamCollection(input, to); });
            StreamCollection(input, sink);
            sink.Finish();
        }
        // Reached only when reading, writing and Finish have gone through. The sink is destroyed
        // by now, so it can write nothing into the folder after the commit.
        folder.Commit();
    } catch (const InputReadFailure& failure) {
        // Caught apart from the rest so that the message speaks of opening FILE; the last handler
        // would describe it as a failed save.
        Say(err, DescribeOpenFailure(failure.cause));
        return 1;
    } catch (const FileException& e) {
        Say(err, DescribeFileError(e));
        return 1;
    } catch (...) {
        // current_exception passes on the exception in hand without its type being known, which
        // works only inside a handler.
        Say(err, DescribeSaveFailure(std::current_exception()));
        return 1;
    }
    return 0;
}
